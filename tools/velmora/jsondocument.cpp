#include "jsondocument.h"

#include <cstdio>
#include <limits>
#include <utility>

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

}  // namespace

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
    rapidjson::Reader reader;
    const rapidjson::ParseResult parsed =
        reader.Parse<rapidjson::kParseIterativeFlag>(stream, builder);
    if (parsed.IsError()) {
        result.errorOffset = startOffset + parsed.Offset();
        result.errorMessage = rapidjson::GetParseError_En(parsed.Code());
        return result;
    }
    result.ok = true;
    result.root = builder.TakeRoot();
    return result;
}

TextPosition PositionOf(const std::string& text, std::size_t offset) {
    TextPosition position{1, 1};
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\n') {
            ++position.line;
            position.column = 1;
        } else if ((ch & 0xC0) != 0x80) {
            ++position.column;
        }
    }
    return position;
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
