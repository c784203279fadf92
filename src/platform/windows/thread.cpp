#include "platform/thread.h"

#include <memory>

#include <windows.h>

namespace velinfo {

// The toolchain's C++ threads are not there: a thread of Windows' own.
bool RunDetached(std::function<void()> work)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    const auto run = [](LPVOID parameter) -> DWORD {
        const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
        (*work)();
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, run, owned.get(), 0, nullptr);
    if (!thread)
        return false;
    owned.release();  // the thread owns it now
    CloseHandle(thread);
    return true;
}

}  // namespace velinfo
