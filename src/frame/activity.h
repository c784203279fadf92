#pragma once

namespace velinfo {

// What the window has under way and what it was asked for meanwhile: the
// one place that decides when each step of a refresh and the server check
// start. Each call tells it what happened and returns what to start now;
// the window starts it on a worker and reports its end here.
//
// A refresh is the key, then the address. The key waits for the search
// while the folder field still says it is looking; the address, which
// needs no folder, does not wait for that. A refresh asked for while one
// is under way (or waits for the search) runs once after it; one check of
// the server runs at a time, beside any refresh.
class Activity {
public:
    struct Start {
        bool readKey = false;
        bool lookUpAddress = false;
        bool checkServer = false;
    };

    explicit Activity(bool searching) : m_searching(searching) {}

    // F5 or the start-up timer. `folderTyped`, here and below: the field
    // holds a folder the player typed, which the key is read from at once,
    // search or not.
    Start Refresh(bool folderTyped);
    Start SearchEnded();
    // The key's read has ended and its message, if any, was dismissed.
    Start KeyRead(bool folderTyped);
    Start AddressLookedUp(bool folderTyped);
    // F6, and the end of its check.
    Start CheckServer();
    Start ServerChecked();

    bool Searching() const { return m_searching; }
    // A refresh is under way or waits: the fields may still change.
    bool Refreshing() const { return m_key != Step::Idle || m_address != Step::Idle; }

private:
    enum class Step { Idle, Waits, Running };
    Start Begin(bool folderTyped);
    Start EndOfStep(bool folderTyped);

    bool m_searching;
    Step m_key = Step::Idle;
    Step m_address = Step::Idle;
    bool m_refreshQueued = false;
    bool m_checking = false;
};

}  // namespace velinfo
