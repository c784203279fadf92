#include "platform/look.h"

#include <windows.h>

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
    const HWND window = static_cast<HWND>(frame.GetHandle());
    const struct {
        WPARAM which;
        wxSystemMetric width, height;
    } icons[] = {{ICON_SMALL, wxSYS_SMALLICON_X, wxSYS_SMALLICON_Y}, {ICON_BIG, wxSYS_ICON_X, wxSYS_ICON_Y}};
    for (const auto& icon : icons) {
        // Loaded from the exe's resources, shared: Windows frees it.
        const HANDLE image = LoadImageW(GetModuleHandleW(nullptr), L"VELINFO", IMAGE_ICON,
                                        wxSystemSettings::GetMetric(icon.width, &frame),
                                        wxSystemSettings::GetMetric(icon.height, &frame), LR_SHARED);
        if (image)
            SendMessageW(window, WM_SETICON, icon.which, reinterpret_cast<LPARAM>(image));
    }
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
