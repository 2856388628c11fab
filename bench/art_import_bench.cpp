// The art importer on 24-row screens: the framed example with live macros (the fields filled and
// the template checked with the samples and the widest values) and a screen whose every cell
// changes colour, written as plain art, and a 24-row framed design with a percent bar and a
// two-row caller block. The goal: well under 50 ms a screen.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "art_import/import_command.h"

namespace {
std::string ReadArt(const std::string& name) {
    std::ifstream file(std::string(QUORVIN_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// 24 rows of 80 shade glyphs, each in colours of its own.
std::string RichArt() {
    std::string art;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 80; ++column) {
            art += "\x1B[" + std::to_string(30 + (row * 3 + column) % 8) + ";" +
                   std::to_string(40 + (row + column / 2) % 8) + "m";
            art += static_cast<char>(0xB0 + (row + column) % 3);
        }
    }
    return art;
}

void BM_ImportFramedArtWithLiveMacros(benchmark::State& state) {
    const std::string art = ReadArt("recent-callers.ans");
    ImportRequest request;
    request.keepMacros = true;
    for (auto _ : state) {
        const ArtImport imported = ImportArt(art, request);
        if (imported.fault || imported.rows != 17) state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(imported.templateBytes.data());
    }
}
BENCHMARK(BM_ImportFramedArtWithLiveMacros)->Unit(benchmark::kMillisecond);

// 24 rows a sysop draws: a frame, a title row with the date, time and a percent bar of new users,
// a two-row caller block of six fields with their widths, the list area, a footer of totals.
std::string FramedDesign() {
    const auto colour = [](const std::string& codes) { return "\x1B[" + codes + "m"; };
    const auto row = [&](const std::vector<std::pair<std::string, std::string>>& parts) {
        std::string art = colour("0;36") + "\xBA";
        size_t shown = 0;
        for (const auto& [codes, text] : parts) art += colour(codes) + text, shown += text.size();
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
    for (int r = 0; r < 16; ++r) art += row({});
    return art + rule('\xCC', '\xB9') +
           row({{"0;37", "Today "}, {"1;37", "@TOTAL_USERS(3)"}, {"0;37", " callers, "}, {"1;37", "@NEW_USERS(3)"}}) +
           rule('\xC8', '\xBC') + colour("0");
}

void BM_ImportTwentyFourRowDesignWithLiveMacros(benchmark::State& state) {
    const std::string art = FramedDesign();
    ImportRequest request;
    request.keepMacros = true;
    for (auto _ : state) {
        const ArtImport imported = ImportArt(art, request);
        if (imported.refusal || imported.fault || imported.rows != 24) state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(imported.templateBytes.data());
    }
}
BENCHMARK(BM_ImportTwentyFourRowDesignWithLiveMacros)->Unit(benchmark::kMillisecond);

void BM_ImportRichArt(benchmark::State& state) {
    const std::string art = RichArt();
    for (auto _ : state) {
        const ArtImport imported = ImportArt(art, std::nullopt);
        if (imported.fault) state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(imported.templateBytes.data());
    }
}
BENCHMARK(BM_ImportRichArt)->Unit(benchmark::kMillisecond);
}  // namespace
