// A host that writes down what the library answers it: the file named by its first argument
// gets one line per call, and a last line with how much the first call raised the process's
// peak memory use (the load of the settings happens inside it). As a safety net against a load
// that reads without end, the host ends itself with exit code 4 once that growth passes its
// second argument.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "integration/hostenv.h"
#include "velmora/ILinkManager.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    hostenv::StartObserving();
    const std::uint64_t peakBefore = hostenv::PeakMemoryUse();
    const std::uint64_t growthLimit = std::strtoull(argv[2], nullptr, 10);
    std::thread([peakBefore, growthLimit] {
        while (hostenv::PeakMemoryUse() - peakBefore <= growthLimit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::_Exit(4);
    }).detach();
    QNCommon::ILinkManager* links = QNCommon::GetLinkManagerObj();
    const std::uint64_t peakGrowth = hostenv::PeakMemoryUse() - peakBefore;

    std::string answers = "GetProductId: " + std::to_string(links->GetProductId()) + "\n";
    answers += std::string("SetLanguage(German): ") +
               (links->SetLanguage(0x0407) ? "true" : "false") + "\n";
    char home[64] = {};
    const bool bCopied = links->GetHomeForShow(home, sizeof home);
    answers += std::string("GetHomeForShow: ") + (bCopied ? "true " : "false ") + home + "\n";
    links->OpenLink(QNCommon::LinkProduct, nullptr);
    for (const hostenv::OpenCall& call :
         hostenv::WaitForOpenCalls(1, std::chrono::milliseconds(5000))) {
        answers += "OpenLink(Product): " + call.address + "\n";
    }
    answers += "peak memory growth: " + std::to_string(peakGrowth) + "\n";

    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        return 3;
    }
    std::fwrite(answers.data(), 1, answers.size(), file);
    return std::fclose(file) == 0 ? 0 : 3;
}
