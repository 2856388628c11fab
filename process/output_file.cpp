#include "process/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "process/process_io.h"
#include "text/break_key.h"

namespace {
constexpr int MaxLinkHops = 40;  // as the kernel allows when it resolves a path
constexpr int TemporaryNameTries = 100;
constexpr size_t TemporaryStemLength = 200;  // leaves room for the suffix within NAME_MAX
constexpr int TemporarySuffixLength = 8;
constexpr char TemporaryEnd[] = ".tmp";

// Appended piece by piece: gcc 12 warns falsely (-Wrestrict) on "." + name + ".".
std::string TemporaryStem(const std::string& name) {
    std::string stem(1, '.');
    stem.append(name, 0, TemporaryStemLength);
    stem += '.';
    return stem;
}

struct ResolvedEntry {
    int folder = -1;
    std::string name;
    bool folderForm = false;  // the path ended in "/" or "/.": it names a folder
    int error = 0;
};

// The kernel's rule for links in a sticky folder that everyone may write (as /tmp): one is
// followed only when it belongs to the one who follows it or to the folder's owner, so that no
// other user can plant one there that leads the output onto a file of ours.
bool MayFollowLink(int folder, const std::string& name) {
    struct stat folderStatus {};
    struct stat linkStatus {};
    if (fstat(folder, &folderStatus) != 0 || fstatat(folder, name.c_str(), &linkStatus, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const bool sharedSticky = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    return !sharedSticky || linkStatus.st_uid == geteuid() || linkStatus.st_uid == folderStatus.st_uid;
}

// `path` as a folder held open and the last entry of it, every link of the last entry followed.
ResolvedEntry ResolveEntry(std::string path) {
    ResolvedEntry entry;
    int base = AT_FDCWD;
    for (int hop = 0;; ++hop) {
        while (path.size() > 1 && (path.ends_with('/') || path.ends_with("/."))) {
            path.erase(path.size() - (path.ends_with('/') ? 1 : 2));
            if (hop == 0) entry.folderForm = true;
        }
        const size_t slash = path.rfind('/');
        const std::string folderPart = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
        const int folder = openat(base, folderPart.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int openError = errno;
        if (base != AT_FDCWD) close(base);
        if (folder < 0) {
            entry.error = openError;
            return entry;
        }
        if (entry.name.empty() || entry.name == "." || entry.name == "..") {
            close(folder);
            entry.error = EISDIR;
            return entry;
        }
        char target[PATH_MAX];
        const ssize_t length = readlinkat(folder, entry.name.c_str(), target, sizeof target - 1);
        if (length < 0) {
            entry.folder = folder;
            return entry;
        }
        if (hop == MaxLinkHops || !MayFollowLink(folder, entry.name)) {
            close(folder);
            entry.error = hop == MaxLinkHops ? ELOOP : EACCES;
            return entry;
        }
        path.assign(target, static_cast<size_t>(length));
        base = folder;
    }
}

std::optional<FileIdentity> IdentityOfEntry(int folder, const std::string& name) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

// True when folder/name is where the template is, or would be when it does not exist yet.
bool IsTemplateEntry(int folder, const std::string& name, const ProtectedTemplate& guard) {
    if (guard.file) return IdentityOfEntry(folder, name) == guard.file;
    if (guard.path.empty()) return false;
    ResolvedEntry templateEntry = ResolveEntry(guard.path);
    if (templateEntry.folder < 0) return false;
    const bool same =
        templateEntry.name == name && IdentityOfDescriptor(templateEntry.folder) == IdentityOfDescriptor(folder);
    close(templateEntry.folder);
    return same;
}

bool IsTerminalDevice(const std::string& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool terminal = isatty(descriptor) != 0;
    close(descriptor);
    return terminal;
}

// ".NAME.PID.RANDOM.tmp": a name a later run tells as a leftover once that process is gone.
std::string TemporaryName(const std::string& name, unsigned attempt) {
    constexpr char Digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^ attempt;
    std::string suffix;
    for (int i = 0; i < TemporarySuffixLength; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;  // wraps, as intended
        suffix += Digits[(seed >> 33) % (sizeof Digits - 1)];
    }
    std::string temporary = TemporaryStem(name);
    temporary += std::to_string(getpid());
    temporary += '.';
    temporary += suffix;
    temporary += TemporaryEnd;
    return temporary;
}

// The process id in a name TemporaryName gave for `name`; 0 when it is no such name.
pid_t LeftoverProcess(std::string_view entry, const std::string& name) {
    const std::string stem = TemporaryStem(name);
    if (!entry.starts_with(stem) || !entry.ends_with(TemporaryEnd)) return 0;
    entry = entry.substr(stem.size(), entry.size() - stem.size() - (sizeof TemporaryEnd - 1));
    const size_t dot = entry.find('.');
    if (dot == 0 || dot == std::string_view::npos || entry.size() - dot - 1 != TemporarySuffixLength) return 0;
    pid_t process = 0;
    for (const char digit : entry.substr(0, dot)) {
        if (digit < '0' || digit > '9' || process > 99999999) return 0;
        process = process * 10 + (digit - '0');
    }
    return process;
}

// The temporary files an earlier run killed between naming and renaming its file left for `name`:
// regular files of this user whose process is gone.
void RemoveLeftovers(int folder, const std::string& name) {
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed < 0 ? nullptr : fdopendir(listed);
    if (entries == nullptr) {
        if (listed >= 0) close(listed);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const pid_t process = LeftoverProcess(entry->d_name, name);
        if (process <= 0 || process == getpid() || kill(process, 0) == 0 || errno != ESRCH) continue;
        struct stat status {};
        if (fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == geteuid())
            unlinkat(folder, entry->d_name, 0);
    }
    closedir(entries);
}

// The old file's owner and group where the process may give them, then its mode (a change of
// owner clears the set-user-id bit).
void KeepOwnerAndMode(int descriptor, const KeptFile& kept) {
    if (fchown(descriptor, kept.owner, kept.group) != 0) (void)!fchown(descriptor, static_cast<uid_t>(-1), kept.group);
    (void)!fchmod(descriptor, kept.mode & 07777);
}
}  // namespace

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

bool WritesToTemplate(int descriptor, const std::optional<FileIdentity>& templateFile) {
    const int flags = fcntl(descriptor, F_GETFL);
    struct stat status {};
    if (!templateFile || flags < 0 || (flags & O_ACCMODE) == O_RDONLY || fstat(descriptor, &status) != 0) return false;
    return S_ISREG(status.st_mode) && FileIdentity{status.st_dev, status.st_ino} == *templateFile;
}

OutputFile::~OutputFile() {
    if (folder >= 0) close(folder);
}

OutputResult OutputFile::RefusedAsTemplate() const {
    return {OutputStatus::IsTemplate, "refusing to write over the template " + guard.displayName};
}

OutputResult OutputFile::Failure(OutputStatus status, std::string_view verb, int error) const {
    return {status, std::string(verb) + " " + QuotedArgument(shownPath) + ": " + std::strerror(error)};
}

OutputResult OutputFile::Prepare(const std::string& path, const ProtectedTemplate& protectedTemplate) {
    guard = protectedTemplate;
    shownPath = path;
    // A pipe, a terminal or a device, also through the kernel's own links such as /dev/stdout
    // (whose targets name no file): opened by its name as the kernel resolves it.
    struct stat followed {};
    const bool found = !path.ends_with('/') && stat(path.c_str(), &followed) == 0;
    if (found && !S_ISREG(followed.st_mode) && !S_ISDIR(followed.st_mode)) {
        if (FileIdentity{followed.st_dev, followed.st_ino} == guard.file) return RefusedAsTemplate();
        special = true;
        terminal = S_ISCHR(followed.st_mode) && IsTerminalDevice(path);
        return {};
    }
    OutputResult resolved = ResolveFile();
    // A descriptor's link (/dev/fd/N) to a file that no name leads to (deleted, or in memory): the
    // link's text is no path, so the file is written through the descriptor's link itself.
    if (resolved.status == OutputStatus::Done && found && S_ISREG(followed.st_mode) &&
        IdentityOfEntry(folder, name) != FileIdentity{followed.st_dev, followed.st_ino}) {
        if (FileIdentity{followed.st_dev, followed.st_ino} == guard.file) return RefusedAsTemplate();
        special = true;
        unnamed = true;
    }
    return resolved;
}

OutputResult OutputFile::ResolveFile() {
    special = false;
    unnamed = false;
    terminal = false;
    if (folder >= 0) close(std::exchange(folder, -1));
    ResolvedEntry entry = ResolveEntry(shownPath);
    if (entry.folder < 0) return Failure(OutputStatus::CannotCreate, "cannot create", entry.error);
    folder = entry.folder;
    name = entry.name;
    if (IsTemplateEntry(folder, name, guard)) return RefusedAsTemplate();
    struct stat status {};
    const bool exists = fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(status.st_mode)) return Failure(OutputStatus::CannotCreate, "cannot create", EISDIR);
    if (entry.folderForm) return Failure(OutputStatus::CannotCreate, "cannot create", exists ? ENOTDIR : ENOENT);
    // Refused before anything is written, not when the finished file is renamed.
    const long longestName = fpathconf(folder, _PC_NAME_MAX);
    if (longestName > 0 && name.size() > static_cast<size_t>(longestName))
        return Failure(OutputStatus::CannotCreate, "cannot create", ENAMETOOLONG);
    return {};
}

OutputResult OutputFile::Write(std::string_view bytes) { return special ? WriteDirectly(bytes) : Replace(bytes); }

OutputResult OutputFile::WriteDirectly(std::string_view bytes) {
    int descriptor;
    do {
        if (BreakPending()) return {OutputStatus::Broken, {}};
        // Waits for a reader when it is a named pipe; the break key ends the wait.
        descriptor = open(shownPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return Failure(OutputStatus::CannotCreate, "cannot create", errno);
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || FileIdentity{status.st_dev, status.st_ino} == guard.file) {
        close(descriptor);
        return RefusedAsTemplate();
    }
    if (S_ISREG(status.st_mode) && unnamed && ftruncate(descriptor, 0) != 0) {
        const int error = errno;
        close(descriptor);
        return Failure(OutputStatus::WriteFailed, "cannot write", error);
    }
    if (S_ISREG(status.st_mode) && !unnamed) {  // a file took the device's place meanwhile: replace it as a file
        close(descriptor);
        OutputResult resolved = ResolveFile();
        return resolved.status == OutputStatus::Done ? Replace(bytes) : resolved;
    }
    int error = 0;
    const WriteOutcome outcome = WriteAllBytes(descriptor, bytes, error);
    const bool closed = close(descriptor) == 0;
    if (outcome == WriteOutcome::Broken) return {OutputStatus::Broken, {}};
    if (outcome == WriteOutcome::Failed) return Failure(OutputStatus::WriteFailed, "cannot write", error);
    if (!closed && errno != EINTR) return Failure(OutputStatus::WriteFailed, "cannot write", errno);
    return {};
}

// A new file in the folder, unnamed where the file system allows; `temporary` is its name, if any.
int OutputFile::CreateTemporary(std::string& temporary) const {
    temporary.clear();
#ifdef O_TMPFILE
    const int unnamedFile = openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (unnamedFile >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamedFile;
#endif
    int descriptor = -1;
    for (unsigned attempt = 0; descriptor < 0 && attempt < TemporaryNameTries; ++attempt) {
        temporary = TemporaryName(name, attempt);
        descriptor = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (descriptor < 0) temporary.clear();
    return descriptor;
}

// The complete file under its name: compared once more, named if it is unnamed, renamed into place.
OutputResult OutputFile::PutInPlace(int descriptor, std::string& temporary) const {
    if (IsTemplateEntry(folder, name, guard)) return RefusedAsTemplate();  // moved to the output's name meanwhile
    if (kept && IdentityOfEntry(folder, name) != kept->identity)
        return {OutputStatus::WriteFailed, QuotedArgument(shownPath) + " was replaced meanwhile: left as it is"};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    for (unsigned attempt = 0; temporary.empty() && attempt < TemporaryNameTries; ++attempt) {
        const std::string named = TemporaryName(name, attempt);
        if (linkat(AT_FDCWD, link.c_str(), folder, named.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            linkat(descriptor, "", folder, named.c_str(), AT_EMPTY_PATH) == 0)
            temporary = named;
        else if (errno != EEXIST) return Failure(OutputStatus::WriteFailed, "cannot write", errno);
    }
    if (temporary.empty()) return Failure(OutputStatus::WriteFailed, "cannot write", EEXIST);
    if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        return Failure(OutputStatus::WriteFailed, "cannot write", errno);
    temporary.clear();
    fsync(folder);  // the new name on the disk too; a file system that cannot is no failure
    return {};
}

OutputResult OutputFile::Replace(std::string_view bytes) {
    RemoveLeftovers(folder, name);
    std::string temporary;
    const int descriptor = CreateTemporary(temporary);
    if (descriptor < 0) return Failure(OutputStatus::CannotCreate, "cannot create", errno);
    if (kept) KeepOwnerAndMode(descriptor, *kept);
    int error = 0;
    WriteOutcome outcome = WriteAllBytes(descriptor, bytes, error);
    if (outcome == WriteOutcome::Written && fsync(descriptor) != 0) {
        outcome = WriteOutcome::Failed;
        error = errno;
    }
    if (outcome == WriteOutcome::Written && BreakPending()) outcome = WriteOutcome::Broken;
    OutputResult result;
    if (outcome == WriteOutcome::Broken) result = {OutputStatus::Broken, {}};
    else if (outcome == WriteOutcome::Failed) result = Failure(OutputStatus::WriteFailed, "cannot write", error);
    else result = PutInPlace(descriptor, temporary);
    close(descriptor);  // after fsync: nothing is left to fail
    if (!temporary.empty()) unlinkat(folder, temporary.c_str(), 0);
    return result;
}

OutputResult WriteOutputFile(const std::string& path, std::string_view bytes, const ProtectedTemplate& guard,
                             const std::optional<KeptFile>& kept) {
    OutputFile file;
    if (kept) file.Keep(*kept);
    OutputResult prepared = file.Prepare(path, guard);
    return prepared.status == OutputStatus::Done ? file.Write(bytes) : prepared;
}
