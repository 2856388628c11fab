#pragma once
// The one JSON writer of the tools: --check's json and SARIF forms and the editor server's
// messages. Every character past ASCII, DEL and every control is written as \uXXXX, so that no
// document acts on the terminal that shows it; a byte that is no UTF-8 is U+FFFD.

#include <string>

#include <nlohmann/json.hpp>

std::string JsonText(const nlohmann::json& value, int indent = -1);
std::string JsonText(const nlohmann::ordered_json& value, int indent = -1);
