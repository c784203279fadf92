// Any bytes as a Wine prefix's system.reg: a key or none, never a crash or
// a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/unix/system_reg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = [] {
        char pattern[] = "/tmp/velinfo-fuzz-XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (!dir)
            std::abort();
        return std::string(dir) + "/system.reg";
    }();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    velinfo::wine::LoadKeys(file, {"Software\\Wow6432Node\\BioWare\\NWN\\Neverwinter",
                                   "Software\\BioWare\\NWN\\Neverwinter"});
    return 0;
}
