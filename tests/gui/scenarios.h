#pragma once

// Runs the named scenario in this process against the real window, inside
// its own event loop. Returns the process's exit status.
int RunScenario(const char* name, int argc, char** argv);
