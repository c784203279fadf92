#pragma once

#include <functional>

namespace velinfo {

// Runs `work` on a thread of its own that nobody waits for: work that may
// block on storage for as long as the storage likes. What it shares with
// its starter is its own business (atomics and shared ownership). False
// when no thread could be started; `work` has then not run.
bool RunDetached(std::function<void()> work);

// How many threads RunDetached started are still at work: the program must
// not tear down what they use when it ends.
int ThreadsStillRunning();

}  // namespace velinfo
