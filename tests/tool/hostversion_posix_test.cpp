// What preview --host says of an ELF host whose package note gives no version: the reason the
// library's reader found, with the note's own text quoted.
#include "hostversion.h"

#include <gtest/gtest.h>

#include <string>

#include "support/elfbuilder.h"
#include "support/tempdir.h"

namespace {

TEST(MissingVersionReason, SaysWhyAnElfHostHasNoVersion) {
    struct Case {
        std::string json;  // of the package note; empty for no note
        const char* reason;
    };
    const Case kCases[] = {
        {"", "has no package-metadata note with a version"},
        {R"({"type":"deb","version":"v2.5.14"})",
         "its note's version \"v2.5.14\" does not start with a number"},
        {R"({"version":"v2\n\u001b[2J"})",
         "its note's version \"v2\\n\\u001b[2J\" does not start with a number"},
        {R"({"version":"2.70000"})", "its note's version \"2.70000\" has a number above 65535"},
        {R"({"name":"host"})", "has a package-metadata note without a \"version\" text"},
        {"version 2.5", "has a package-metadata note that holds no JSON object"},
    };
    testsupport::TempDir dir;
    for (const Case& hostCase : kCases) {
        SCOPED_TRACE(hostCase.json);
        testsupport::ElfSpec spec;
        spec.noteAreas = {{testsupport::ElfNote{"GNU", 3, "abcd"}}};
        if (!hostCase.json.empty()) {
            spec.noteAreas.push_back({testsupport::PackageNote(hostCase.json)});
        }
        dir.WriteFile("host", testsupport::BuildElfImage(spec).bytes);
        EXPECT_EQ(tool::MissingVersionReason(dir.Path("host").string()), hostCase.reason);
    }
    dir.WriteFile("script", "#!/bin/sh\n");
    EXPECT_EQ(tool::MissingVersionReason(dir.Path("script").string()), "has no version resource");
}

}  // namespace
