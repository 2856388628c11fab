#pragma once
// Writing a file that must never be the template, for every command that writes one. The output
// is resolved (links followed, trailing slashes dropped) to a folder held open and a name in it,
// and compared with the template by device and inode before anything is written. A regular file
// is replaced whole: a new file in the same folder (unnamed with O_TMPFILE until it is complete,
// where the file system allows, else O_CREAT|O_EXCL|O_NOFOLLOW under a name that holds the
// process id, which a later run removes once that process is gone; mode from the umask) is
// written, flushed to the disk, compared once more and renamed into place, so that a failed write
// or a killed process leaves the old file and a link swapped in meanwhile is replaced, never
// followed. A
// named pipe or a device is written directly, and is never the template either. A link in a
// sticky folder that everyone may write is followed only as the kernel would follow it.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOfDescriptor(int descriptor);
// True when `descriptor` is open for writing on the template's own file, as standard output is
// after a shell's ">> quorvin.frm"; a closed standard output taken over by the read-only template is not.
bool WritesToTemplate(int descriptor, const std::optional<FileIdentity>& templateFile);

// What an output must never be: the template held open, or, when it could not be opened, the
// folder entry its name leads to (so that no output takes the place of a template yet to come).
struct ProtectedTemplate {
    std::optional<FileIdentity> file;
    std::string path;         // checked by name when `file` is empty; empty for standard input
    std::string displayName;  // as the refusal names it, already made safe to echo
};

// A file mended in place (--fix): the new file takes the old one's mode, owner and group (as far as
// the process may give them), and is written only while the name still leads to the file read.
struct KeptFile {
    FileIdentity identity;
    mode_t mode;
    uid_t owner;
    gid_t group;
};

enum class OutputStatus : uint8_t { Done, IsTemplate, CannotCreate, WriteFailed, Broken };
struct OutputResult {
    OutputStatus status = OutputStatus::Done;
    std::string message;  // one line without the program name; empty with Done and Broken
};

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Resolves `path` and checks it against the template; creates and writes nothing.
    OutputResult Prepare(const std::string& path, const ProtectedTemplate& guard);
    // After a Done from Prepare: true when the output is a terminal, where no escape sequence or
    // picture may go.
    bool IsTerminal() const { return terminal; }
    // After a Done from Prepare: writes `bytes` whole in place of the file, or into the pipe or device.
    OutputResult Write(std::string_view bytes);
    // Before Write: the file written is a new version of this one (see KeptFile).
    void Keep(const KeptFile& file) { kept = file; }

private:
    OutputResult ResolveFile();
    OutputResult WriteDirectly(std::string_view bytes);
    OutputResult Replace(std::string_view bytes);
    int CreateTemporary(std::string& temporary) const;
    OutputResult PutInPlace(int descriptor, std::string& temporary) const;
    OutputResult RefusedAsTemplate() const;
    OutputResult Failure(OutputStatus status, std::string_view verb, int error) const;

    int folder = -1;
    std::string name;  // the entry in `folder`, never a link; unused for a pipe or device
    std::string shownPath;
    bool special = false;  // a pipe, terminal or device: written in place through its name
    bool unnamed = false;  // special too: a regular file no name leads to, emptied and written
    bool terminal = false;
    ProtectedTemplate guard;
    std::optional<KeptFile> kept;
};

// Prepare and Write in one, for a command whose bytes are ready before it checks the output.
OutputResult WriteOutputFile(const std::string& path, std::string_view bytes, const ProtectedTemplate& guard,
                             const std::optional<KeptFile>& kept = std::nullopt);
