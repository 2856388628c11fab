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
#include "framed_design.h"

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

// 24 rows a sysop draws: the framed design with 16 rows of list area.
std::string TwentyFourRowDesign() {
    return FramedDesign(
        16, {{"0;37", "Today "}, {"1;37", "@TOTAL_USERS(3)"}, {"0;37", " callers, "}, {"1;37", "@NEW_USERS(3)"}});
}

void BM_ImportTwentyFourRowDesignWithLiveMacros(benchmark::State& state) {
    const std::string art = TwentyFourRowDesign();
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
