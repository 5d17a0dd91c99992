// Version text of the test executable itself, whose resource script gives it a product version
// that differs from its file version.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "public/util/common.h"

namespace {

std::wstring OwnPath() {
    wchar_t szPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    return szPath;
}

TEST(GetVersionText, ReadsTheProductVersionOfTheRunningExecutable) {
    EXPECT_EQ(GetVersionText(OwnPath(), 3), L"3.1.4");
    EXPECT_EQ(GetVersionText(OwnPath(), 4), L"3.1.4.1592");
    EXPECT_EQ(GetVersionText(OwnPath(), 0), L"3.1.4.1592");
}

}  // namespace
