#include "support/workedexample.h"

#include "crypto/payloadcipher.h"

namespace testsupport {

const char kWorkedExampleSettings[] = R"({
  "Domain": "linkhost",
  "ProdutctIds": {"English": 1001, "German": 1002},
  "HomeForShow": {"Base": "linkhost/start", "German": "linkhost/start-de"},
  "Customs": [
    {"key": "Forum", "Parameter": "a=forum"},
    {"key": "Caf\u00e9", "Parameter": "a=caf\u00e9 & more"}
  ],
  "Agent": {
    "Base": [{"key": "Buy", "address": "linkhost/store"}],
    "German": [
      {"key": "Buy", "address": "Disable"},
      {"key": "Home", "address": "linkhost/de"}
    ],
    "English": [
      {"key": "Guide", "address": "disable"},
      {"key": "Lines", "address": "linkhost/a\u2028b"}
    ]
  }
})";

std::string ConfigFile(const std::string& settings) {
    return ConfigFileOfPayload(EncryptText(settings));
}

std::string ConfigFileOfPayload(const std::string& payload) {
    std::string strFile = "{\"Velmora\": \"";
    for (const char ch : payload) {
        if (ch == '\r') {
            strFile += "\\r";
        } else if (ch == '\n') {
            strFile += "\\n";
        } else {
            strFile += ch;
        }
    }
    return strFile + "\"}";
}

}  // namespace testsupport
