// The POSIX forms of the operating-system services.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

int64_t now_ms() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// User time only: perft is timed by the work it does, not by what the system did for it.
int64_t cpu_time_ms() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return int64_t(ru.ru_utime.tv_sec) * 1000 + ru.ru_utime.tv_usec / 1000;
}

bool input_pending(int fd, bool /*xboard*/) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval zero = {0, 0};
    // A failed select counts as input: the caller then reads and learns what is wrong.
    return select(fd + 1, &readable, nullptr, nullptr, &zero) != 0;
}

bool wait_for_input(int fd, bool /*xboard*/, int ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    if (ms < 0) ms = 0;
    timeval limit = {ms / 1000, (ms % 1000) * 1000};
    // As in the probe, a failed wait counts as input.
    return select(fd + 1, &readable, nullptr, nullptr, &limit) != 0;
}

void sleep_ms(int ms) {
    if (ms > 0) usleep(useconds_t(ms) * 1000);
}

bool stdin_is_terminal() { return isatty(fileno(stdin)) != 0; }

void make_streams_unbuffered() {
    // Input stays unbuffered too, so that select sees every byte the reader has not taken.
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    // A reader of the replies that goes away (a front end that died) must make the writes
    // fail, not end the program: it ends as usual when its input ends.
    signal(SIGPIPE, SIG_IGN);
}

void advise_large_pages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // madvise wants whole pages: the part of the table that starts and ends on a page.
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
    std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) / page * page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void with_streams_silenced(const std::function<void()>& f) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(1), err = dup(2), null = open("/dev/null", O_WRONLY);
    if (out >= 0 && err >= 0 && null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
    }
    f();
    std::fflush(stdout);
    std::fflush(stderr);
    if (out >= 0 && err >= 0 && null >= 0) {
        dup2(out, 1);
        dup2(err, 2);
    }
    for (int fd : {out, err, null})
        if (fd >= 0) close(fd);
}
