#pragma once
// Why the art cannot become the template asked for, and where: the one form of every refusal of
// the importer's stages, of the check's findings placed back in the art, and of the self-check.

#include <cstdint>
#include <string>

struct ArtRefusal {
    int32_t row = 0;     // of the art, from 1; 0: no one row
    int32_t column = 0;  // from 1; 0: the whole row
    std::string message;
    // "row R, column C: MESSAGE", as far as the place is known.
    std::string Text() const {
        if (row == 0) return message;
        return "row " + std::to_string(row) + (column == 0 ? "" : ", column " + std::to_string(column)) + ": " +
               message;
    }
};
