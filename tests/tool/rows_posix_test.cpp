// preview and diff write each row as it is made: the memory a run takes stays flat as the
// settings grow, in every format, though the rows grow with the square of the settings. Each
// run is a child process of its own, whose peak resident memory the kernel reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

// Settings with n languages and n custom links: n + 1 rows of 9 + n links each.
std::string Settings(int count, const std::string& domain) {
    std::string strIds;
    std::string strCustoms;
    for (int i = 0; i < count; ++i) {
        strIds += std::string(i == 0 ? "" : ", ") + "\"Language" + std::to_string(i) +
                  "\": " + std::to_string(1000 + i);
        strCustoms += std::string(i == 0 ? "" : ", ") + "{\"key\": \"Link" + std::to_string(i) +
                      "\", \"Parameter\": \"a=link" + std::to_string(i) + "\"}";
    }
    return "{\"Domain\": \"" + domain + "\", \"ProdutctIds\": {" + strIds +
           "}, \"HomeForShow\": {\"Base\": \"https://www.example.com/start\"}, \"Customs\": [" +
           strCustoms + "]}\n";
}

// The peak resident memory, in kilobytes, of the tool run with arguments; -1 when it could
// not run or did not end as expected.
long PeakKilobytes(const std::vector<std::string>& arguments, int expectedStatus) {
    std::vector<const char*> argv = {VELMORA_TOOL_PATH};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        // The sanitizer's quarantine keeps what is freed on purpose; here it would only hide
        // whether the tool keeps it.
        const char* szOptions = std::getenv("ASAN_OPTIONS");
        const std::string strOptions =
            (szOptions != nullptr && *szOptions != '\0' ? std::string(szOptions) + ":" : "") +
            "quarantine_size_mb=0";
        setenv("ASAN_OPTIONS", strOptions.c_str(), 1);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int iStatus = 0;
    struct rusage usage;
    if (wait4(child, &iStatus, 0, &usage) != child || !WIFEXITED(iStatus) ||
        WEXITSTATUS(iStatus) != expectedStatus) {
        return -1;
    }
    return usage.ru_maxrss;
}

TEST(RowsAsTheyAreMade, MemoryStaysFlatAsTheSettingsGrow) {
    constexpr int kSmall = 100;
    constexpr int kLarge = 4 * kSmall;  // sixteen times the rows
    // What the larger run may take beyond the smaller one: its settings and its names, a few
    // hundred kilobytes, but not its rows (tens of megabytes, held).
    constexpr long kSlackKilobytes = 6 * 1024;
    testsupport::TempDir directory;
    for (const int count : {kSmall, kLarge}) {
        const std::string strCount = std::to_string(count);
        directory.WriteFile("old" + strCount + ".json", Settings(count, "https://a.example"));
        directory.WriteFile("new" + strCount + ".json", Settings(count, "https://b.example"));
    }
    auto path = [&directory](const char* name, int count) {
        return directory.Path(name + std::to_string(count) + ".json").string();
    };
    for (const char* format : {"text", "json", "html"}) {
        for (const bool bDiff : {false, true}) {
            SCOPED_TRACE(std::string(bDiff ? "diff " : "preview ") + format);
            long peaks[2];
            for (int i = 0; i < 2; ++i) {
                const int count = i == 0 ? kSmall : kLarge;
                const std::vector<std::string> arguments =
                    bDiff ? std::vector<std::string>{"diff", "--format", format, path("old", count),
                                                     path("new", count)}
                          : std::vector<std::string>{"preview", "--format", format,
                                                     path("old", count)};
                // Every composed address changes with the domain: diff finds changes.
                peaks[i] = PeakKilobytes(arguments, bDiff ? 1 : 0);
                ASSERT_GT(peaks[i], 0);
            }
            EXPECT_LE(peaks[1], peaks[0] + kSlackKilobytes)
                << "peak resident memory " << peaks[0] << " kB at " << kSmall << ", " << peaks[1]
                << " kB at " << kLarge;
        }
    }
}

}  // namespace
