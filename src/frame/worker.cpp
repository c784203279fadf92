#include "frame/worker.h"

#include <wx/app.h>

#include "platform/thread.h"

namespace velinfo {

// Through the application object, which outlives the window: the window's
// own queue could be gone by the time a worker posts. Whether the window
// still lives is asked on the GUI thread, where it is destroyed.
void GuiPost::operator()(std::function<void(VelInfoFrame&)> call) const
{
    if (wxAppConsole* app = wxApp::GetInstance())
        app->CallAfter([frame = m_frame, alive = m_alive, call = std::move(call)] {
            if (alive.lock())
                call(*frame);
        });
}

void Workers::Run(std::function<void(const GuiPost&)> work)
{
    const GuiPost post(m_frame, m_alive);
    auto job = [work, post] { work(post); };
    if (!RunDetached(job))
        job();
}

}  // namespace velinfo
