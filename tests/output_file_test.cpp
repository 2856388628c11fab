// Writing an output file beside a template held open: every name, link and folder form of the
// template is refused before anything is written, a regular file is replaced whole, a failed
// write leaves the old file, and a pipe or device is written in place.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "process/output_file.h"
#include "test_support.h"

namespace {
class OutputFileTest : public ::testing::Test {
protected:
    // Builds one template and several other ways to reach it. A relative link target resolves from
    // the link's own folder, so the link in sub uses an absolute path and forms a chain of two
    // links. The hard link shares the file but not the name.
    void SetUp() override {
        std::ofstream(folder / "t.frm", std::ios::binary) << TemplateBytes;
        std::filesystem::create_directory(folder / "sub");
        std::filesystem::create_symlink("t.frm", folder / "link.frm");
        std::filesystem::create_symlink(folder / "link.frm", folder / "sub" / "chain.frm");
        std::filesystem::create_hard_link(folder / "t.frm", folder / "hard.frm");
        std::filesystem::create_symlink("missing.frm", folder / "dangling.frm");
        std::ofstream(folder / "old.txt") << "old";
        // The descriptor stays open for the whole test, so the system cannot give the template's
        // inode to another file while its identity is being compared.
        templateDescriptor = open((folder / "t.frm").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(templateDescriptor, 0);
        guard.file = IdentityOfDescriptor(templateDescriptor);
        guard.path = (folder / "t.frm").string();
        guard.displayName = "'t.frm'";
    }
    // Also runs when the assertion in SetUp fails; the descriptor is then -1 and close merely
    // returns an error.
    void TearDown() override { close(templateDescriptor); }

    static constexpr std::string_view TemplateBytes = "[HEADER_BEGIN]\r\n[USER]\r\n[HEADER_END]\r\n";
    // Must stay declared before folder, which is initialised from it.
    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.Path();
    int templateDescriptor = -1;
    ProtectedTemplate guard;
};
}  // namespace

// The names cover the two ways of recognising the template: other spellings and links lead to the
// same path, while hard.frm can only be matched by the identity of the file.
TEST_F(OutputFileTest, TheTemplateByAnyNameIsRefused) {
    const std::string f = folder.string();
    for (const std::string& name :
         {f + "/t.frm", f + "/t.frm/", f + "/t.frm/.", f + "/./t.frm/", f + "/t.frm//", f + "/sub/../t.frm",
          f + "/link.frm", f + "/link.frm/", f + "/sub/chain.frm", f + "/hard.frm", f + "//t.frm"}) {
        SCOPED_TRACE(name);
        const OutputResult result = WriteOutputFile(name, "screen", guard);
        EXPECT_EQ(result.status, OutputStatus::IsTemplate);
        EXPECT_EQ(result.message, "refusing to write over the template 't.frm'");
    }
    // The refusals must leave no trace: the template keeps its bytes and the link is still a link.
    // The six entries are t.frm, sub, link.frm, hard.frm, dangling.frm and old.txt; chain.frm lies
    // inside sub and is not counted.
    EXPECT_EQ(ReadWholeFile(folder / "t.frm"), TemplateBytes);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.frm"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 6) << "a temporary file was left";
}

TEST_F(OutputFileTest, NoOutputTakesThePlaceOfAMissingTemplate) {
    // With no identity to compare, only the path can protect the template. The dangling link
    // counts as well, because writing through it would create missing.frm.
    ProtectedTemplate missing{std::nullopt, (folder / "missing.frm").string(), "'missing.frm'"};
    const std::string f = folder.string();
    for (const std::string& name :
         {f + "/missing.frm", f + "/sub/../missing.frm", f + "/dangling.frm", f + "/missing.frm/"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteOutputFile(name, "screen", missing).status, OutputStatus::IsTemplate);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.frm"));
    // A missing identity must not refuse everything: an unrelated name in the same folder is still
    // written.
    EXPECT_EQ(WriteOutputFile(f + "/other.txt", "screen", missing).status, OutputStatus::Done);
}

TEST_F(OutputFileTest, FilesAreReplacedWholeAndFailuresLeaveThemAlone) {
    const std::string f = folder.string();
    // The umask belongs to the whole process, so it is put back right after the one write that
    // needs it. A new file asks for 0666, and 0666 without the bits of 027 leaves 0640.
    const mode_t previous = umask(027);
    EXPECT_EQ(WriteOutputFile(f + "/new.txt", "screen", guard).status, OutputStatus::Done);
    umask(previous);
    EXPECT_EQ(ReadWholeFile(folder / "new.txt"), "screen");
    struct stat status {};
    ASSERT_EQ(stat((folder / "new.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "the mode comes from the umask";

    // A link to another file is followed: the file it names is replaced, the link stays.
    std::filesystem::create_symlink("old.txt", folder / "to-old");
    EXPECT_EQ(WriteOutputFile(f + "/to-old", "new", guard).status, OutputStatus::Done);
    EXPECT_EQ(ReadWholeFile(folder / "old.txt"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "to-old"));

    struct FailureCase {
        std::string name;
        OutputStatus status;
        std::string message;
    };
    // The messages carry the system's own error text. /dev/full can be opened but fails on
    // writing, which gives WriteFailed where the other cases give CannotCreate.
    const FailureCase failures[] = {
        {f + "/nowhere/out.txt", OutputStatus::CannotCreate,
         "cannot create '" + f + "/nowhere/out.txt': No such file or directory"},
        {f + "/sub", OutputStatus::CannotCreate, "cannot create '" + f + "/sub': Is a directory"},
        {f + "/old.txt/", OutputStatus::CannotCreate, "cannot create '" + f + "/old.txt/': Not a directory"},
        {f + "/new-folder/", OutputStatus::CannotCreate,
         "cannot create '" + f + "/new-folder/': No such file or directory"},
        {"/dev/full", OutputStatus::WriteFailed, "cannot write '/dev/full': No space left on device"},
    };
    for (const FailureCase& c : failures) {
        SCOPED_TRACE(c.name);
        const OutputResult result = WriteOutputFile(c.name, "bytes", guard);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
    }
    // The case "old.txt/" named this file with a slash behind it, so its content shows that the
    // failed call did not touch it.
    EXPECT_EQ(ReadWholeFile(folder / "old.txt"), "new");
}

TEST_F(OutputFileTest, PipesAreWrittenInPlace) {
    const std::filesystem::path fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reading end is opened first and without blocking: a blocking open would wait for a
    // writer, and a writer without a reader would wait or fail in its turn.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(WriteOutputFile(fifo.string(), "through", guard).status, OutputStatus::Done);
    // The zero fill ends the seven bytes read below, which lets them be compared as a C string.
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 7);
    EXPECT_EQ(std::string(got), "through");
    close(reader);
    // Replacing by rename would have left a regular file under this name.
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);

    // A pipe reached through the kernel's own link, as /dev/stdout is.
    int ends[2];
    // The entry under /proc/self/fd looks like a symbolic link, but its target text is no usable
    // path for a pipe, so the output has to be opened through the link itself.
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(WriteOutputFile("/proc/self/fd/" + std::to_string(ends[1]), "linked", guard).status, OutputStatus::Done);
    EXPECT_EQ(read(ends[0], got, sizeof got), 6);
    close(ends[0]);
    close(ends[1]);

    // A pipe as the template is still never the output.
    const int pipeTemplate = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ProtectedTemplate pipeGuard{IdentityOfDescriptor(pipeTemplate), fifo.string(), "'pipe'"};
    EXPECT_EQ(WriteOutputFile(fifo.string(), "x", pipeGuard).status, OutputStatus::IsTemplate);
    close(pipeTemplate);
}

// The output's place changes between the check and the write, as during a slow run.
TEST_F(OutputFileTest, AChangeDuringTheRunCannotRedirectTheWrite) {
    // Both blocks call Prepare, change the folder, then call Write. Each OutputFile ends with its
    // block, so the count of entries at the end is taken after both are destroyed.
    const std::filesystem::path out = folder / "out.txt";
    std::ofstream(out) << "before";
    {
        // Replaced by a link to the template: the rename replaces the link, the template stays.
        OutputFile file;
        ASSERT_EQ(file.Prepare(out.string(), guard).status, OutputStatus::Done);
        std::filesystem::remove(out);
        std::filesystem::create_symlink("t.frm", out);
        // A rename acts on the name and does not follow a link found there, so the bytes land in
        // out.txt and t.frm is not reached.
        EXPECT_EQ(file.Write("screen").status, OutputStatus::Done);
        EXPECT_FALSE(std::filesystem::is_symlink(out));
        EXPECT_EQ(ReadWholeFile(out), "screen");
    }
    {
        // Replaced by the template itself (a hard link): compared once more and refused.
        OutputFile file;
        ASSERT_EQ(file.Prepare(out.string(), guard).status, OutputStatus::Done);
        std::filesystem::remove(out);
        std::filesystem::create_hard_link(folder / "t.frm", out);
        // Prepare accepted this name while it was another file; the refusal comes from a second
        // comparison inside Write.
        EXPECT_EQ(file.Write("screen").status, OutputStatus::IsTemplate);
    }
    EXPECT_EQ(ReadWholeFile(folder / "t.frm"), TemplateBytes);
    // The six entries from SetUp and out.txt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 7) << "a temporary file was left";
}
