// Only in the portable build, which links libstdc++ in: its
// std::random_device refers to arc4random, which glibc has only since 2.36.
// velinfo never uses random_device, but the reference alone would make the
// executable refuse every system with an older glibc (Ubuntu 22.04 has
// 2.35). This definition answers it from getrandom (glibc 2.25).
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <sys/random.h>

extern "C" std::uint32_t arc4random(void)
{
    std::uint32_t value = 0;
    while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        if (errno != EINTR)
            std::abort();
    return value;
}
