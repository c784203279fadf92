#include "platform/look.h"

#include <utility>

#include <windows.h>

#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

// Native edit controls fit the classic 20 px rows at the default font. A
// frame without a panel would show the application-workspace grey behind
// them; every Windows dialog shows the dialog face instead.
namespace velinfo::look {

// The title bar and Alt+Tab take the exe's own icon, each at its size
// (the system's metrics for the window's DPI).
void Prepare(wxTopLevelWindow& frame)
{
    frame.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Through the toolkit, which keeps the icons and sets them again
    // whenever it sets the window's icon itself.
    wxIconBundle bundle;
    for (const auto& [width, height] : {std::pair{wxSYS_SMALLICON_X, wxSYS_SMALLICON_Y}, {wxSYS_ICON_X, wxSYS_ICON_Y}}) {
        const HANDLE image = LoadImageW(GetModuleHandleW(nullptr), L"VELINFO", IMAGE_ICON,
                                        wxSystemSettings::GetMetric(width, &frame),
                                        wxSystemSettings::GetMetric(height, &frame), 0);
        wxIcon icon;
        if (image && icon.CreateFromHICON(static_cast<HICON>(image)))  // the icon owns the handle now
            bundle.AddIcon(icon);
    }
    if (!bundle.IsEmpty())
        frame.SetIcons(bundle);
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
