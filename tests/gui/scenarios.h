#pragma once

#include "gui/harness.h"

namespace velinfo::gui {

// The scenario of that name, or nullptr.
const Scenario* FindScenario(const std::string& name);

}  // namespace velinfo::gui

// Runs the named scenario in this process against the real window, inside
// its own event loop. Returns the process's exit status.
int RunScenario(const char* name, int argc, char** argv);
