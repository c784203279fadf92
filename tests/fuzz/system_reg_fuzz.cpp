// Any bytes as a Wine prefix's system.reg: "not found" or a value, never a
// crash or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "info/game_location.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string prefix = [] {
        char pattern[] = "/tmp/velinfo-fuzz-XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (!dir)
            std::abort();
        setenv("WINEPREFIX", dir, 1);
        return std::string(dir);
    }();
    std::FILE* file = std::fopen((prefix + "/system.reg").c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    velinfo::FindGameLocation();
    return 0;
}
