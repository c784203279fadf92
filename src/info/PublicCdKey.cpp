#include <wx/textctrl.h>

#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "game/cd_key.h"

// On failure the key field keeps the key it showed before.
void VelInfoFrame::ReadPublicCdKey()
{
    const std::optional<wxString> key = velinfo::ReadPublicKey(m_pathCtrl->GetValue());
    if (!key) {
        ShowMessage(velinfo::text::kNwnNotFound);
        return;
    }
    m_keyCtrl->SetValue(*key);
}
