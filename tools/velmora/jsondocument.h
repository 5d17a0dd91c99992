// A JSON document with the position of every value and member name, for reporting findings.
// The syntax is RapidJSON's, with the flags the library parses with, so that a text is valid
// here exactly when the library can read it.
#ifndef VELMORA_TOOL_JSONDOCUMENT_H
#define VELMORA_TOOL_JSONDOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tool {

struct JsonMember;

struct JsonNode {
    enum class Type { Null, False, True, Number, String, Array, Object };

    Type type = Type::Null;
    std::size_t offset = 0;  // where the value starts in the text
    std::string text;        // a string's value, NULs from \u0000 included
    bool isInt32 = false;    // a number that the library reads as a 32-bit integer
    std::int32_t int32 = 0;
    std::vector<JsonMember> members;  // of an object, in document order, repeats included
    std::vector<JsonNode> elements;   // of an array

    bool IsObject() const { return type == Type::Object; }
    bool IsArray() const { return type == Type::Array; }
    bool IsString() const { return type == Type::String; }
    // The first member of that name, as the library finds it; null when there is none.
    const JsonMember* FindMember(const std::string& name) const;
};

struct JsonMember {
    std::string name;  // NULs from \u0000 included
    std::size_t nameOffset = 0;
    JsonNode value;
};

struct JsonParseResult {
    bool ok = false;
    JsonNode root;
    // At the offending character; a byte RapidJSON stops at without naming it (a control
    // byte, inside a string or between tokens, or one that is not UTF-8) is named, a slip
    // from other notations (a trailing or missing comma, a single quote, a comment, an
    // unquoted name) is told in its author's words, any other error in RapidJSON's, each
    // ending with a full stop.
    std::size_t errorOffset = 0;
    std::string errorMessage;
};

// The parse error of a comma before a closing bracket, `}` or `]`, after a value.
std::string TrailingCommaMessage(char bracket);

// Parses text from startOffset (to step over a byte-order mark) up to its end or its first NUL,
// where the library's reader ends too. Offsets are from the start of text. Values nested
// deeper than settings ever are stay out of the tree.
JsonParseResult ParseJson(const std::string& text, std::size_t startOffset = 0);

// One-based line and column of an offset: lines end at LF, columns count characters (every
// byte that is not a UTF-8 continuation byte).
struct TextPosition {
    int line;
    int column;
};

// The positions of one text, answered in logarithmic time from tables built in one pass, so
// that reporting many findings stays linear in the text.
class TextPositions {
public:
    // Keeps a reference: text must outlive this object.
    explicit TextPositions(const std::string& text);
    // An offset past the end is taken as the end.
    TextPosition Of(std::size_t offset) const;

private:
    std::size_t CharactersBefore(std::size_t offset) const;

    const std::string& m_text;
    std::vector<std::size_t> m_lineStarts;    // the offset of every line's first byte
    std::vector<std::size_t> m_charactersAt;  // characters before every kStride-th byte
};

// The UTF-8 sequence that starts at a byte of text: its length, and whether it is well-formed;
// an ill-formed one is its maximal part (the lead byte and the continuation bytes that fit it),
// as Unicode defines it.
struct Utf8Sequence {
    std::size_t length;
    bool wellFormed;
};
Utf8Sequence Utf8SequenceAt(const std::string& text, std::size_t at);

// "the bytes 0xFF 0xFE, which are not UTF-8," for an ill-formed part.
std::string NameIllFormed(const std::string& bytes);

// A JSON text value as valid UTF-8: every maximal ill-formed sequence becomes U+FFFD.
std::string ValidUtf8(const std::string& text);

// A human-readable quotation of a JSON text value: escapes for quotes, backslashes and control
// characters.
std::string Quote(const std::string& text);

}  // namespace tool

#endif  // VELMORA_TOOL_JSONDOCUMENT_H
