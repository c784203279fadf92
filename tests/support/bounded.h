#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace velinfo::testing {

// Runs `work` and returns its result; when it takes longer than `limit`, the
// test fails and this process ends: a hang fails the test instead of
// stalling the whole run.
template <typename Work>
auto WithinTime(std::chrono::milliseconds limit, Work work) -> decltype(work())
{
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    std::thread(std::move(task)).detach();
    if (result.wait_for(limit) != std::future_status::ready) {
        std::printf("FAILED: still running after %lld ms: it hangs\n", static_cast<long long>(limit.count()));
        std::fflush(stdout);
        std::_Exit(1);
    }
    return result.get();
}

}  // namespace velinfo::testing
