#include "jsondocument.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "public/jsonallocator.h"
#include "rapidjson/error/en.h"
#include "rapidjson/reader.h"

namespace tool {
namespace {

// Settings are four levels deep; deeper values need no position and would only make the tree
// (and its recursive destruction) as deep as a hostile file wants.
constexpr std::size_t kMaxTreeDepth = 32;

// A read-only stream over the text. Unlike RapidJSON's string stream it is not copied while
// a token is read, so its position is already past a token when the token's event arrives.
class PositionStream {
public:
    using Ch = char;
    explicit PositionStream(const char* text) : m_begin(text), m_current(text) {}
    Ch Peek() const { return *m_current; }
    Ch Take() { return *m_current++; }
    std::size_t Tell() const { return static_cast<std::size_t>(m_current - m_begin); }
    // Never written to; RapidJSON requires the names.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    const char* m_begin;
    const char* m_current;
};

bool IsWhiteSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool IsInterTokenCharacter(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ',' || ch == ':';
}

// Builds the tree from RapidJSON's events. The stream's position after each event marks the
// end of its token; the next token starts at the first character after that which is not
// white space or a separator.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    TreeBuilder(const std::string& text, const PositionStream& stream, std::size_t startOffset)
        : m_text(text), m_stream(stream), m_startOffset(startOffset), m_endOfLast(startOffset) {}

    JsonNode TakeRoot() { return std::move(m_root); }

    bool Null() { return AddScalar(NewNode(JsonNode::Type::Null)); }
    bool Bool(bool b) {
        return AddScalar(NewNode(b ? JsonNode::Type::True : JsonNode::Type::False));
    }
    bool Int(int i) { return AddNumber(i); }
    bool Uint(unsigned u) { return AddNumber(u); }
    bool Int64(std::int64_t i) { return AddNumber(i); }
    bool Uint64(std::uint64_t u) {
        // Only whether it fits 32 bits matters.
        return AddNumber(u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                             ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(u));
    }
    bool Double(double) { return AddScalar(NewNode(JsonNode::Type::Number)); }
    bool String(const char* str, rapidjson::SizeType length, bool) {
        JsonNode node = NewNode(JsonNode::Type::String);
        node.text.assign(str, length);
        return AddScalar(std::move(node));
    }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        const std::size_t offset = NextTokenOffset();
        MarkEnd();
        if (m_skippedDepth == 0) {
            JsonMember member;
            member.name.assign(str, length);
            member.nameOffset = offset;
            m_open.back().members.push_back(std::move(member));
        }
        return true;
    }
    bool StartObject() { return Open(JsonNode::Type::Object); }
    bool StartArray() { return Open(JsonNode::Type::Array); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    std::size_t NextTokenOffset() const {
        std::size_t offset = m_endOfLast;
        while (offset < m_text.size() && IsInterTokenCharacter(m_text[offset])) {
            ++offset;
        }
        return offset;
    }
    void MarkEnd() { m_endOfLast = m_startOffset + m_stream.Tell(); }

    JsonNode NewNode(JsonNode::Type type) {
        JsonNode node;
        node.type = type;
        node.offset = NextTokenOffset();
        MarkEnd();
        return node;
    }

    // A number is a 32-bit integer for the library exactly when RapidJSON's DOM flags it so.
    bool AddNumber(std::int64_t value) {
        JsonNode node = NewNode(JsonNode::Type::Number);
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            node.isInt32 = true;
            node.int32 = static_cast<std::int32_t>(value);
        }
        return AddScalar(std::move(node));
    }

    bool AddScalar(JsonNode node) {
        if (m_skippedDepth == 0) {
            Attach(std::move(node));
        }
        return true;
    }

    // RapidJSON announces a bracket before it takes it from the stream, so the end of a
    // bracket comes from the text.
    bool Open(JsonNode::Type type) {
        JsonNode node;
        node.type = type;
        node.offset = NextTokenOffset();
        m_endOfLast = node.offset + 1;
        if (m_skippedDepth > 0 || m_open.size() >= kMaxTreeDepth) {
            ++m_skippedDepth;
            return true;
        }
        m_open.push_back(std::move(node));
        return true;
    }

    bool Close() {
        m_endOfLast = NextTokenOffset() + 1;
        if (m_skippedDepth > 0) {
            --m_skippedDepth;
            return true;
        }
        JsonNode node = std::move(m_open.back());
        m_open.pop_back();
        Attach(std::move(node));
        return true;
    }

    void Attach(JsonNode node) {
        if (m_open.empty()) {
            m_root = std::move(node);
        } else if (m_open.back().IsObject()) {
            m_open.back().members.back().value = std::move(node);
        } else {
            m_open.back().elements.push_back(std::move(node));
        }
    }

    const std::string& m_text;
    const PositionStream& m_stream;
    std::size_t m_startOffset;
    std::size_t m_endOfLast;
    std::vector<JsonNode> m_open;
    std::size_t m_skippedDepth = 0;
    JsonNode m_root;
};

bool IsNameStart(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '$';
}

bool StartsValueOrName(char ch) {
    return ch == '"' || ch == '{' || ch == '[' || ch == '-' || (ch >= '0' && ch <= '9') ||
           IsNameStart(ch);
}

// How a control byte is named, and the escape that JSON writes it as inside a string.
struct ControlByte {
    std::string name;
    std::string escape;
};

ControlByte DescribeControlByte(unsigned char byte) {
    char szCode[8];
    std::snprintf(szCode, sizeof szCode, "%02X", static_cast<unsigned>(byte));
    char szEscape[8];
    std::snprintf(szEscape, sizeof szEscape, "\\u%04x", static_cast<unsigned>(byte));
    switch (byte) {
        case '\0':
            return {"NUL byte", szEscape};
        case '\b':
            return {"backspace", "\\b"};
        case '\t':
            return {"tab", "\\t"};
        case '\n':
            return {"line feed", "\\n"};
        case '\f':
            return {"form feed", "\\f"};
        case '\r':
            return {"carriage return", "\\r"};
        case 0x1A:
            return {"Ctrl-Z byte (0x1A)", szEscape};
        case 0x7F:
            return {"DEL byte (0x7F)", szEscape};
        default:
            return {std::string("control byte 0x") + szCode, szEscape};
    }
}

// "U+00E9" for the bytes of one well-formed UTF-8 sequence.
std::string CodePointName(const std::string& sequence) {
    static const unsigned char kLeadMasks[] = {0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t codePoint =
        static_cast<unsigned char>(sequence[0]) & kLeadMasks[sequence.size() - 1];
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    }
    char szName[16];
    std::snprintf(szName, sizeof szName, "U+%04X", static_cast<unsigned>(codePoint));
    return szName;
}

bool IsControlByte(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// A byte that RapidJSON stops at without saying what it is: a control byte, inside a string
// (which JSON allows only escaped) or between tokens, or a byte that is not UTF-8 between
// tokens. The library's reader ends at a NUL, so a NUL is told as where its reading ends.
bool DescribeByte(const std::string& text, rapidjson::ParseErrorCode code,
                  JsonParseResult* result) {
    const std::size_t at = result->errorOffset;
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const bool bInString = code == rapidjson::kParseErrorStringEscapeInvalid ||
                           code == rapidjson::kParseErrorStringMissQuotationMark;
    if (IsControlByte(byte)) {
        const ControlByte control = DescribeControlByte(byte);
        if (byte == '\0') {
            result->errorMessage =
                bInString ? "a NUL byte inside a string: the library's reading ends at it, so "
                            "the string never closes (JSON writes the character as " +
                                control.escape + ")."
                          : "a NUL byte before the document ends: the library's reading ends "
                            "at it.";
        } else if (bInString) {
            result->errorMessage =
                "a raw " + control.name + " inside a string: JSON needs " + control.escape + ".";
        } else {
            result->errorMessage = "a raw " + control.name +
                                   " between tokens: JSON allows only spaces, tabs, line feeds "
                                   "and carriage returns there.";
        }
        return true;
    }
    if (byte >= 0x80 && !bInString) {
        const Utf8Sequence sequence = Utf8SequenceAt(text, at);
        result->errorMessage =
            (sequence.wellFormed
                 ? "the character " + CodePointName(text.substr(at, sequence.length))
                 : NameIllFormed(text.substr(at, sequence.length))) +
            " between tokens: JSON allows only spaces, tabs, line feeds and carriage returns "
            "there.";
        return true;
    }
    return false;
}

// The habits of other notations that JSON lacks, told where the author wrote them; any other
// error keeps RapidJSON's words and position.
void DescribeSlip(const std::string& text, std::size_t startOffset, rapidjson::ParseErrorCode code,
                  JsonParseResult* result) {
    const std::size_t at = result->errorOffset;
    if (at >= text.size() || DescribeByte(text, code, result)) {
        return;
    }
    const char ch = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (ch == '/' && (next == '/' || next == '*')) {
        result->errorMessage =
            std::string("a comment (") + (next == '/' ? "//" : "/* */") + "): JSON has none.";
        return;
    }
    if (ch == '\'') {
        result->errorMessage = "a single-quoted string: JSON strings take double quotes.";
        return;
    }
    if (ch == '}' || ch == ']') {
        std::size_t before = at;
        while (before > startOffset && IsWhiteSpace(text[before - 1])) {
            --before;
        }
        if (before > startOffset && text[before - 1] == ',') {
            result->errorOffset = before - 1;
            result->errorMessage = TrailingCommaMessage(ch);
        }
        return;
    }
    if (code == rapidjson::kParseErrorObjectMissName && IsNameStart(ch)) {
        result->errorMessage = "an unquoted member name: JSON names take double quotes.";
        return;
    }
    if ((code == rapidjson::kParseErrorObjectMissCommaOrCurlyBracket ||
         code == rapidjson::kParseErrorArrayMissCommaOrSquareBracket) &&
        StartsValueOrName(ch)) {
        result->errorMessage = code == rapidjson::kParseErrorObjectMissCommaOrCurlyBracket
                                   ? "a missing comma: JSON separates members with one."
                                   : "a missing comma: JSON separates elements with one.";
    }
}

}  // namespace

std::string TrailingCommaMessage(char bracket) {
    return std::string("a comma before `") + bracket + "`: JSON allows none.";
}

const JsonMember* JsonNode::FindMember(const std::string& name) const {
    for (const JsonMember& member : members) {
        if (member.name == name) {
            return &member;
        }
    }
    return nullptr;
}

JsonParseResult ParseJson(const std::string& text, std::size_t startOffset) {
    JsonParseResult result;
    PositionStream stream(text.c_str() + startOffset);
    TreeBuilder builder(text, stream, startOffset);
    JsonReader reader;
    const rapidjson::ParseResult parsed =
        reader.Parse<rapidjson::kParseIterativeFlag>(stream, builder);
    if (parsed.IsError()) {
        result.errorOffset = startOffset + parsed.Offset();
        result.errorMessage = rapidjson::GetParseError_En(parsed.Code());
        DescribeSlip(text, startOffset, parsed.Code(), &result);
        return result;
    }
    result.ok = true;
    result.root = builder.TakeRoot();
    return result;
}

namespace {

// Characters are counted in stretches of this many bytes between the table's entries.
constexpr std::size_t kStride = 256;

bool IsContinuationByte(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

}  // namespace

TextPositions::TextPositions(const std::string& text) : m_text(text) {
    m_lineStarts.push_back(0);
    m_charactersAt.reserve(text.size() / kStride + 1);
    std::size_t nCharacters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % kStride == 0) {
            m_charactersAt.push_back(nCharacters);
        }
        if (text[i] == '\n') {
            m_lineStarts.push_back(i + 1);
        }
        nCharacters += IsContinuationByte(text[i]) ? 0 : 1;
    }
    m_charactersAt.push_back(nCharacters);
}

std::size_t TextPositions::CharactersBefore(std::size_t offset) const {
    const std::size_t start = offset / kStride * kStride;
    std::size_t nCharacters = m_charactersAt[offset / kStride];
    for (std::size_t i = start; i < offset; ++i) {
        nCharacters += IsContinuationByte(m_text[i]) ? 0 : 1;
    }
    return nCharacters;
}

TextPosition TextPositions::Of(std::size_t offset) const {
    offset = std::min(offset, m_text.size());
    // The last line that starts at or before the offset.
    const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) - 1;
    // A line feed ends its line and is no character of the next, so it is never counted.
    const std::size_t nColumn = CharactersBefore(offset) - CharactersBefore(*line);
    return {static_cast<int>(line - m_lineStarts.begin()) + 1, static_cast<int>(nColumn) + 1};
}

Utf8Sequence Utf8SequenceAt(const std::string& text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {1, true};
    }
    // The length of the sequence and the range of its second byte (Unicode table 3-7).
    std::size_t nLength = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        nLength = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        nLength = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        nLength = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    std::size_t end = at + 1;
    while (nLength != 0 && end < at + nLength && end < text.size()) {
        const unsigned char next = static_cast<unsigned char>(text[end]);
        if (next < low || next > high) {
            break;
        }
        low = 0x80;
        high = 0xBF;
        ++end;
    }
    // An ill-formed part is the lead byte and the continuation bytes that fit it.
    return {end - at, nLength != 0 && end == at + nLength};
}

std::string NameIllFormed(const std::string& bytes) {
    std::string strName = bytes.size() == 1 ? "the byte" : "the bytes";
    for (const char ch : bytes) {
        char szByte[8];
        std::snprintf(szByte, sizeof szByte, " 0x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(ch)));
        strName += szByte;
    }
    return strName + (bytes.size() == 1 ? ", which is not UTF-8," : ", which are not UTF-8,");
}

std::string ValidUtf8(const std::string& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string strValid;
    strValid.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Sequence sequence = Utf8SequenceAt(text, i);
        if (sequence.wellFormed) {
            strValid.append(text, i, sequence.length);
        } else {
            strValid += kReplacement;
        }
        i += sequence.length;
    }
    return strValid;
}

std::string Quote(const std::string& text) {
    std::string strQuoted = "\"";
    for (const char ch : text) {
        switch (ch) {
            case '"':
                strQuoted += "\\\"";
                break;
            case '\\':
                strQuoted += "\\\\";
                break;
            case '\n':
                strQuoted += "\\n";
                break;
            case '\r':
                strQuoted += "\\r";
                break;
            case '\t':
                strQuoted += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20) {
                    char szEscape[8];
                    std::snprintf(szEscape, sizeof szEscape, "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(ch)));
                    strQuoted += szEscape;
                } else {
                    strQuoted += ch;
                }
        }
    }
    return strQuoted + "\"";
}

}  // namespace tool
