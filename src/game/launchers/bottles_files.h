#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Bottles' own files, as plain functions over their bytes (each YAML, as
// Bottles writes them: bottles/backend/managers/data.py, manager.py,
// models/config.py).
namespace velinfo::launchers {

// A program added to a bottle (bottle.yml, External_Programs): its name,
// its path (a Linux path, or C:\... in the bottle) and the folder it starts
// in, as recorded.
struct BottleProgram {
    std::string name, path, folder;
};

// What a bottle.yml records: the bottle's name and its added programs (at
// most `maxPrograms`); nothing for a malformed file.
struct BottleFile {
    std::string name;
    std::vector<BottleProgram> programs;
};
BottleFile ReadBottleFile(const std::string& yml, std::size_t maxPrograms);

// A top-level text value of a YAML map: data.yml's custom_bottles_path (the
// "Bottles Directory" setting), a placeholder.yml's Path (where a bottle
// made in another folder lives). Nothing when absent or not text.
std::optional<std::string> YamlText(const std::string& yml, const char* key);

// What a game.yml of Bottles' umu games records (bottles/backend/umu/
// models.py, UmuGame.to_dict): its name, its executable and the folder it
// starts in, and its prefix's path, relative to Bottles' umu folder when
// managed (the default). Empty texts for a malformed file.
struct UmuGameFile {
    std::string name, executable, workingDirectory;
    std::string prefixPath;
    bool prefixManaged = true;
};
UmuGameFile ReadUmuGameFile(const std::string& yml);

}  // namespace velinfo::launchers
