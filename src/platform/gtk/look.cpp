#include "platform/look.h"

#include <gtk/gtk.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

// GTK themes give an entry a natural height of about 34 px and draw label
// text at the top of its box; the window's 20 px rows need neither.
namespace velinfo::look {

void Prepare(wxTopLevelWindow& frame)
{
    // The icon the installed package puts in the theme (its .desktop names
    // it too), for window managers that ask the window.
    gtk_window_set_icon_name(GTK_WINDOW(frame.GetHandle()), "velinfo");
    static bool done = false;
    if (done)
        return;
    done = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        css, "entry { min-height: 0; padding-top: 0; padding-bottom: 0; }", -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

int FieldHeight(const wxTextCtrl& field)
{
    // With the padding gone the entry asks for its text plus its frame.
    gint minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(field.GetHandle(), &minimum, &natural);
    return natural;
}

bool CentreLabels() { return true; }

}  // namespace velinfo::look
