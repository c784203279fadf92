#include "game/unix/launchers.h"

#include <yaml-cpp/yaml.h>

namespace velinfo::launchers {

namespace {

// One quoted token of a VDF text from `pos`, with \\ and \" unescaped; false
// when the text ends before its closing quote.
bool QuotedToken(std::string_view text, std::size_t& pos, std::string& token)
{
    token.clear();
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < text.size())
            token += text[++pos];
        else
            token += c;
    }
    return false;
}

}  // namespace

std::vector<std::string> SteamLibraryPaths(std::string_view vdf)
{
    // Tokens come as key and value pairs, or as a key and a { block }; the
    // value of every "path" key counts, at any depth. Comments and anything
    // unquoted are passed over.
    std::vector<std::string> paths;
    std::string key, token;
    bool haveKey = false;
    for (std::size_t pos = 0; pos < vdf.size();) {
        const char c = vdf[pos];
        if (c == '/' && pos + 1 < vdf.size() && vdf[pos + 1] == '/') {
            const std::size_t end = vdf.find('\n', pos);
            pos = end == std::string_view::npos ? vdf.size() : end;
            continue;
        }
        if (c != '"') {
            if (c == '{' || c == '}')
                haveKey = false;
            ++pos;
            continue;
        }
        if (!QuotedToken(vdf, pos, token))
            break;
        if (!haveKey) {
            key = token;
            haveKey = true;
            continue;
        }
        if (key == "path" && !token.empty() && token[0] == '/')
            paths.push_back(token);
        haveKey = false;
    }
    return paths;
}

std::optional<std::string> LutrisPrefix(const std::string& yml, const std::string& home)
{
    // yaml-cpp reports a malformed file by throwing; here that only means
    // the file names no prefix.
    try {
        const YAML::Node prefix = YAML::Load(yml)["game"]["prefix"];
        if (!prefix || !prefix.IsScalar())
            return std::nullopt;
        std::string path = prefix.as<std::string>();
        if (path.rfind("~/", 0) == 0 && !home.empty())
            path = home + path.substr(1);
        if (path.empty() || path[0] != '/')
            return std::nullopt;
        return path;
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

}  // namespace velinfo::launchers
