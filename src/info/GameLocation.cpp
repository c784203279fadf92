#include <wx/textctrl.h>

#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "game/location_search.h"

// Read once, for the folder field's first text: refreshes never overwrite
// what the user typed there. The search runs beside the window, which
// says meanwhile that it is looking.
wxString VelInfoFrame::ReadGameLocation()
{
    m_search = std::make_unique<velinfo::GameLocationSearch>();
    if (m_search->Ended()) {  // no thread could be had: it ran here
        const wxString found = m_search->Result().value_or(velinfo::text::kLocationNotFound);
        m_search.reset();
        return found;
    }
    m_searchTimer.Start(20);
    return velinfo::text::kSearching;
}

// The search's answer goes in unless the player has typed a folder in the
// meantime (the field no longer says it is looking: the toolkits do not
// agree on what counts as modified); a field that has the focus keeps its
// whole text selected, so that typing still replaces the folder.
void VelInfoFrame::ShowGameLocation()
{
    if (m_pathCtrl->GetValue() == velinfo::text::kSearching) {
        const bool focused = FindFocus() == m_pathCtrl;
        m_pathCtrl->SetValue(m_search->Result().value_or(velinfo::text::kLocationNotFound));
        if (focused)
            m_pathCtrl->SelectAll();
    }
}
