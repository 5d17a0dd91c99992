// What one load of a configuration file, or of a plain settings document, got to: where the
// reader stopped and why, and what it made of every entry of the settings.
#ifndef VELMORA_PUBLIC_LOADREPORT_H
#define VELMORA_PUBLIC_LOADREPORT_H

#include <cstddef>
#include <string>
#include <vector>

#include "public/settingsformat.h"

// Why a load stored nothing; Stored when it stored the settings.
enum class LoadStop {
    Stored,
    OuterSyntax,        // the configuration file is no JSON text
    OuterNotObject,     // its root is not an object
    NoPayload,          // its root has no payload member
    PayloadNotString,   // its payload member is not a string
    NotWholeBlocks,     // the payload's Base64 gives no whole number of cipher blocks
    BadPadding,         // whole cipher blocks whose padding is wrong: another key, or damage
    SettingsSyntax,     // the settings are no JSON text
    SettingsNotObject,  // their root is not an object
    NoDomain,           // their root has no domain
    DomainNotString,    // their domain is not a string
};

struct JsonParseError {
    std::size_t offset = 0;  // in the text that was parsed
    std::string message;     // RapidJSON's English text
};

// How a section of the settings was found.
enum class SectionState {
    Missing,    // no member of that name
    WrongType,  // of a type the reader takes nothing from
    Read,       // read entry by entry
    Single,     // product ids only: one integer for every language
};

enum class SettingsSection { ProductIds, HomeForShow, Customs, Agent };

// What the reader did with one entry of a section.
enum class EntryOutcome {
    Stored,
    NotInteger,   // a product id that is not a 32-bit integer
    NotString,    // a HomeForShow text that is not a string
    NotArray,     // the overrides of a language that are not an array
    NoOverrides,  // the overrides of a language: an empty array
    NotObject,    // a custom link or an override that is not an object
    NoKey,        // an element whose key is missing or not a string
    NoValue,      // an element whose parameter or address is missing or not a string
};

struct EntryReport {
    SettingsSection section;
    std::string language;  // the member name of a ProductIds, HomeForShow or Agent entry
    std::size_t index;  // the element's place in its array (custom links, a language's overrides)
    std::string key;    // the key of an element, when it is a string
    EntryOutcome outcome;
};

struct LoadReport {
    LoadStop stop = LoadStop::Stored;
    // Of a configuration file: where its bytes stop for the reader, and the text it parsed.
    settingsformat::ReaderCut cut = {false, 0, '\0'};
    std::string outerText;
    // NoPayload: the names its root has instead, as they stand ("\u0000" included).
    std::vector<std::string> outerMembers;
    // The parse error of OuterSyntax (in outerText) or SettingsSyntax (in settings).
    JsonParseError parseError;
    // The payload as read, up to its first NUL; whether "\u0000" cut it; the bytes its Base64
    // decodes to.
    std::string payload;
    bool payloadCut = false;
    std::size_t cipherSize = 0;
    // The settings text that was read: the decrypted payload, or the plain document.
    std::string settings;
    SectionState productIds = SectionState::Missing;
    SectionState homeForShow = SectionState::Missing;
    SectionState customs = SectionState::Missing;
    SectionState agent = SectionState::Missing;
    // Every entry of the sections that were read, in the order they were read.
    std::vector<EntryReport> entries;

    bool Stored() const { return stop == LoadStop::Stored; }
    // Of a configuration file's load: whether the reader found the payload member.
    bool HasPayload() const {
        return stop != LoadStop::OuterSyntax && stop != LoadStop::OuterNotObject &&
               stop != LoadStop::NoPayload;
    }
};

#endif  // VELMORA_PUBLIC_LOADREPORT_H
