// EscapeQuotedArgument against the command-line parser of Windows itself.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "public/util/common.h"

namespace {

// Parses `program "<escaped text>"` and returns the arguments after the program name.
std::vector<std::wstring> ParseQuoted(const std::wstring& text) {
    std::wstring wsCommandLine = L"program \"" + EscapeQuotedArgument(text) + L"\"";
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(wsCommandLine.c_str(), &count);
    std::vector<std::wstring> result;
    if (arguments == nullptr) {
        ADD_FAILURE() << "CommandLineToArgvW failed: " << GetLastError();
        return result;
    }
    for (int index = 1; index < count; ++index) {
        result.emplace_back(arguments[index]);
    }
    LocalFree(arguments);
    return result;
}

TEST(EscapeQuotedArgument, NastyTextsParseBackToOneEqualArgument) {
    const wchar_t* const kTexts[] = {
        L"",
        L" ",
        L"\t",
        L"plain",
        L"two words",
        L"\"",
        L"\"\"",
        L"\"\"\"",
        L"\\",
        L"\\\\",
        L"\\\\\\",
        L"\\\"",
        L"\\\\\"",
        L"\\\\\\\"",
        L"a\\\"b",
        L"end\\",
        L"end\\\\",
        L"\"start",
        L"mid\"dle",
        L"a \\\"b\\\" c\\",
        L"\\\"\\",
        L"\" \"",
        L"\\ \\",
        L"C:\\Program Files\\",
        L"C:\\dir\\",
        L"x\\\\y",
        L"\"\\\"\\\\\"",
        L"\\\\server\\share\\",
        L"caf\u00e9 \u00fc\"ber\\",
    };
    for (const wchar_t* text : kTexts) {
        std::vector<std::wstring> arguments = ParseQuoted(text);
        ASSERT_EQ(arguments.size(), 1u) << "text index " << (&text - kTexts);
        EXPECT_EQ(arguments[0], text) << "text index " << (&text - kTexts);
    }
}

TEST(EscapeQuotedArgument, RandomTextsParseBackToOneEqualArgument) {
    // Mostly the units the parser treats specially, so runs of them are frequent.
    const wchar_t kAlphabet[] = L"\\\\\\\"\"  \tab\u00e9";
    std::mt19937 generator(20261222);
    std::uniform_int_distribution<std::size_t> pickUnit(
        0, (sizeof kAlphabet / sizeof kAlphabet[0]) - 2);
    std::uniform_int_distribution<int> pickLength(0, 24);
    for (int round = 0; round < 5000; ++round) {
        std::wstring text;
        for (int length = pickLength(generator); length > 0; --length) {
            text += kAlphabet[pickUnit(generator)];
        }
        std::vector<std::wstring> arguments = ParseQuoted(text);
        ASSERT_EQ(arguments.size(), 1u) << "round " << round;
        ASSERT_EQ(arguments[0], text) << "round " << round;
    }
}

}  // namespace
