#include <optional>

#include <wx/textctrl.h>

#include "frame/VelInfoFrame.h"
#include "net/address_lookup.h"
#include "net/service_url.h"

// The service is asked on a worker. The field is emptied when the reply's
// headers are in (or the request has failed) and filled when its body is.
void VelInfoFrame::FetchPublicAddress()
{
    m_workers.Run([](const velinfo::GuiPost& post) {
        velinfo::AddressLookupOptions options;
        options.onHeaders = [&post] { post([](VelInfoFrame& frame) { frame.m_addressCtrl->SetValue(wxString()); }); };
        const std::optional<wxString> text = velinfo::LookUpPublicAddress(velinfo::ServiceUrl(), options);
        post([text](VelInfoFrame& frame) {
            if (text)
                frame.m_addressCtrl->SetValue(*text);
            frame.Begin(frame.m_activity.AddressLookedUp(frame.FolderTyped()));
        });
    });
}
