#include "frame/activity.h"

namespace velinfo {

Activity::Start Activity::Begin(bool folderTyped)
{
    Start start;
    if (m_searching && !folderTyped) {
        // The key waits for the folder; the address goes ahead.
        m_key = Step::Waits;
        m_address = Step::Running;
        start.lookUpAddress = true;
    } else {
        m_key = Step::Running;
        m_address = Step::Waits;
        start.readKey = true;
    }
    return start;
}

Activity::Start Activity::Refresh(bool folderTyped)
{
    if (!Refreshing())
        return Begin(folderTyped);
    // A folder typed while the key waits for the search is read now, by
    // the refresh that waits; its address comes after the key, as in any
    // refresh, or once more after the lookup still running.
    if (m_key == Step::Waits && m_searching && folderTyped) {
        m_key = Step::Running;
        if (m_address == Step::Idle)
            m_address = Step::Waits;
        else
            m_refreshQueued = true;
        Start start;
        start.readKey = true;
        return start;
    }
    m_refreshQueued = true;
    return {};
}

Activity::Start Activity::SearchEnded()
{
    m_searching = false;
    if (m_key != Step::Waits)
        return {};
    m_key = Step::Running;
    Start start;
    start.readKey = true;
    return start;
}

Activity::Start Activity::KeyRead(bool folderTyped)
{
    m_key = Step::Idle;
    if (m_address == Step::Waits) {
        m_address = Step::Running;
        Start start;
        start.lookUpAddress = true;
        return start;
    }
    return EndOfStep(folderTyped);
}

Activity::Start Activity::AddressLookedUp(bool folderTyped)
{
    m_address = Step::Idle;
    return EndOfStep(folderTyped);
}

// When both steps have ended, a refresh asked for meanwhile begins.
Activity::Start Activity::EndOfStep(bool folderTyped)
{
    if (Refreshing() || !m_refreshQueued)
        return {};
    m_refreshQueued = false;
    return Begin(folderTyped);
}

Activity::Start Activity::CheckServer()
{
    if (m_checking)
        return {};
    m_checking = true;
    Start start;
    start.checkServer = true;
    return start;
}

Activity::Start Activity::ServerChecked()
{
    m_checking = false;
    return {};
}

}  // namespace velinfo
