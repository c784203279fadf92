#include "game/location_search.h"

#include <atomic>

#include "game/game_location.h"
#include "platform/thread.h"

namespace velinfo {

// Written by the search's thread before `ended` is set, read by the window
// only after it sees `ended`: nothing else is shared, and no lock is needed.
struct GameLocationSearch::Shared {
    std::atomic<bool> ended{false};
    std::optional<wxString> found;
};

GameLocationSearch::GameLocationSearch() : m_shared(std::make_shared<Shared>())
{
    const auto search = [shared = m_shared] {
        shared->found = FindGameLocation();
        shared->ended.store(true, std::memory_order_release);
    };
    if (!RunDetached(search)) {
        // No thread to be had: the window waits for the search, as it
        // always used to, rather than show nothing.
        search();
    }
}

bool GameLocationSearch::Ended() const { return m_shared->ended.load(std::memory_order_acquire); }

std::optional<wxString> GameLocationSearch::Result() const
{
    if (!Ended())
        return std::nullopt;
    return m_shared->found;
}


}  // namespace velinfo
