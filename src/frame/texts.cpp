#include "frame/texts.h"

// The contact and the version are chosen when the program is built
// (VELINFO_CONTACT, VELINFO_VERSION); the version names the commit of a
// build that is not a release.
wxString velinfo::text::About()
{
    // One literal with the version: a release's programs can be searched for it.
    return wxString(L"Velmoran 2 info by Velmoran <") + VELINFO_CONTACT + ">\n\nVerze " VELINFO_VERSION;
}
