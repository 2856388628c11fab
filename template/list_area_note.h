#pragma once
// The note an imported template carries above its header: the rows its list of callers may fill
// and how many callers they hold. The importer writes it and the check reads it back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ListAreaNote {
    int32_t firstRow = 0;
    int32_t lastRow = 0;
    int32_t capacity = 0;  // callers
    int32_t height = 0;    // rows each
};

std::string WriteListAreaNote(const ListAreaNote& note);
std::optional<ListAreaNote> ReadListAreaNote(std::string_view line);
