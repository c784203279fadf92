// When the window starts each step of a refresh and the server check, on
// generated sequences of what the player and the workers do: the rules a
// player relies on, checked after every event.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/activity.h"

namespace {

using velinfo::Activity;

// The window as the rules see it: what runs, and when each was started.
struct Model {
    Activity activity{true};
    bool searching = true;
    bool typed = false;  // the player has typed a folder into the field
    bool keyRunning = false, lookupRunning = false, checkRunning = false;
    int step = 0;
    std::vector<int> asked;        // the steps at which a refresh was asked
    std::vector<int> keyReads;     // the steps at which a key read began
    std::vector<int> lookups;      // the steps at which a lookup began
    std::string trail;             // what happened, for a failure's message

    void Apply(const Activity::Start& start)
    {
        if (start.readKey) {
            ASSERT_FALSE(keyRunning) << trail << ": two key reads at once";
            // The key waits for the search unless the player typed a folder.
            ASSERT_TRUE(!searching || typed) << trail << ": key read while searching, nothing typed";
            keyRunning = true;
            keyReads.push_back(step);
        }
        if (start.lookUpAddress) {
            ASSERT_FALSE(lookupRunning) << trail << ": two lookups at once";
            lookupRunning = true;
            lookups.push_back(step);
        }
        if (start.checkServer) {
            ASSERT_FALSE(checkRunning) << trail << ": two checks at once";
            checkRunning = true;
        }
    }
};

// Each request is served by a key read and a lookup that begin at or after
// it; none of them runs unasked.
void CheckServed(const Model& m)
{
    ASSERT_FALSE(m.keyRunning || m.lookupRunning || m.checkRunning);
    EXPECT_FALSE(m.activity.Refreshing()) << m.trail;
    EXPECT_LE(m.lookups.size(), m.asked.size()) << m.trail;
    EXPECT_LE(m.keyReads.size(), 2 * m.asked.size()) << m.trail;
    for (int at : m.asked) {
        EXPECT_TRUE(!m.keyReads.empty() && m.keyReads.back() >= at) << m.trail << ": no key read after step " << at;
        EXPECT_TRUE(!m.lookups.empty() && m.lookups.back() >= at) << m.trail << ": no lookup after step " << at;
    }
}

TEST(Activity, GeneratedSequencesKeepTheRules)
{
    std::mt19937 random(20270103);
    for (int run = 0; run < 3000; ++run) {
        Model m;
        const int length = 1 + static_cast<int>(random() % 25);
        for (m.step = 0; m.step < length; ++m.step) {
            switch (random() % 8) {
            case 0:
            case 1:
                m.trail += " F5";
                m.asked.push_back(m.step);
                m.Apply(m.activity.Refresh(m.typed));
                break;
            case 7:
                // Typing a folder, or deleting it again; once the search
                // has ended, whatever the field holds is the player's.
                m.typed = !m.typed;
                m.trail += m.typed ? " typed" : " erased";
                break;
            case 2:
                if (m.searching) {
                    m.trail += " search-ended";
                    m.searching = false;
                    m.Apply(m.activity.SearchEnded());
                }
                break;
            case 3:
                if (m.keyRunning) {
                    m.trail += " key-read";
                    m.keyRunning = false;
                    m.Apply(m.activity.KeyRead(m.typed));
                }
                break;
            case 4:
                if (m.lookupRunning) {
                    m.trail += " address";
                    m.lookupRunning = false;
                    m.Apply(m.activity.AddressLookedUp(m.typed));
                }
                break;
            case 5:
                m.trail += " F6";
                m.Apply(m.activity.CheckServer());
                break;
            case 6:
                if (m.checkRunning) {
                    m.trail += " checked";
                    m.checkRunning = false;
                    m.Apply(m.activity.ServerChecked());
                }
                break;
            }
            if (::testing::Test::HasFatalFailure())
                return;
            // The copy knows whether a value may still change.
            if (m.keyRunning || m.lookupRunning) {
                ASSERT_TRUE(m.activity.Refreshing()) << m.trail;
            }
        }
        // Then everything ends, in the order the workers happen to finish.
        for (int guard = 0; guard < 100 && (m.searching || m.keyRunning || m.lookupRunning || m.checkRunning);
             ++guard, ++m.step) {
            if (m.keyRunning && random() % 2) {
                m.keyRunning = false;
                m.Apply(m.activity.KeyRead(m.typed));
            } else if (m.lookupRunning && random() % 2) {
                m.lookupRunning = false;
                m.Apply(m.activity.AddressLookedUp(m.typed));
            } else if (m.searching) {
                m.searching = false;
                m.Apply(m.activity.SearchEnded());
            } else if (m.checkRunning) {
                m.checkRunning = false;
                m.Apply(m.activity.ServerChecked());
            }
            if (::testing::Test::HasFatalFailure())
                return;
        }
        CheckServed(m);
        if (::testing::Test::HasFailure())
            return;
    }
}

// The orders a player sees, step by step.
TEST(Activity, TheKeyComesFirstAndTheAddressDoesNotWaitForTheSearch)
{
    Activity a(false);
    Activity::Start s = a.Refresh(false);
    EXPECT_TRUE(s.readKey && !s.lookUpAddress);
    s = a.KeyRead(false);  // its box, if any, dismissed
    EXPECT_TRUE(!s.readKey && s.lookUpAddress);

    Activity searching(true);
    s = searching.Refresh(false);
    EXPECT_TRUE(!s.readKey && s.lookUpAddress);  // the address needs no folder
    s = searching.AddressLookedUp(false);
    EXPECT_FALSE(s.readKey || s.lookUpAddress);
    s = searching.Refresh(true);  // a folder typed meanwhile: read at once
    EXPECT_TRUE(s.readKey && !s.lookUpAddress);
}

TEST(Activity, RefreshesAskedDuringOneRunOnceAfterIt)
{
    Activity a(false);
    a.Refresh(false);
    for (int i = 0; i < 3; ++i) {
        const Activity::Start s = a.Refresh(false);
        EXPECT_FALSE(s.readKey || s.lookUpAddress);
    }
    a.KeyRead(false);
    Activity::Start s = a.AddressLookedUp(false);
    EXPECT_TRUE(s.readKey);  // the one refresh for all three
    a.KeyRead(false);
    s = a.AddressLookedUp(false);
    EXPECT_FALSE(s.readKey || s.lookUpAddress);
    EXPECT_FALSE(a.Refreshing());
}

TEST(Activity, OneServerCheckAtATimeBesideAnyRefresh)
{
    Activity a(false);
    EXPECT_TRUE(a.CheckServer().checkServer);
    EXPECT_FALSE(a.CheckServer().checkServer);
    EXPECT_TRUE(a.Refresh(false).readKey);
    a.ServerChecked();
    EXPECT_TRUE(a.CheckServer().checkServer);
}

}  // namespace
