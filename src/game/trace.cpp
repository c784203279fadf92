#include "game/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/text.h"
#include "platform/path.h"

namespace velinfo::trace {

namespace {

// The path as the folder field would show it, without the characters that
// could forge a line of the trace (a name may hold a line end).
std::string Shown(const std::filesystem::path& place)
{
    return WithoutHiddenCharacters(PathText(place)).utf8_string();
}

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

bool On()
{
    static const bool on = [] {
        const char* value = std::getenv("VELINFO_TRACE");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

void Place(const std::filesystem::path& place, const char* verdict)
{
    if (!On())
        return;
    const std::lock_guard<std::mutex> lock(Lock());
    std::fprintf(stderr, "velinfo: looked at %s: %s\n", Shown(place).c_str(), verdict);
    // Each line whole in the file at once, however the program then ends
    // (stderr redirected to a file may be buffered).
    std::fflush(stderr);
}

void Note(const char* what, const std::filesystem::path& place)
{
    if (!On())
        return;
    const std::lock_guard<std::mutex> lock(Lock());
    if (place.empty())
        std::fprintf(stderr, "velinfo: %s\n", what);
    else
        std::fprintf(stderr, "velinfo: %s %s\n", what, Shown(place).c_str());
    std::fflush(stderr);
}

}  // namespace velinfo::trace
