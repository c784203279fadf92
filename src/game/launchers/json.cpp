#include "game/launchers/json.h"

namespace velinfo::launchers {

namespace {

// The launchers' files nest four or five levels deep; a file nested deeper
// is none of them, and building its tree would only cost time (a megabyte of "[" takes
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

}  // namespace

Json ParseJson(const std::string& text)
{
    return NestsAtMost(text, kMaxDepth) ? Json::parse(text, nullptr, false) : Json(Json::value_t::discarded);
}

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

}  // namespace velinfo::launchers
