#include "platform/labels.h"

#include <windows.h>

#include <wx/stattext.h>
#include <wx/textctrl.h>

// MSAA names an edit control after the static text just before it in the
// z-order (the order the controls were created in, unless moved). The
// window creates its fields before their labels: each label is moved to
// stand just before its field.
namespace velinfo::labels {

void TieToField(wxStaticText& label, wxTextCtrl& field)
{
    const HWND fieldWindow = static_cast<HWND>(field.GetHandle());
    HWND before = GetWindow(fieldWindow, GW_HWNDPREV);
    if (!before)
        before = HWND_TOP;
    SetWindowPos(static_cast<HWND>(label.GetHandle()), before, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// MSAA leaves nothing behind a process.
void ReleaseBeforeQuickExit() {}

}  // namespace velinfo::labels
