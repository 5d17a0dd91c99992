#include "fixes.h"

#include <algorithm>

#include "commands.h"
#include "jsondocument.h"
#include "loadedfile.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {
namespace {

bool StandsIn(const Fix& fix, const std::string& text) {
    return text.compare(fix.offset, fix.original.size(), fix.original) == 0;
}

// The settings text that the findings inside the payload of a configuration file locate in.
std::string PayloadSettings(const std::string& content) {
    const LoadedFile file = LoadFile(content);
    return file.unmarked ? file.unmarked->report.settings : file.report.settings;
}

bool HasSyntaxError(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
        return std::string(finding.rule) == rule::kJsonSyntax;
    });
}

// The text without the commas that the rounds mend, each round's offset being in the text
// that the rounds before it left.
std::string WithoutCommas(const std::string& text, const std::vector<Finding>& rounds) {
    std::string strMended;
    strMended.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const std::size_t comma = rounds[i].fix->offset + i;
        strMended.append(text, from, comma - from);
        from = comma + 1;
    }
    strMended.append(text, from, std::string::npos);
    return strMended;
}

// A file with many commas before closing brackets takes a round each; the rounds that only
// mend the next of them are made at once, each told as its own check would tell it.
void MendTrailingCommas(FixedFile* fixed) {
    const std::vector<Finding> rounds = TrailingCommaRounds(fixed->content);
    if (!rounds.empty()) {
        fixed->content = WithoutCommas(fixed->content, rounds);
        fixed->mended.insert(fixed->mended.end(), rounds.begin(), rounds.end());
    }
}

// The same in the settings of a configuration file that the last round wrote anew, where each
// round would decrypt them, mend one comma and encrypt them again: every round's file has its
// payload where this one has it.
void MendPayloadTrailingCommas(FixedFile* fixed) {
    const std::string strSettings = PayloadSettings(fixed->content);
    const std::vector<Finding> rounds = TrailingCommaRounds(strSettings);
    if (rounds.empty()) {
        return;
    }
    const std::string strConfig = EncryptedConfig(WithoutCommas(strSettings, rounds));
    const JsonParseResult parsed = ParseJson(fixed->content);
    const JsonMember* payload =
        parsed.ok ? parsed.root.FindMember(settingsformat::kPayload) : nullptr;
    if (strConfig.empty() || payload == nullptr) {
        return;
    }
    const TextPosition at = TextPositions(fixed->content).Of(payload->value.offset);
    for (const Finding& round : rounds) {
        fixed->mended.push_back(AtPayload(round, at));
    }
    fixed->content = strConfig;
}

}  // namespace

std::vector<const Finding*> ApplyFixes(const std::vector<const Finding*>& findings,
                                       std::string* text) {
    std::vector<const Finding*> sorted = findings;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
        return a->fix->offset < b->fix->offset;
    });
    std::vector<const Finding*> applied;
    std::size_t end = 0;  // of the last fix taken
    for (const Finding* finding : sorted) {
        const Fix& fix = *finding->fix;
        if ((applied.empty() || fix.offset >= end) && StandsIn(fix, *text)) {
            applied.push_back(finding);
            end = fix.offset + fix.original.size();
        }
    }
    if (applied.empty()) {
        return applied;
    }
    // One pass over the text, however many fixes there are.
    std::string strFixed;
    strFixed.reserve(text->size());
    std::size_t from = 0;
    for (const Finding* finding : applied) {
        const Fix& fix = *finding->fix;
        strFixed.append(*text, from, fix.offset - from);
        strFixed += fix.replacement;
        from = fix.offset + fix.original.size();
    }
    strFixed.append(*text, from, std::string::npos);
    *text = std::move(strFixed);
    return applied;
}

FixedFile FixFile(const std::string& content, const std::function<bool(const Finding&)>& wanted) {
    FixedFile fixed{content, {}, false};
    // The check of the file as it stands.
    CheckResult result = CheckFile(fixed.content);
    // Every round mends at least one finding for good; the bound only guards against a fix
    // that would bring its own finding back.
    for (std::size_t nRound = 0; nRound <= content.size(); ++nRound) {
        std::vector<const Finding*> outer;
        std::vector<const Finding*> inner;
        for (const Finding& finding : result.findings) {
            if (finding.fix && wanted(finding)) {
                (finding.source.inPayload ? inner : outer).push_back(&finding);
            }
        }
        std::vector<const Finding*> applied;
        if (!inner.empty()) {
            // The file is written anew around the mended settings, as edit writes it, which
            // mends the fixes of the outer text (its byte-order mark) with them.
            std::string strSettings = PayloadSettings(fixed.content);
            applied = ApplyFixes(inner, &strSettings);
            const std::string strConfig =
                applied.empty() ? std::string() : EncryptedConfig(strSettings);
            if (strConfig.empty()) {
                applied.clear();
            } else {
                fixed.content = strConfig;
                applied.insert(applied.begin(), outer.begin(), outer.end());
            }
        }
        if (applied.empty()) {
            applied = ApplyFixes(outer, &fixed.content);
        }
        if (applied.empty()) {
            break;
        }
        bool bCommaMended = false;
        bool bPayloadCommaMended = false;
        for (const Finding* finding : applied) {
            fixed.mended.push_back(*finding);
            if (std::string(finding->rule) == rule::kJsonSyntax) {
                (finding->source.inPayload ? bPayloadCommaMended : bCommaMended) = true;
            }
        }
        if (bCommaMended) {
            MendTrailingCommas(&fixed);
        } else if (bPayloadCommaMended) {
            MendPayloadTrailingCommas(&fixed);
        }
        result = CheckFile(fixed.content);
    }
    if (HasSyntaxError(result.findings)) {
        return {content, {}, true};
    }
    return fixed;
}

}  // namespace tool
