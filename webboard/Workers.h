#pragma once
// The threads that run engine moves for the board, one per request, at most a fixed number at
// once, so a thinking engine never holds up an HTTP thread.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace zivor::webboard {

// Bounded set of worker threads; the destructor waits for every one of them.
class TEngineWorkers {
public:
    explicit TEngineWorkers(size_t MaxRunning) : Limit(MaxRunning) {}
    ~TEngineWorkers();
    TEngineWorkers(const TEngineWorkers&) = delete;
    TEngineWorkers& operator=(const TEngineWorkers&) = delete;

    // Runs Job on a thread of its own; false, without running it, when the limit is reached.
    bool Start(std::function<void()> Job);

private:
    // A started thread and whether its job has finished.
    struct TWorker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };

    size_t Limit;
    std::mutex Lock;
    std::list<TWorker> Workers;
};

} // namespace zivor::webboard
