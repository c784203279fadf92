#pragma once

#include <filesystem>

// What the search looked at, for a player whose game is not found: with
// VELINFO_TRACE=1 in the environment, each place in the search's order and
// what became of it go to standard error, one line each. Nothing is written
// anywhere else; without the variable nothing is printed. The lines name
// folders, never a key.
namespace velinfo::trace {

bool On();
// "looked at PLACE: VERDICT"
void Place(const std::filesystem::path& place, const char* verdict);
// A line of its own ("budget spent: ...", "chosen: ...").
void Note(const char* what, const std::filesystem::path& place = {});

}  // namespace velinfo::trace
