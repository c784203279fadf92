#include "game/launchers/heroic_files.h"

#include <nlohmann/json.hpp>

namespace velinfo::launchers {

namespace {

using Json = nlohmann::json;

// Heroic's files nest four levels deep; a file nested deeper is none of
// them, and building its tree would only cost time (a megabyte of "[" takes
// the parser a second).
constexpr int kMaxDepth = 16;

bool NestsAtMost(const std::string& text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Parsed without exceptions: a malformed file is a discarded value.
Json Parse(const std::string& text)
{
    return NestsAtMost(text, kMaxDepth) ? Json::parse(text, nullptr, false) : Json(Json::value_t::discarded);
}

// The text at `key` of an object; empty for anything else.
std::string TextAt(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const Json* ObjectAt(const Json& object, const std::string& key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

std::vector<HeroicInstalled> HeroicInstalledGames(const std::string& json)
{
    std::vector<HeroicInstalled> games;
    const Json root = Parse(json);
    if (!root.is_object())
        return games;
    const auto installed = root.find("installed");
    if (installed == root.end() || !installed->is_array())
        return games;
    for (const Json& game : *installed)
        games.push_back({TextAt(game, "appName"), TextAt(game, "install_path")});
    return games;
}

std::string HeroicGamePrefix(const std::string& json, const std::string& appName)
{
    const Json root = Parse(json);
    const Json* game = ObjectAt(root, appName);
    return game ? TextAt(*game, "winePrefix") : std::string();
}

std::string HeroicDefaultPrefix(const std::string& json)
{
    const Json root = Parse(json);
    const Json* settings = ObjectAt(root, "defaultSettings");
    return settings ? TextAt(*settings, "winePrefix") : std::string();
}

}  // namespace velinfo::launchers
