#include <wx/textctrl.h>

#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "game/game_location.h"

namespace {

// What is left of `status` after deleting some of its characters: the
// player's backspace in the search's word is no folder.
bool LeftOf(const wxString& text, const wxString& status)
{
    auto at = status.begin();
    for (const wxUniChar c : text) {
        while (at != status.end() && *at != c)
            ++at;
        if (at == status.end())
            return false;
        ++at;
    }
    return true;
}

}  // namespace

// Read once, for the folder field's first text: refreshes never overwrite
// what the user typed there. The search runs on a worker; the field says
// meanwhile that it is looking.
wxString VelInfoFrame::ReadGameLocation()
{
    m_workers.Run([](const velinfo::GuiPost& post) {
        const wxString found = velinfo::FindGameLocation(velinfo::EditionNamed(velinfo::GameEditionSetting()))
                                   .value_or(velinfo::text::kLocationNotFound);
        post([found](VelInfoFrame& frame) { frame.ShowGameLocation(found); });
    });
    return velinfo::text::kSearching;
}

bool VelInfoFrame::FolderTyped() const
{
    return m_activity.Searching() && !LeftOf(m_pathCtrl->GetValue(), velinfo::text::kSearching);
}

// The search's answer goes in unless the player has typed a folder in the
// meantime; a field that has the focus keeps its whole text selected, so
// that typing still replaces the folder. A refresh that waited for the
// folder reads its key now.
void VelInfoFrame::ShowGameLocation(const wxString& found)
{
    if (!FolderTyped()) {
        const bool focused = FindFocus() == m_pathCtrl;
        m_pathCtrl->ChangeValue(found);
        if (focused)
            m_pathCtrl->SelectAll();
    }
    Begin(m_activity.SearchEnded());
}
