// The floor for start-up and memory: a bare frame of the same toolkit, size
// and title, and nothing else.
#include <wx/app.h>
#include <wx/frame.h>

class BareApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Velmoran 2 info", wxDefaultPosition, wxSize(400, 150),
                                  wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX);
        frame->Show(true);
        SetTopWindow(frame);
        return true;
    }
};

wxIMPLEMENT_APP(BareApp);
