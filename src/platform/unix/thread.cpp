#include "platform/thread.h"

#include <system_error>
#include <thread>

namespace velinfo {

bool RunDetached(std::function<void()> work)
{
    // std::thread reports a failed start by throwing; nothing else here does.
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace velinfo
