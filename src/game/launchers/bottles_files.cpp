#include "game/launchers/bottles_files.h"

#include <yaml-cpp/yaml.h>

#include "game/launchers/launcher.h"

namespace velinfo::launchers {

namespace {

std::string TextOf(const YAML::Node& node)
{
    return node && node.IsScalar() ? node.Scalar() : std::string();
}

// A file whose top level is a map, read by `read`. yaml-cpp reports a
// malformed file by throwing; here that only means the file records
// nothing (`T`'s empty value). Nothing it throws goes further.
template <typename T, typename Read>
T FromYamlMap(const std::string& yml, Read read)
{
    if (!ShallowYaml(yml))
        return T();
    try {
        const YAML::Node root = YAML::Load(yml);
        return root.IsMap() ? read(root) : T();
    } catch (...) {
        return T();
    }
}

}  // namespace

BottleFile ReadBottleFile(const std::string& yml, std::size_t maxPrograms)
{
    return FromYamlMap<BottleFile>(yml, [maxPrograms](const YAML::Node& root) {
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
    });
}

std::optional<std::string> YamlText(const std::string& yml, const char* key)
{
    return FromYamlMap<std::optional<std::string>>(yml, [key](const YAML::Node& root) -> std::optional<std::string> {
        if (!root[key] || !root[key].IsScalar())
            return std::nullopt;
        return root[key].Scalar();
    });
}

UmuGameFile ReadUmuGameFile(const std::string& yml)
{
    return FromYamlMap<UmuGameFile>(yml, [](const YAML::Node& root) {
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
    });
}

}  // namespace velinfo::launchers
