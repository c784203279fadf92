#include "platform/thread.h"

#include <atomic>
#include <memory>

#include <windows.h>

namespace velinfo {

namespace {

std::atomic<int> g_running{0};

}  // namespace

// The toolchain's C++ threads are not there: a thread of Windows' own.
bool RunDetached(std::function<void()> work)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    const auto run = [](LPVOID parameter) -> DWORD {
        {
            const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
            (*work)();
        }
        --g_running;
        return 0;
    };
    ++g_running;
    HANDLE thread = CreateThread(nullptr, 0, run, owned.get(), 0, nullptr);
    if (!thread) {
        --g_running;
        return false;
    }
    owned.release();  // the thread owns it now
    CloseHandle(thread);
    return true;
}

int ThreadsStillRunning() { return g_running.load(); }

}  // namespace velinfo
