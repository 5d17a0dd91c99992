// Parsing a JSON text in place of its own bytes, alike in every build: the zero bytes the parse
// may read behind the text, and the choice of the scalar string scan where RapidJSON's SSE2 scan
// would read the text otherwise.
#ifndef VELMORA_PUBLIC_INSITUPARSE_H
#define VELMORA_PUBLIC_INSITUPARSE_H

#include <cstddef>
#include <string>

#include "public/jsonallocator.h"
#include "rapidjson/reader.h"

// RapidJSON's SIMD scanning loads 16 aligned bytes at a time, so it may read up to 15 bytes past
// the NUL that ends a text. Every text parsed in place carries that many zero bytes behind it, in
// its own allocation.
constexpr std::size_t kParseSlack = 16;

// Appends the kParseSlack zero bytes that ParseInPlace needs behind a text.
void AppendParseSlack(std::string* text);

// Whether the length bytes at text may hold a raw control character that RapidJSON's SSE2 string
// scan lets through where its scalar scan, and thus every build without SSE2, rejects it.
bool NeedsScalarScan(const char* text, std::size_t length);

// A stream type that RapidJSON has no SIMD code for: its parse takes the scalar scans.
class ScalarInsituStream : public rapidjson::InsituStringStream {
public:
    explicit ScalarInsituStream(char* text) : rapidjson::InsituStringStream(text) {}
};

// Parses the length bytes at text, which kParseSlack zero bytes follow, in place up to their
// first NUL with RapidJSON's iterative reader, which hands its events to handler (RapidJSON's
// Handler concept); the strings it hands over lie in the text, each ended by a NUL. The result
// tells the parse error and its offset, if any.
template <typename Handler>
rapidjson::ParseResult ParseInPlace(char* text, std::size_t length, Handler* handler) {
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;
    JsonReader reader;
    if (NeedsScalarScan(text, length)) {
        ScalarInsituStream stream(text);
        return reader.Parse<kFlags>(stream, *handler);
    }
    rapidjson::InsituStringStream stream(text);
    return reader.Parse<kFlags>(stream, *handler);
}

#endif  // VELMORA_PUBLIC_INSITUPARSE_H
