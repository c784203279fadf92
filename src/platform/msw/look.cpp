#include "platform/look.h"

#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

// Native edit controls fit the classic 20 px rows at the default font. A
// frame without a panel would show the application-workspace grey behind
// them; every Windows dialog shows the dialog face instead.
namespace velinfo::look {

// The title bar and Alt+Tab take the exe's own icon, each at its size.
void Prepare(wxTopLevelWindow& frame)
{
    frame.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    wxIconBundle icons;
    for (const auto metric : {wxSYS_SMALLICON_X, wxSYS_ICON_X}) {
        const int size = wxSystemSettings::GetMetric(metric, &frame);
        const wxIcon icon(L"velinfo", wxBITMAP_TYPE_ICO_RESOURCE, size, size);
        if (icon.IsOk())
            icons.AddIcon(icon);
    }
    if (!icons.IsEmpty())
        frame.SetIcons(icons);
}

int FieldHeight(const wxTextCtrl& field)
{
    // The text plus the 2 px client edge above and below.
    return field.GetCharHeight() + field.FromDIP(4);
}

// Static texts draw at the top of their box, edit controls below their
// edge: centred, the label's text lines up with the field's at every scale.
bool CentreLabels() { return true; }

}  // namespace velinfo::look
