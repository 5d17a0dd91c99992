#include "findingsreport.h"

#include "jsondocument.h"
#include "public/jsonallocator.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace tool {
namespace {

using JsonWriter =
    rapidjson::Writer<JsonStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator>;

// File names and messages may hold any bytes; JSON text must be UTF-8.
void WriteText(JsonWriter* writer, const std::string& text) {
    const std::string strValid = ValidUtf8(text);
    writer->String(strValid.c_str(), static_cast<rapidjson::SizeType>(strValid.size()));
}

const char* LevelName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

void WriteTextObject(JsonWriter* writer, const char* key, const std::string& text) {
    writer->Key(key);
    writer->StartObject();
    writer->Key("text");
    WriteText(writer, text);
    writer->EndObject();
}

void WriteRules(JsonWriter* writer) {
    writer->StartArray();
    for (const Rule& rule : Rules()) {
        writer->StartObject();
        writer->Key("id");
        writer->String(rule.id);
        WriteTextObject(writer, "shortDescription", rule.summary);
        WriteTextObject(writer, "fullDescription", std::string(rule.summary) + " " + rule.help);
        WriteTextObject(writer, "help", rule.help);
        writer->Key("defaultConfiguration");
        writer->StartObject();
        writer->Key("level");
        writer->String(LevelName(rule.level));
        writer->EndObject();
        writer->EndObject();
    }
    writer->EndArray();
}

}  // namespace

std::string FormatFindings(const std::string& fileName, const std::vector<Finding>& findings) {
    std::string strReport;
    int nErrors = 0;
    int nWarnings = 0;
    for (const Finding& finding : findings) {
        const bool isError = finding.severity == Severity::Error;
        (isError ? nErrors : nWarnings) += 1;
        strReport += fileName + ":" + std::to_string(finding.line) + ":" +
                     std::to_string(finding.column) + ": " + LevelName(finding.severity) + ": " +
                     finding.message + "\n";
    }
    auto count = [](int n, const char* noun) {
        return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
    };
    strReport += fileName + ": " +
                 (findings.empty() ? std::string("no findings")
                                   : count(nErrors, "error") + ", " + count(nWarnings, "warning")) +
                 "\n";
    return strReport;
}

std::string FormatFindingsJson(const std::string& fileName, const std::vector<Finding>& findings) {
    JsonStringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();
    for (const Finding& finding : findings) {
        writer.StartObject();
        writer.Key("file");
        WriteText(&writer, fileName);
        writer.Key("line");
        writer.Int(finding.line);
        writer.Key("column");
        writer.Int(finding.column);
        writer.Key("severity");
        writer.String(LevelName(finding.severity));
        writer.Key("rule");
        writer.String(finding.rule);
        writer.Key("message");
        WriteText(&writer, finding.message);
        writer.EndObject();
    }
    writer.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string FormatFindingsSarif(const std::string& fileUri, const std::vector<Finding>& findings) {
    JsonStringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("$schema");
    writer.String("https://json.schemastore.org/sarif-2.1.0.json");
    writer.Key("version");
    writer.String("2.1.0");
    writer.Key("runs");
    writer.StartArray();
    writer.StartObject();
    writer.Key("tool");
    writer.StartObject();
    writer.Key("driver");
    writer.StartObject();
    writer.Key("name");
    writer.String("velmora");
    writer.Key("version");
    writer.String(VELMORA_VERSION);
    writer.Key("informationUri");
    writer.String(VELMORA_INFORMATION_URI);
    writer.Key("rules");
    WriteRules(&writer);
    writer.EndObject();
    writer.EndObject();
    // The checker counts columns in characters, not in UTF-16 units as SARIF would assume.
    writer.Key("columnKind");
    writer.String("unicodeCodePoints");
    writer.Key("results");
    writer.StartArray();
    for (const Finding& finding : findings) {
        writer.StartObject();
        writer.Key("ruleId");
        writer.String(finding.rule);
        writer.Key("ruleIndex");
        writer.Uint64(RuleIndex(finding.rule));
        writer.Key("level");
        writer.String(LevelName(finding.severity));
        WriteTextObject(&writer, "message", finding.message);
        writer.Key("locations");
        writer.StartArray();
        writer.StartObject();
        writer.Key("physicalLocation");
        writer.StartObject();
        writer.Key("artifactLocation");
        writer.StartObject();
        writer.Key("uri");
        writer.String(fileUri.c_str(), static_cast<rapidjson::SizeType>(fileUri.size()));
        writer.EndObject();
        writer.Key("region");
        writer.StartObject();
        writer.Key("startLine");
        writer.Int(finding.line);
        writer.Key("startColumn");
        writer.Int(finding.column);
        writer.EndObject();
        writer.EndObject();
        writer.EndObject();
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string PathUriReference(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string strUri;
    for (const char ch : path) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '/') {
            strUri += '/';
        } else if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                   (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            strUri += ch;
        } else {
            strUri += '%';
            strUri += kHex[byte >> 4];
            strUri += kHex[byte & 0xF];
        }
    }
    return strUri;
}

}  // namespace tool
