#include "platform/thread.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace velinfo {

namespace {

std::atomic<int> g_running{0};

}  // namespace

bool RunDetached(std::function<void()> work)
{
    ++g_running;
    // std::thread reports a failed start by throwing; nothing else here does.
    try {
        std::thread([work = std::move(work)]() mutable {
            work();
            work = nullptr;  // what it captured goes before the count drops
            --g_running;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        --g_running;
        return false;
    }
}

int ThreadsStillRunning() { return g_running.load(); }

}  // namespace velinfo
