#pragma once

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

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace velinfo
