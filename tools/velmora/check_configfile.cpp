// The configuration file around the settings: its bytes as the library's reader sees them (a
// byte-order mark, a Ctrl-Z), its payload member, and what the payload's Base64 and cipher
// text give the library.
#include "check_units.h"
#include "crypto/base64.h"
#include "loadedfile.h"
#include "public/settingsformat.h"
#include "rules.h"
#include "textmatch.h"

namespace tool {
namespace {

namespace format = settingsformat;
using format::kPayload;
// FindSplitGroup and WithoutSeparators both go by this one set, so the position named in a finding
// and the joined text it is judged against agree on what counts as a separator.
constexpr char kBase64Separators[] = "\r\n\t ";

// Where the first separator splits a group of four Base64 characters; npos when none does.
std::size_t FindSplitGroup(const std::string& payload) {
    // Characters since the last separator, not since the start. That suffices because the loop
    // returns at the first run that is no multiple of four: in "QUJD\nRU\nJD" the run of 4 passes
    // at index 4, and the run of 2 returns index 7.
    std::size_t nRun = 0;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        if (std::string(kBase64Separators).find(payload[i]) == std::string::npos) {
            ++nRun;
        } else if (nRun % 4 != 0) {
            return i;
        } else {
            // A separator right after another meets a run of 0, which counts as whole, so "\r\n"
            // between two groups splits nothing.
            nRun = 0;
        }
    }
    // A short run at the very end has no separator after it and is not a split; the round trip in
    // CheckPayload judges it.
    return std::string::npos;
}

std::string WithoutSeparators(const std::string& payload) {
    std::string strJoined;
    for (const char ch : payload) {
        if (std::string(kBase64Separators).find(ch) == std::string::npos) {
            strJoined += ch;
        }
    }
    return strJoined;
}

// Findings about the payload itself, at the payload's position, from what the library's load
// made of it; true when it decrypted to settings.
bool CheckPayload(const LoadReport& report, std::size_t offset, CheckFindings* findings) {
    // Goes only into the messages of branches that return false. The two Base64 findings leave it
    // out, because the check goes on after them.
    const std::string strNoSettings = " The library loads no settings.";
    const std::string& payload = report.payload;
    if (IsBlank(payload)) {
        findings->Add(rule::kPayloadEmpty, offset, "the payload is empty." + strNoSettings);
        return false;
    }
    // Decoding with and without the separators tells whether one of them loses bytes.
    const std::string strJoined = WithoutSeparators(payload);
    const std::string strDecodedJoined = Base64DecodeText(strJoined);
    // The split is tested first, and the round trip only when both decodings agree, so a payload
    // gets at most one of the two findings. The round trip encodes the decoded bytes again: "QUJD"
    // gives "ABC" and then "QUJD", while a character that the decoder drops or changes does not
    // come back the same.
    if (Base64DecodeText(payload) != strDecodedJoined) {
        findings->Add(rule::kBase64SplitGroup, offset,
                      "a line break or blank at payload character " +
                          std::to_string(FindSplitGroup(payload) + 1) +
                          " falls inside a group of four Base64 characters: the library's "
                          "decoder silently drops that group's bytes");
    } else if (Base64EncodeText(strDecodedJoined) != strJoined) {
        findings->Add(rule::kBase64Damaged, offset,
                      "damaged Base64 (a character outside the Base64 alphabet, or misplaced '=' "
                      "padding): the library's decoder drops or changes bytes");
    }
    // Neither Base64 finding returns, so what the load itself recorded decides here, not the
    // decodings above.
    switch (report.stop) {
        case LoadStop::NotWholeBlocks:
            findings->Add(rule::kPayloadNotWholeBlocks, offset,
                          "the payload does not decrypt: its " + std::to_string(report.cipherSize) +
                              " bytes are no whole number of 16-byte cipher blocks." +
                              strNoSettings);
            return false;
        case LoadStop::BadPadding:
            findings->Add(rule::kPayloadWrongKey, offset,
                          "the payload does not decrypt with this build's key and IV (its "
                          "padding is wrong, as with another key or a damaged payload)." +
                              strNoSettings);
            return false;
        default:
            break;
    }
    // Whole blocks with good padding can still hold no text, so a load that passed both stops
    // needs this test too.
    if (report.settings.empty()) {
        findings->Add(rule::kPayloadDecryptsEmpty, offset,
                      "the payload decrypts to an empty text." + strNoSettings);
        return false;
    }
    return true;
}

}  // namespace

// Returns the payload's string node, which belongs to root, only when it decrypted to settings,
// and nullptr otherwise. The reader's cut and the parse error come from marked; the payload, its
// cut and the load's outcome come from report. Findings about the mark and the cut do not end the
// check, so the payload is judged as well.
const JsonNode* CheckConfigFile(const std::string& content, const std::string& view,
                                const TextPositions& positions, const JsonNode& root,
                                const LoadReport& marked, const LoadReport& report,
                                CheckFindings* findings) {
    const format::ReaderCut& cut = marked.cut;
    if (StartsWithByteOrderMark(content)) {
        findings->Add(rule::kByteOrderMark, 0,
                      ByteOrderMarkMessage("this file", marked.parseError.message),
                      ByteOrderMarkFix());
    }
    // A Ctrl-Z at the end is an old editor's end-of-file mark; a NUL is never text.
    if (cut.cut && cut.byte == format::kCtrlZ && !IsBlank(content.substr(cut.offset + 1))) {
        findings->Add(rule::kCtrlZByte, view.size(),
                      "a Ctrl-Z byte: the library stops reading the file here");
    }
    // Unlike a Ctrl-Z, a NUL is reported even when nothing but blanks follows it.
    if (cut.cut && cut.byte == '\0') {
        findings->Add(rule::kNulByte, view.size(),
                      "a NUL byte: the library stops reading the file here and ignores the rest");
    }
    const JsonMember* payload = root.FindMember(kPayload);
    if (payload == nullptr) {
        // Without a lookalike no finding is added here, and the caller learns from nullptr alone
        // that there is no payload.
        for (const JsonMember& member : root.members) {
            if (LooksLike(member.name, kPayload)) {
                findings->Add(rule::kPayloadNameLookalike, member.nameOffset,
                              "the library reads only the member " + Quote(kPayload) +
                                  ", spelled exactly so: it loads no settings",
                              LetterCaseFix(member, kPayload));
            }
        }
        return nullptr;
    }
    for (const JsonMember& member : root.members) {
        // The names are equal, so the address of the member tells the one in use from its repeats.
        if (member.name == kPayload && &member != payload) {
            const TextPosition first = positions.Of(payload->nameOffset);
            findings->Add(rule::kRepeatedMember, member.nameOffset,
                          "repeated member " + Quote(kPayload) +
                              ": the library uses the first one, at " + std::to_string(first.line) +
                              ":" + std::to_string(first.column));
        }
    }
    const JsonNode& value = payload->value;
    if (!value.IsString()) {
        findings->Add(rule::kPayloadNotString, value.offset,
                      Quote(kPayload) + " is not a string: the library loads no settings");
        return nullptr;
    }
    // No return here: what precedes the cut may still decrypt, and CheckPayload judges it.
    if (report.payloadCut) {
        findings->Add(rule::kPayloadCut, value.offset,
                      "\\u0000 cuts the payload: the library decrypts only what precedes it");
    }
    return CheckPayload(report, value.offset, findings) ? &value : nullptr;
}

}  // namespace tool
