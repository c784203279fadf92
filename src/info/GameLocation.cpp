#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "game/game_location.h"

// Read once, for the folder field's first text: refreshes never overwrite
// what the user typed there.
wxString VelInfoFrame::ReadGameLocation()
{
    return velinfo::FindGameLocation().value_or(velinfo::text::kLocationNotFound);
}
