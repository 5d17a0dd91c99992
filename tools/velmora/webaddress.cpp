#include "webaddress.h"

#include "textmatch.h"

namespace tool {

bool IsWebAddress(const std::string& address) {
    const std::string strLower = AsciiLower(address.substr(0, 8));
    return strLower.rfind("http://", 0) == 0 || strLower.rfind("https://", 0) == 0;
}

}  // namespace tool
