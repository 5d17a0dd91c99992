// Locale information: the English language name of an LCID, the one item the library asks for.
#include <cwchar>

#include "platform/lcidtable.h"
#include "platform/posix/winapi.h"

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
    const wchar_t* const name = platform::FindEnglishLanguageName(locale);
    if (type != LOCALE_SENGLANGUAGE || name == nullptr || size < 0 ||
        (data == nullptr && size != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(std::wcslen(name)) + 1;
    if (size == 0) {
        return needed;
    }
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(data, name, static_cast<std::size_t>(needed));
    return needed;
}
