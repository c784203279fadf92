#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <wx/string.h>

namespace velinfo {

// The search for the game (FindGameLocation) on a thread of its own, so
// that a library on a slow or dead share never holds up the window: the
// window asks now and then whether it has ended. Storage that takes its
// time makes the search slow, never different: it counts work, not time.
class GameLocationSearch {
public:
    // Starts the search at once.
    GameLocationSearch();

    bool Ended() const;
    // What FindGameLocation found; nothing until it has ended, or when it
    // found nothing.
    std::optional<wxString> Result() const;

    // Searches whose thread is still at work, this one's or one a closed
    // window left behind: the program must not wait for them when it ends.
    static int StillRunning();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace velinfo
