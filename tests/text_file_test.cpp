/*
 * Checks how text is split into lines and which code a failure stops with, for bytes in memory,
 * named files and a descriptor handed in. Most tests go through ReadAllLines, which opens, reads
 * to the end and closes, and turns a thrown RunEnded into an exit code and its output. ReadImage
 * does the same for bytes in memory and expects no stop. Tests that need real files use the
 * fixture's folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "text/run_stop.h"
#include "text/text_file.h"

namespace {
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char Eof = '\x1A';
// Reading stops here even if a faulty reader never reaches the end.
constexpr size_t LineLimit = 10000;

// Byte i is the digit i % 10, so a lost, repeated or shifted byte shows in a comparison.
// Digits(255) is also the start of every longer result, so it is the expected text of any such
// line once cut.
std::string Digits(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}

struct Reading {
    std::vector<std::string> lines;
    int exitCode = -1;   // -1 when the reading did not stop
    std::string output;  // what the stop writes to standard output
};

// Opens the file, reads lines while it is not at its end, closes it; a stop ends the reading.
Reading ReadAllLines(const TextSource& source) {
    Reading reading;
    // Declared outside the try block so that the handler can still abandon it.
    auto file = std::make_unique<InputTextFile>();
    try {
        OpenTextFile(*file, source);
        // The end is tested before each read, so an empty file gives no lines. If LineLimit ends
        // the loop, the check for the end below fails and the test does not hang.
        while (!TextFileAtEnd(*file) && reading.lines.size() < LineLimit) {
            reading.lines.emplace_back(ReadTextLine(*file).View());
        }
        // Once at its end the file stays there.
        EXPECT_EQ(ReadTextLine(*file).length, 0);
        EXPECT_TRUE(TextFileAtEnd(*file));
        CloseTextFile(*file);
    } catch (const RunEnded& ended) {
        reading.exitCode = ended.exitCode;
        reading.output = ended.standardOutput.View();
        AbandonTextFile(*file);
    }
    return reading;
}

std::vector<std::string> ReadImage(const std::string& bytes) {
    const Reading reading = ReadAllLines(TextSource::Image(bytes));
    EXPECT_EQ(reading.exitCode, -1);
    return reading.lines;
}

// A fresh folder per test, removed with its contents afterwards.
class TextFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvin-text-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        EXPECT_FALSE(error) << error.message();
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = folder + "/" + name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the null case is skipped
        // by hand.
        if (out) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
            std::fclose(out);
        }
        return path;
    }
    std::string folder;
};

// A mix of every line end, long lines and buffer-straddling ends, ended by byte 26.
std::string MixedImage() {
    std::string bytes;
    bytes += "first" + std::string{Cr, Lf};
    bytes += Digits(300) + Cr + Lf;
    bytes += std::string("a\nb") + Cr;
    // 313 bytes precede this line (7 + 302 + 4), so it takes TextFileBufferSize - 314 digits and
    // its CR lands at index TextFileBufferSize - 1.
    bytes += Digits(TextFileBufferSize - bytes.size() - 1) + Cr + Lf;  // CR last in the buffer, LF first in the next
    bytes += Digits(40000) + Cr + Lf;
    bytes += std::string{Cr, Cr, Lf};
    bytes += std::string("x\0y", 3) + Cr;
    bytes += "last";
    bytes += Eof;
    bytes += "never" + std::string{Cr, Lf};
    return bytes;
}
}  // namespace

TEST(TextFile, LinesFromMemory) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    const std::string long300 = Digits(300);
    // A line keeps at most 255 bytes and the rest up to its end is dropped, not carried into the
    // next line. In "A", CR, LF, LF, "B" the CR ends the first line and takes one LF with it; the
    // second LF opens the next line, giving "\nB".
    const std::vector<Case> cases = {
        {"300 characters, then the next line", long300 + Cr + Lf + "next" + Cr + Lf, {Digits(255), "next"}},
        {"byte 26 ends the file", std::string("A") + Cr + Lf + "B" + Eof + "C" + Cr + Lf, {"A", "B"}},
        {"empty file", "", {}},
        {"byte 26 first", std::string{Eof} + "A" + Cr, {}},
        {"last line without its end", std::string("A") + Cr + Lf + "B", {"A", "B"}},
        {"lone CR ends a line", std::string("A") + Cr + "B" + Cr, {"A", "B"}},
        {"only one LF belongs to the line end", std::string("A") + Cr + Lf + Lf + "B", {"A", "\nB"}},
        {"lone LF is an ordinary byte", std::string("A") + Lf + "B" + Cr + Lf, {"A\nB"}},
        {"LF before CR stays in the line", std::string{Lf, Cr, Lf}, {"\n"}},
        {"empty lines", std::string{Cr, Lf, Cr, Cr, Lf}, {"", "", ""}},
        {"byte 26 after CR is not skipped as LF", std::string("A") + Cr + Eof + Lf + "B", {"A"}},
        {"CR exactly at 255", Digits(255) + Cr + Lf + "B", {Digits(255), "B"}},
        {"one byte past 255", Digits(256) + Cr + Lf + "B", {Digits(255), "B"}},
        {"cut line ends at byte 26", Digits(280) + Eof + "B" + Cr + Lf + "C" + Cr, {Digits(255)}},
        {"cut line ends at the data's end", Digits(400), {Digits(255)}},
        {"byte 0 inside a line",
         std::string("a\0b", 3) + Cr + Lf + std::string(1, '\0'),
         {std::string("a\0b", 3), std::string(1, '\0')}},
        {"longer than the buffer", Digits(TextFileBufferSize + 5000) + Cr + Lf + "B" + Cr + Lf, {Digits(255), "B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadImage(c.bytes), c.lines) << c.what;

    // A file whose lines end with LF alone is one line, cut at 255.
    std::string lfOnly;
    // The numbers 0 to 9 give 7 bytes each and 10 to 39 give 8, in all 310, which is enough to
    // pass the cut at 255.
    for (int i = 0; i < 40; ++i) lfOnly += "line " + std::to_string(i) + Lf;
    EXPECT_EQ(ReadImage(lfOnly), Lines{lfOnly.substr(0, 255)});
}

TEST(TextFile, LineEndsAcrossBufferRefills) {
    // One byte short of a buffer, so the CR added next is its last byte and whatever follows must
    // come from a refill.
    const std::string ahead = Digits(TextFileBufferSize - 1);
    using Lines = std::vector<std::string>;
    // CR as the last byte of a buffer: the LF opening the next one still belongs to the line end.
    EXPECT_EQ(ReadImage(ahead + Cr + Lf + "B"), (Lines{Digits(255), "B"}));
    EXPECT_EQ(ReadImage(ahead + Cr + "B"), (Lines{Digits(255), "B"}));
    EXPECT_EQ(ReadImage(ahead + Cr + Eof + "B"), (Lines{Digits(255)}));
    // A short, uncut line whose CR closes the first buffer and whose LF opens the next.
    const std::string full = Digits(200) + Cr + Lf;
    std::string bytes;
    Lines expected;
    // Stops with room for a tail of 0 to 201 digits, which is never cut. With a buffer of 1000
    // bytes, four lines of 202 make 808, the tail is 191 digits and the CR falls on index 999.
    while (bytes.size() + full.size() < TextFileBufferSize) {
        bytes += full;
        expected.push_back(Digits(200));
    }
    const size_t tail = TextFileBufferSize - 1 - bytes.size();
    bytes += Digits(tail) + Cr + Lf + "B";
    expected.push_back(Digits(tail));
    expected.push_back("B");
    // Proves the layout first; otherwise the comparison could pass without a line end across the
    // refill.
    ASSERT_EQ(bytes[TextFileBufferSize - 1], Cr);
    EXPECT_EQ(ReadImage(bytes), expected);
}

TEST_F(TextFileOnDisk, ReadsAFileAsFromMemory) {
    const std::string bytes = MixedImage();
    const std::string path = Write("quorvin.frm", bytes);
    const Reading disk = ReadAllLines(TextSource::Named(path.c_str()));
    EXPECT_EQ(disk.exitCode, -1);
    EXPECT_EQ(disk.lines, ReadImage(bytes));
    // "first", the cut 300 digits, "a\nb", the two cut lines around the buffer's end, two empty
    // lines, the line with byte 0, and "last". What follows byte 26 adds none.
    EXPECT_EQ(disk.lines.size(), 9u);
    EXPECT_EQ(disk.lines.back(), "last");
    EXPECT_TRUE(disk.output.empty());
}

TEST_F(TextFileOnDisk, OpenAndReadFailuresStopWithTheirCode) {
    Write("file", "plain");
    ASSERT_EQ(mkdir((folder + "/folder.frm").c_str(), 0755), 0);
    struct Case {
        std::string name;
        int exitCode;
        std::string number;
    };
    // A missing file and a missing folder both give 2; a regular file used as a folder gives 3.
    const std::vector<Case> cases = {
        {"/quorvin.frm", 2, "002"},
        {"/missing/quorvin.frm", 2, "002"},
        {"/file/quorvin.frm", 3, "003"},
        {"/folder.frm", 5, "005"},  // opening a directory succeeds; reading it fails
    };
    for (const Case& c : cases) {
        const std::string path = folder + c.name;
        const Reading reading = ReadAllLines(TextSource::Named(path.c_str()));
        const std::string& captured = reading.output;
        EXPECT_EQ(reading.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(reading.lines.empty()) << c.name;
        EXPECT_EQ(captured.substr(0, 17), "Runtime error " + c.number) << c.name;
        EXPECT_EQ(captured.size(), 33u) << captured;
        // The size is tested first because with fewer than 3 bytes the subtraction would wrap and
        // substr would throw.
        EXPECT_EQ(captured.substr(captured.size() > 3 ? captured.size() - 3 : 0), ".\r\n") << c.name;
    }
}

TEST_F(TextFileOnDisk, PermissionDeniedStops5) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
    const std::string path = Write("quorvin.frm", "A\r\n");
    // The file can still be removed afterwards, since that depends on the folder's permissions and
    // not on its own.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const Reading reading = ReadAllLines(TextSource::Named(path.c_str()));
    EXPECT_EQ(reading.exitCode, 5);
    EXPECT_EQ(reading.output.substr(0, 17), "Runtime error 005");
}

TEST_F(TextFileOnDisk, NoFreeDescriptorStops4) {
    const std::string path = Write("quorvin.frm", "A\r\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    // Only the soft limit drops, so the loop below fills it quickly and the old value can be set
    // again.
    lowered.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> held;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
    // Kept at once, because later calls may overwrite errno. EMFILE shows that the loop ended for
    // want of descriptors and not for some other reason.
    const int filler = errno;
    const Reading reading = ReadAllLines(TextSource::Named(path.c_str()));
    // The descriptors are given back and the limit restored before the results are checked, since
    // a failed ASSERT returns at once and would leave later tests in this process without them.
    for (const int fd : held) close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_EQ(filler, EMFILE);
    EXPECT_EQ(reading.exitCode, 4);
    EXPECT_EQ(reading.output.substr(0, 17), "Runtime error 004");
}

TEST(TextFile, SystemErrorCodes) {
    struct Case {
        int error;
        uint8_t code;
    };
    // 5 is also the answer for errors without a code of their own here, such as EIO, ELOOP and 0.
    const std::vector<Case> cases = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
        {EPERM, 5},  {EISDIR, 5},  {EIO, 5},    {ELOOP, 5},  {0, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(RunTimeCodeForSystemError(c.error), c.code) << c.error;
}

// Reading ends at the bound however the bytes come: up to it a file reads, one byte more stops
// with code 5 and the reason; a descriptor handed in reads as the file it is and stays open.
TEST_F(TextFileOnDisk, ReadingStopsBeyondTheBound) {
    // Exactly at the bound and without a line end: one line, cut to ShortTextCapacity.
    const std::string atLimit(TextFileReadLimit, 'x');
    EXPECT_EQ(ReadImage(atLimit), std::vector<std::string>{std::string(ShortTextCapacity, 'x')});

    const std::string beyond = std::string(TextFileReadLimit, 'x') + "\r\n";
    for (const bool fromDescriptor : {false, true}) {
        SCOPED_TRACE(fromDescriptor ? "descriptor" : "memory");
        std::string captured;
        // Opened in both passes, as the check and the close at the end of the loop use it either
        // way.
        const int descriptor = open(Write("big.frm", beyond).c_str(), O_RDONLY);
        TextSource source;
        if (fromDescriptor) {
            source.descriptor = descriptor;
        } else {
            source.bytes = beyond;
        }
        auto file = std::make_unique<InputTextFile>();
        try {
            OpenTextFile(*file, source);
            while (!TextFileAtEnd(*file)) ReadTextLine(*file);
            ADD_FAILURE() << "no stop";
        } catch (const RunEnded& ended) {
            EXPECT_EQ(ended.exitCode, ReadLimitStopCode);
            EXPECT_EQ(ended.reason, ReadLimitReason);
            captured = ended.standardOutput.View();
        }
        // Comes after the try block so that it runs with or without a stop, and before the check
        // below, which thus covers abandoning the file too.
        AbandonTextFile(*file);
        EXPECT_EQ(captured, "Runtime error 005 at 0001:0050.\r\n");
        // F_GETFD gives 0 for an open descriptor without the close-on-exec flag, as opened above,
        // and -1 for a closed one.
        EXPECT_EQ(fcntl(descriptor, F_GETFD), 0) << "the caller's descriptor stays open";
        close(descriptor);
    }
}
