// A second floor: the same frame with the same six controls and menu, but
// none of the readers, so that the cost of the widgets themselves shows.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class WidgetsApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Velmoran 2 info", wxDefaultPosition, wxSize(400, 150),
                                  wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX);
        new wxTextCtrl(frame, wxID_ANY, "C:\\NWN", wxPoint(100, 20), wxSize(290, 20));
        new wxTextCtrl(frame, wxID_ANY, "", wxPoint(100, 50), wxSize(290, 20), wxTE_READONLY);
        new wxTextCtrl(frame, wxID_ANY, "", wxPoint(100, 80), wxSize(290, 20), wxTE_READONLY);
        new wxStaticText(frame, wxID_ANY, L"Cesta k NWN", wxPoint(5, 20), wxSize(90, 20));
        new wxStaticText(frame, wxID_ANY, L"Veřejný CD klíč", wxPoint(5, 50), wxSize(90, 20));
        new wxStaticText(frame, wxID_ANY, L"IP adresa", wxPoint(5, 80), wxSize(90, 20));
        auto* menu = new wxMenu;
        menu->Append(100, L"&Aktualizovat\tF5");
        menu->Append(101, L"&Help");
        menu->AppendSeparator();
        menu->Append(102, L"&Konec\tESC");
        auto* bar = new wxMenuBar;
        bar->Append(menu, L"&Velmoran 2");
        frame->SetMenuBar(bar);
        frame->Show(true);
        SetTopWindow(frame);
        return true;
    }
};

wxIMPLEMENT_APP(WidgetsApp);
