// The tool's JSON reader against RapidJSON's own document on the same text: the same verdict,
// the same error offset, the same tree, and every position it reports is where its value's
// token starts (the token read from there is the value). Quote gives a JSON string that reads
// back as the text it quotes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "jsondocument.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"

namespace {

using fuzzsupport::Require;
using tool::JsonNode;

// Deeper than any settings document and shallower than the depth past which the reader keeps
// no values.
constexpr int kComparedDepth = 16;

// RapidJSON's SSE2 string scan lets raw control characters through that its scalar scan rejects,
// and the tool's reader follows the scalar one: RapidJSON reads through a stream type that has
// no SIMD code, up to the first NUL.
class ScalarStringStream : public rapidjson::StringStream {
public:
    explicit ScalarStringStream(const char* text) : rapidjson::StringStream(text) {}
};

// The value that the token at offset reads as, alone.
void RequireTokenAt(const std::string& strText, std::size_t offset, const rapidjson::Value& value) {
    Require(offset < strText.size());
    rapidjson::Document token;
    ScalarStringStream stream(strText.c_str() + offset);
    token.ParseStream<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(stream);
    Require(!token.HasParseError() && token == value);
}

void RequireSame(const std::string& strText, const JsonNode& node, const rapidjson::Value& value,
                 int depth) {
    switch (value.GetType()) {
        case rapidjson::kNullType:
            Require(node.type == JsonNode::Type::Null);
            break;
        case rapidjson::kFalseType:
            Require(node.type == JsonNode::Type::False);
            break;
        case rapidjson::kTrueType:
            Require(node.type == JsonNode::Type::True);
            break;
        case rapidjson::kNumberType:
            Require(node.type == JsonNode::Type::Number && node.isInt32 == value.IsInt());
            Require(!node.isInt32 || node.int32 == value.GetInt());
            break;
        case rapidjson::kStringType:
            Require(node.IsString() &&
                    node.text == std::string(value.GetString(), value.GetStringLength()));
            break;
        case rapidjson::kArrayType:
            Require(node.IsArray() && strText[node.offset] == '[');
            if (depth < kComparedDepth) {
                Require(node.elements.size() == value.Size());
                for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
                    RequireSame(strText, node.elements[i], value[i], depth + 1);
                }
            }
            return;
        case rapidjson::kObjectType:
            Require(node.IsObject() && strText[node.offset] == '{');
            if (depth < kComparedDepth) {
                Require(node.members.size() == value.MemberCount());
                auto itMember = value.MemberBegin();
                for (const tool::JsonMember& member : node.members) {
                    Require(member.name == std::string(itMember->name.GetString(),
                                                       itMember->name.GetStringLength()));
                    RequireTokenAt(strText, member.nameOffset, itMember->name);
                    RequireSame(strText, member.value, itMember->value, depth + 1);
                    ++itMember;
                }
            }
            return;
    }
    RequireTokenAt(strText, node.offset, value);
}

void RequireQuoteReadsBack(const std::string& strText) {
    const std::string strQuoted = tool::Quote(strText);
    rapidjson::Document quoted;
    quoted.Parse(strQuoted.c_str(), strQuoted.size());
    Require(!quoted.HasParseError() && quoted.IsString() &&
            std::string(quoted.GetString(), quoted.GetStringLength()) == strText);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string strInput(reinterpret_cast<const char*>(data), size);
    // The reader, like the library, reads up to the first NUL; a leading byte-order mark is
    // stepped over as the checker steps over it.
    const std::size_t start = strInput.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const tool::JsonParseResult parsed = tool::ParseJson(strInput, start);
    rapidjson::Document document;
    ScalarStringStream stream(strInput.c_str() + start);
    document.ParseStream<rapidjson::kParseIterativeFlag>(stream);

    Require(parsed.ok == !document.HasParseError());
    if (parsed.ok) {
        RequireSame(strInput, parsed.root, document, 0);
    } else {
        // A slip is told at its offending character, never past where RapidJSON stopped; any
        // other error where and as RapidJSON tells it.
        const std::size_t rapidJsonOffset = start + document.GetErrorOffset();
        Require(parsed.errorOffset >= start && parsed.errorOffset <= rapidJsonOffset);
        if (parsed.errorMessage == rapidjson::GetParseError_En(document.GetParseError())) {
            Require(parsed.errorOffset == rapidJsonOffset);
        }
        Require(!parsed.errorMessage.empty());
        const tool::TextPosition position = tool::TextPositions(strInput).Of(parsed.errorOffset);
        Require(position.line >= 1 && position.column >= 1);
    }
    RequireQuoteReadsBack(strInput);
    return 0;
}
