/*
 * Replays the stored fuzz inputs as ordinary tests: the files of each target's folder are read in
 * sorted order and handed to that target's check, where an empty answer is a pass. A second test
 * goes the other way, from the folders to the target table. Together they keep the two in step, so
 * a new target needs a folder of its own name with at least one file in it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_invariants.h"
#include "test_support.h"

namespace {
namespace fs = std::filesystem;

const fs::path CorpusRoot = fs::path(QUORVIN_SOURCE_DIR) / "fuzz" / "corpus";

std::vector<fs::path> SortedFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes failures appear in the same order
    // on every machine.
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

// Every checked-in input of every fuzz target passes that target's invariants in this build too.
TEST(FuzzCorpus, EveryInputKeepsItsTargetsInvariants) {
    for (const FuzzTarget& target : FuzzTargets) {
        const fs::path folder = CorpusRoot / target.name;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        const std::vector<fs::path> files = SortedFiles(folder);
        // Without this, an empty folder would pass with nothing replayed.
        EXPECT_FALSE(files.empty()) << folder;
        for (const fs::path& file : files) {
            const std::string text = ReadWholeFile(file);
            const std::vector<uint8_t> bytes(text.begin(), text.end());
            EXPECT_EQ(target.check(bytes), "") << target.name << "/" << file.filename().string();
        }
    }
}

// Each corpus folder belongs to a target, so no seed lies where nothing replays it.
TEST(FuzzCorpus, EveryFolderHasATarget) {
    for (const fs::directory_entry& entry : fs::directory_iterator(CorpusRoot)) {
        const std::string name = entry.path().filename().string();
        const bool known = std::any_of(FuzzTargets.begin(), FuzzTargets.end(),
                                       [&](const FuzzTarget& target) { return target.name == name; });
        EXPECT_TRUE(known) << name;
    }
}
