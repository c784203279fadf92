#pragma once

#include <functional>

namespace velinfo {

// Runs `work` on a thread of its own that nobody waits for: work that may
// block on storage or a peer for as long as they like. Every thread the
// program starts goes through here, so that its end knows what still runs.
// What the work shares with its starter is its own business (atomics,
// locks, shared ownership). False when no thread could be started; `work`
// has then not run.
bool RunDetached(std::function<void()> work);

// How many threads RunDetached started are still at work, counting until
// their work and everything it captured are gone: the program must not
// tear down what they use when it ends.
int ThreadsStillRunning();

}  // namespace velinfo
