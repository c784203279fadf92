#pragma once

#include <map>
#include <string>
#include <vector>

namespace velinfo::testing {

struct ChildResult {
    bool timedOut = false;
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string output;  // stdout and stderr together
    double seconds = 0;
};

// Runs `program` with `args` and the current environment plus `env`, and
// waits for it at most `timeoutMs`, killing it after that.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, int timeoutMs);

}  // namespace velinfo::testing
