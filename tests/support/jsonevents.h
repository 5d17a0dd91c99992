// The events of a JSON reading, recorded to compare the plain scan with RapidJSON's in-place
// reader: in the plain scan's test and its fuzz target.
#ifndef VELMORA_TESTS_SUPPORT_JSONEVENTS_H
#define VELMORA_TESTS_SUPPORT_JSONEVENTS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "public/insituparse.h"
#include "public/plainjsonscan.h"

namespace jsonevents {

// Every event, as a line: what it is, and for a string where it lies in the text and its bytes.
class EventLog : public rapidjson::BaseReaderHandler<rapidjson::UTF8<char>, EventLog> {
public:
    explicit EventLog(const char* text) : m_text(text) {}

    bool Null() { return Add("null"); }
    bool Bool(bool value) { return Add(value ? "true" : "false"); }
    bool Int(int value) { return Add("int " + std::to_string(value)); }
    bool Uint(unsigned value) { return Add("uint " + std::to_string(value)); }
    bool Int64(std::int64_t value) { return Add("int64 " + std::to_string(value)); }
    bool Uint64(std::uint64_t value) { return Add("uint64 " + std::to_string(value)); }
    bool Double(double value) { return Add("double " + std::to_string(value)); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return Add("string", text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return Add("key", text, length, copy);
    }
    bool StartObject() { return Add("{"); }
    bool EndObject(rapidjson::SizeType count) { return Add("} " + std::to_string(count)); }
    bool StartArray() { return Add("["); }
    bool EndArray(rapidjson::SizeType count) { return Add("] " + std::to_string(count)); }

    const std::vector<std::string>& Events() const { return m_events; }

private:
    bool Add(std::string event) {
        m_events.push_back(std::move(event));
        return true;
    }
    bool Add(const char* kind, const char* text, rapidjson::SizeType length, bool copy) {
        return Add(std::string(kind) + " at " + std::to_string(text - m_text) +
                   (copy ? " copied " : " ") + std::string(text, length));
    }

    const char* m_text;
    std::vector<std::string> m_events;
};

struct Outcome {
    bool isTaken = false;
    std::vector<std::string> events;
    // For the scan: whether the text's bytes were left as they were.
    bool isTextKept = true;
};

// The plain scan of a text, with its slack.
inline Outcome Scan(const std::string& text) {
    std::string strBuffer = text;
    AppendParseSlack(&strBuffer);
    const std::string strBefore = strBuffer;
    EventLog log(strBuffer.data());
    Outcome outcome;
    outcome.isTaken = ScanPlainJson(strBuffer.data(), &log);
    outcome.events = log.Events();
    outcome.isTextKept = strBuffer == strBefore;
    return outcome;
}

// RapidJSON's in-place reading of the same text; isTaken when it parsed without error.
inline Outcome Parse(const std::string& text) {
    std::string strBuffer = text;
    AppendParseSlack(&strBuffer);
    EventLog log(strBuffer.data());
    Outcome outcome;
    outcome.isTaken = !ParseInPlace(&strBuffer[0], text.size(), &log).IsError();
    outcome.events = log.Events();
    return outcome;
}

}  // namespace jsonevents

#endif  // VELMORA_TESTS_SUPPORT_JSONEVENTS_H
