#include "text/break_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text/break_key.h"

#if defined(__EMSCRIPTEN__)
// The browser studio's build: no signal reaches the page, and nothing it reads waits.
bool WaitUnlessBroken(int, short) { return !BreakPending(); }
#else
bool WaitUnlessBroken(int descriptor, short events) {
    sigset_t every;
    sigset_t previous;
    sigfillset(&every);
    pthread_sigmask(SIG_BLOCK, &every, &previous);
    bool broken = false;
    for (;;) {
        broken = BreakPending();
        if (broken) break;
        pollfd wanted{descriptor, events, 0};
        // The handler of a signal pending since the flag was looked at runs here, and ppoll
        // returns with EINTR.
        if (ppoll(&wanted, 1, nullptr, &previous) >= 0 || errno != EINTR) break;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return !broken;
}
#endif

OpenOutcome OpenForReading(const char* path, int& descriptor) {
    descriptor = -1;
    if (BreakPending()) return OpenOutcome::Broken;
    int opened;
    do {
        opened = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) return OpenOutcome::Failed;
    struct stat status {};
    if (fstat(opened, &status) == 0 && S_ISFIFO(status.st_mode) && !WaitUnlessBroken(opened, POLLIN)) {
        close(opened);
        return OpenOutcome::Broken;
    }
    // Read as a file is read from here on: a pipe's read waits for its writer's bytes.
    const int flags = fcntl(opened, F_GETFL);
    if (flags >= 0) fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    descriptor = opened;
    return OpenOutcome::Opened;
}
