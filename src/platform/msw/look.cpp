#include "platform/look.h"

#include <wx/textctrl.h>

// Native edit controls fit the classic 20 px rows at the default font, and
// static texts line up with them as they are.
namespace velinfo::look {

void Prepare() {}

int FieldHeight(const wxTextCtrl& field)
{
    // The text plus the 2 px client edge above and below.
    return field.GetCharHeight() + field.FromDIP(4);
}

bool CentreLabels() { return false; }

}  // namespace velinfo::look
