// The plain scan against RapidJSON's in-place reader: a text the scan takes, RapidJSON takes
// with the same events, and the scan never writes to the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tests/support/jsonevents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string strText(reinterpret_cast<const char*>(data), size);
    const jsonevents::Outcome scan = jsonevents::Scan(strText);
    fuzzsupport::Require(scan.isTextKept);
    if (scan.isTaken) {
        const jsonevents::Outcome parse = jsonevents::Parse(strText);
        fuzzsupport::Require(parse.isTaken && parse.events == scan.events);
    }
    return 0;
}
