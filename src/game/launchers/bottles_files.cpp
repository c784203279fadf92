#include "game/launchers/bottles_files.h"

#include <yaml-cpp/yaml.h>

#include "game/launchers/launcher.h"

namespace velinfo::launchers {

namespace {

std::string TextOf(const YAML::Node& node)
{
    return node && node.IsScalar() ? node.Scalar() : std::string();
}

}  // namespace

// yaml-cpp reports a malformed file by throwing; here that only means the
// file records nothing. Nothing it throws goes further.
BottleFile ReadBottleFile(const std::string& yml, std::size_t maxPrograms)
{
    if (!ShallowYaml(yml))
        return {};
    try {
        const YAML::Node root = YAML::Load(yml);
        if (!root.IsMap())
            return {};
        BottleFile bottle;
        bottle.name = TextOf(root["Name"]);
        const YAML::Node programs = root["External_Programs"];
        if (programs && programs.IsMap())
            for (const auto& entry : programs) {
                if (bottle.programs.size() == maxPrograms)
                    break;
                if (entry.second.IsMap())
                    bottle.programs.push_back(
                        {TextOf(entry.second["name"]), TextOf(entry.second["path"]), TextOf(entry.second["folder"])});
            }
        return bottle;
    } catch (...) {
        return {};
    }
}

std::optional<std::string> YamlText(const std::string& yml, const char* key)
{
    if (!ShallowYaml(yml))
        return std::nullopt;
    try {
        const YAML::Node root = YAML::Load(yml);
        if (!root.IsMap() || !root[key] || !root[key].IsScalar())
            return std::nullopt;
        return root[key].Scalar();
    } catch (...) {
        return std::nullopt;
    }
}

UmuGameFile ReadUmuGameFile(const std::string& yml)
{
    if (!ShallowYaml(yml))
        return {};
    try {
        const YAML::Node root = YAML::Load(yml);
        if (!root.IsMap())
            return {};
        UmuGameFile game;
        game.name = TextOf(root["name"]);
        game.executable = TextOf(root["executable"]);
        game.workingDirectory = TextOf(root["working_directory"]);
        const YAML::Node prefix = root["prefix"];
        if (prefix && prefix.IsMap()) {
            game.prefixPath = TextOf(prefix["path"]);
            const YAML::Node managed = prefix["managed"];
            game.prefixManaged = !(managed && managed.IsScalar() && managed.Scalar() == "false");
        }
        return game;
    } catch (...) {
        return {};
    }
}

}  // namespace velinfo::launchers
