// Any bytes as a key file (the parser is chosen when building, in
// VELINFO_KEY_PARSER): no crash, no read past the key text, and a result of
// exactly eight characters when there is one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/cd_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : std::tmpfile();
    if (!file)
        return 0;
    const auto key = velinfo::VELINFO_KEY_PARSER(file);
    std::fclose(file);
    if (key && key->length() != 8)
        std::abort();
    return 0;
}
