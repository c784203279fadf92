#include "app/VelInfoApp.h"

#include <cstdio>
#include <cstdlib>

#include <wx/timer.h>

#include "frame/VelInfoFrame.h"
#include "platform/labels.h"
#include "platform/thread.h"

VelInfoApp::VelInfoApp() = default;

VelInfoApp::~VelInfoApp() = default;

// The base class's OnInit is left out on purpose: it would parse the command
// line, and this program accepts any arguments and ignores them.
bool VelInfoApp::OnInit()
{
    m_frame = new VelInfoFrame;
    m_frame->Show(true);
    SetTopWindow(m_frame);

    // A close that comes before or right around the first tick must not let
    // the tick reach a frame that is being destroyed.
    m_frame->Bind(wxEVT_CLOSE_WINDOW, &VelInfoApp::OnFrameClose, this);
    m_startupTimer = std::make_unique<wxTimer>(m_frame, ID_STARTUP_TIMER);
    m_startupTimer->StartOnce(100);
    return true;
}

int VelInfoApp::OnExit()
{
    m_startupTimer.reset();
    // Closed while a worker still waits on storage that may never answer,
    // or on the network: the program ends now, without tearing down what
    // those threads may still touch when they wake up. It writes no files;
    // nothing is lost. A thread asleep inside the kernel (a dead share) may
    // keep the process until the kernel lets it go; the window is gone.
    if (velinfo::ThreadsStillRunning() > 0) {
        velinfo::labels::ReleaseBeforeQuickExit();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}

void VelInfoApp::OnFrameClose(wxCloseEvent& event)
{
    if (m_startupTimer)
        m_startupTimer->Stop();
    event.Skip();
}
