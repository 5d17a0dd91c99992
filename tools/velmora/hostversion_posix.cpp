#include "hostversion.h"

#include "jsondocument.h"
#include "platform/posix/fileversion.h"
#include "public/textconversion.h"

namespace tool {

// Here the library reads a Windows executable's version resource, and an ELF file's
// package-metadata note; of a note, the author learns why it gives no version.
std::string MissingVersionReason(const std::string& hostPath) {
    using platform::elf::PackageVersionOutcome;
    const platform::elf::PackageVersionRead read =
        platform::posix::ReadPackageVersionOfFile(Utf8ToWide(hostPath).c_str());
    const std::string strVersion = Quote(ValidUtf8(read.versionText));
    switch (read.outcome) {
        case PackageVersionOutcome::NotElf:
            return "has no version resource";
        case PackageVersionOutcome::NotJson:
            return "has a package-metadata note that holds no JSON object";
        case PackageVersionOutcome::NoVersionText:
            return "has a package-metadata note without a \"version\" text";
        case PackageVersionOutcome::NotANumber:
            return "its note's version " + strVersion + " does not start with a number";
        case PackageVersionOutcome::NumberTooLarge:
            return "its note's version " + strVersion + " has a number above 65535";
        case PackageVersionOutcome::BeyondTheBudget:
            return "has section or note tables larger than the library reads";
        case PackageVersionOutcome::Unreadable:
            return "cannot be read";
        case PackageVersionOutcome::NoNote:
        case PackageVersionOutcome::Found:
            break;
    }
    return "has no package-metadata note with a version";
}

}  // namespace tool
