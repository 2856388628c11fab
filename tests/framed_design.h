#pragma once
// The design a sysop draws, for the importer's tests and its benchmark: a frame with a title row of
// the date, time and a percent bar of new users, a two-row caller block of six fields with their
// widths, `listRows` framed rows of list area and a footer of totals, every field flush against the
// frame.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Colour codes and the text drawn in them, left to right.
using DesignParts = std::vector<std::pair<std::string_view, std::string>>;

inline std::string FramedDesign(int listRows, const DesignParts& footer) {
    const auto colour = [](std::string_view codes) { return "\x1B[" + std::string(codes) + "m"; };
    const auto row = [&](const DesignParts& parts) {
        std::string art = colour("0;36") + "\xBA";
        size_t shown = 0;
        for (const auto& [codes, text] : parts) {
            art += colour(codes) + text;
            shown += text.size();
        }
        return art + std::string(78 - shown, ' ') + colour("0;36") + "\xBA";
    };
    const auto rule = [&](char left, char right) { return colour("0;36") + left + std::string(78, '\xCD') + right; };
    std::string art =
        rule('\xC9', '\xBB') +
        row({{"1;37", "@DAY.@MONTH. @HOUR:@MIN "},
             {"0;37", "new "},
             {"1;32", "$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20)"}}) +
        rule('\xCC', '\xB9') +
        row({{"1;33", "@NAME(24)" + std::string(16, ' ')},
             {"0;37", "@NODE(3) "},
             {"1;36", "@LOGIN_TIME(:) "},
             {"0;36", "@LOGOUT_TIME(:)"}}) +
        row({{"0;32", "@WHOTEXT(24)" + std::string(13, ' ')}, {"1;35", "@SPEED   "}, {"0;33", "@TIMES_ON"}});
    for (int r = 0; r < listRows; ++r) art += row({});
    return art + rule('\xCC', '\xB9') + row(footer) + rule('\xC8', '\xBC') + colour("0");
}
