#include "platform/labels.h"

#include <dlfcn.h>

#include <gtk/gtk.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Orca reads the AT-SPI tree that ATK gives: an entry is spoken by its
// accessible name, or by the label its LABELLED_BY relation names. GTK sets
// neither for controls placed by hand.
namespace velinfo::labels {

void TieToField(wxStaticText& label, wxTextCtrl& field)
{
    AtkObject* labelObject = gtk_widget_get_accessible(label.GetHandle());
    AtkObject* fieldObject = gtk_widget_get_accessible(field.GetHandle());
    if (!labelObject || !fieldObject)
        return;
    atk_object_add_relationship(fieldObject, ATK_RELATION_LABELLED_BY, labelObject);
    atk_object_add_relationship(labelObject, ATK_RELATION_LABEL_FOR, fieldObject);
    atk_object_set_name(fieldObject, label.GetLabel().utf8_str());
}

// GTK loads the AT-SPI bridge, whose socket in the session's runtime folder
// is removed by a handler run at a normal exit only. The bridge is looked
// up, not linked: GTK may run without it.
void ReleaseBeforeQuickExit()
{
    using Cleanup = void (*)();
    if (auto cleanup = reinterpret_cast<Cleanup>(dlsym(RTLD_DEFAULT, "atk_bridge_adaptor_cleanup")))
        cleanup();
}

}  // namespace velinfo::labels
