/*
 * Serializes both JSON kinds through dump, whose replace handler keeps a malformed byte from
 * throwing an exception.
 */
#include "check/json_text.h"

std::string JsonText(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string JsonText(const nlohmann::ordered_json& value, int indent) {
    return value.dump(indent, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}
