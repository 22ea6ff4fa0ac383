#include "webboard/Workers.h"

namespace zivor::webboard {

TEngineWorkers::~TEngineWorkers() {
    std::lock_guard<std::mutex> Guard(Lock);
    for (TWorker& W : Workers) W.Thread.join();
}

bool TEngineWorkers::Start(std::function<void()> Job) {
    std::lock_guard<std::mutex> Guard(Lock);
    // Finished threads are joined here, so the list holds only the running ones and a few
    // that are about to end.
    for (auto It = Workers.begin(); It != Workers.end();) {
        if (It->Done->load()) {
            It->Thread.join();
            It = Workers.erase(It);
        } else {
            ++It;
        }
    }
    if (Workers.size() >= Limit) return false;
    auto Done = std::make_shared<std::atomic<bool>>(false);
    Workers.push_back({std::thread([Job = std::move(Job), Done]() {
                           Job();
                           Done->store(true);
                       }),
                       Done});
    return true;
}

} // namespace zivor::webboard
