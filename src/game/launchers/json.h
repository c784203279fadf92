#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The launchers' JSON files, read by one parser with the same bounds.
namespace velinfo::launchers {

using Json = nlohmann::json;

// Parsed without exceptions: a malformed file, or one nested deeper than
// any launcher writes, is a discarded value.
Json ParseJson(const std::string& text);

// The text at `key` of an object; empty for anything else.
std::string TextAt(const Json& object, const char* key);
// The object at `key` of an object; nothing for anything else.
const Json* ObjectAt(const Json& object, const std::string& key);

}  // namespace velinfo::launchers
