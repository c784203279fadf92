#pragma once

#include <memory>

#include <wx/app.h>

class VelInfoFrame;
class wxCloseEvent;
class wxTimer;

class VelInfoApp : public wxApp {
public:
    VelInfoApp();
    ~VelInfoApp() override;

    bool OnInit() override;
    int OnExit() override;

private:
    void OnFrameClose(wxCloseEvent& event);

    VelInfoFrame* m_frame = nullptr;
    // Runs the first refresh shortly after the window is shown.
    std::unique_ptr<wxTimer> m_startupTimer;
};
