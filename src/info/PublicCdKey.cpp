#include <optional>

#include <wx/textctrl.h>

#include "frame/VelInfoFrame.h"
#include "frame/texts.h"
#include "game/cd_key.h"

// The key file may lie on a disk that has to wake or a share that answers
// late: it is read on a worker. On failure the key field keeps the key it
// showed before, and the refresh goes on once the box is dismissed.
void VelInfoFrame::ReadPublicCdKey()
{
    const wxString folder = m_pathCtrl->GetValue();
    m_workers.Run([folder](const velinfo::GuiPost& post) {
        const std::optional<velinfo::KeyOfEdition> key = velinfo::ReadPublicKeyOfEdition(folder);
        post([key](VelInfoFrame& frame) {
            const auto next = [&frame] { frame.Begin(frame.m_activity.KeyRead(frame.FolderTyped())); };
            if (!key) {
                frame.ShowMessage(velinfo::text::kNwnNotFound, next);
                return;
            }
            frame.m_keyCtrl->SetValue(key->key);
            frame.m_keyEdition = key->edition;
            next();
        });
    });
}
