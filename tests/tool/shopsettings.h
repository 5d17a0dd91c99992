// A small shop's settings that the tests of preview, open and diff share: one language, a custom
// link, a HomeForShow text and a Base override.
#ifndef VELMORA_TESTS_TOOL_SHOPSETTINGS_H
#define VELMORA_TESTS_TOOL_SHOPSETTINGS_H

namespace tooltest {

constexpr char kShopSettings[] = R"({
  "Domain": "https://www.shop.acme.test",
  "ProdutctIds": { "English": 502 },
  "HomeForShow": { "Base": "https://www.shop.acme.test/start" },
  "Customs": [ { "key": "Forum", "Parameter": "a=forum" } ],
  "Agent": { "Base": [ { "key": "Buy", "address": "https://www.shop.acme.test/buy" } ] }
})";

}  // namespace tooltest

#endif  // VELMORA_TESTS_TOOL_SHOPSETTINGS_H
