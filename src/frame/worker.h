#pragma once

#include <functional>
#include <memory>

class VelInfoFrame;

namespace velinfo {

// Hands what a worker learnt to the GUI thread: each call posted runs there
// as one event, in the order posted, and not at all once the window that
// started the work has gone. Safe to use from any thread.
class GuiPost {
public:
    // `call` gets the window; it is the only way a worker reaches it.
    void operator()(std::function<void(VelInfoFrame&)> call) const;

private:
    friend class Workers;
    GuiPost(VelInfoFrame* frame, std::weak_ptr<const int> alive) : m_frame(frame), m_alive(std::move(alive)) {}
    VelInfoFrame* m_frame;
    std::weak_ptr<const int> m_alive;
};

// The one way the window waits for storage or a peer: the work runs on a
// thread of its own (RunDetached, which counts it) and reports through its
// GuiPost; nothing on the GUI thread waits or polls for it. Where no thread
// can be had the work runs here and now, and its posts still arrive as
// events. Owned by the window; its end drops every post still to come.
class Workers {
public:
    explicit Workers(VelInfoFrame& frame) : m_frame(&frame), m_alive(std::make_shared<const int>(0)) {}
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void Run(std::function<void(const GuiPost&)> work);

private:
    VelInfoFrame* m_frame;
    std::shared_ptr<const int> m_alive;
};

}  // namespace velinfo
