#pragma once
// What the importer understood of the art with live macros: each field with its row, columns and
// the width its value can take, the caller block and its list area, and a warning for each
// surprise, with its row and column. The same map goes to standard error and to the studio.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "art_import/art_canvas.h"
#include "art_import/art_layout.h"

enum class MapPart : uint8_t { Header, Block, Footer };

struct MapField {
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = 0;   // the field's last column: the value is cut there
    int32_t width = 0;  // the widest value it can take
    MapPart part = MapPart::Header;
    std::string typed;  // the span as typed
};

struct ArtMap {
    std::vector<MapField> fields;
    std::optional<CallerBlock> block;
    std::vector<ArtRefusal> warnings;  // a warning has the refusal's form: where, and what
};

// What the canvas and the board cells noted on the way, besides the rows.
struct ArtSurprises {
    std::span<const ArtPoint> nearestColours;
    std::span<const ArtPoint> darkened;
};

ArtMap MapArt(std::span<const BoardRow> rows, const ArtLayout& layout, const ArtSurprises& surprises);
// The map in the rows of the whole art, for a window that leaves `rows` rows above it out.
void MoveMapDown(ArtMap& map, int32_t rows);
// The map, one line each, without the warnings.
std::string MapLines(const ArtMap& map);
// The warnings, one line each: "row R, column C: warning: ...".
std::string WarningLines(const ArtMap& map);
// The outline for the studio, one item a line, tab-separated numbers: "field ROW FIRST LAST PART",
// "block FIRST LAST COLUMN LASTCOLUMN", "area FIRST LAST CALLERS".
std::string MapData(const ArtMap& map);
