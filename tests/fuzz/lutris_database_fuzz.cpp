// Any bytes as Lutris' pga.db: real tables, views, triggers, generated
// columns, WAL headers. Whatever the schema does, the result is a bounded
// list of games (maybe empty), within a bounded time, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/launchers/lutris_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    velinfo::launchers::SearchBudget budget;
    if (velinfo::launchers::LutrisWineGames(bytes, budget).size() > 10000)
        std::abort();
    return 0;
}
