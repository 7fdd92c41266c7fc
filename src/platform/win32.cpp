// The Windows console forms of the operating-system services.
#include "platform/platform.h"

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <cstdio>

namespace {

int64_t counter_ms() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const int64_t ticks = c.QuadPart;
    // Equal to ticks * 1000 / frequency, split so that the product cannot overflow on a machine
    // that has been up for a long time with a fast counter.
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

// The probe's state, decided once when a front end is first known to be connected.
bool probe_ready = false;
HANDLE stdin_handle = nullptr;
bool stdin_is_pipe = false;

void set_up_probe() {
    stdin_handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    stdin_is_pipe = !GetConsoleMode(stdin_handle, &mode);
    if (!stdin_is_pipe) {
        // Window and mouse events would otherwise count as waiting input.
        SetConsoleMode(stdin_handle, mode & ~(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        FlushConsoleInputBuffer(stdin_handle);
    }
    probe_ready = true;
}

}  // namespace

int64_t now_ms() { return counter_ms(); }

// Windows offers no cheap user-time reading at this resolution; wall time serves for timing perft.
int64_t cpu_time_ms() { return counter_ms(); }

bool input_pending(int /*fd*/, bool xboard) {
    // Before a front end announces itself, only key presses at the console count; lines piped
    // in behind the first are deliberately not noticed.
    if (!xboard) return _kbhit() != 0;
    if (!probe_ready) set_up_probe();
    if (!stdin_is_pipe) {
        DWORD events = 0;
        if (!GetNumberOfConsoleInputEvents(stdin_handle, &events))
            return true;  // let the reader find out what is wrong
        return events > 1;
    }
    DWORD available = 0;
    // A failed peek usually means the front end closed the pipe: report input so that the
    // caller reads and sees the end of it.
    if (!PeekNamedPipe(stdin_handle, nullptr, 0, nullptr, &available, nullptr)) return true;
    return available > 0;
}

// The console and the pipe need different probes and no one wait serves both, so the probe
// is asked again after each millisecond's sleep.
bool wait_for_input(int fd, bool xboard, int ms) {
    const int64_t end = now_ms() + ms;
    for (;;) {
        if (input_pending(fd, xboard)) return true;
        if (now_ms() >= end) return false;
        Sleep(1);
    }
}

void sleep_ms(int ms) {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

bool stdin_is_terminal() { return true; }

void make_streams_unbuffered() {
    // A byte held in a stdio buffer would be invisible to the pipe probe.
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
}

// Large pages need a privilege that an ordinary account lacks; the tables use ordinary pages.
void advise_large_pages(void*, std::size_t) {}

void with_streams_silenced(const std::function<void()>& f) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = _dup(1), err = _dup(2), null = _open("NUL", _O_WRONLY);
    if (out >= 0 && err >= 0 && null >= 0) {
        _dup2(null, 1);
        _dup2(null, 2);
    }
    f();
    std::fflush(stdout);
    std::fflush(stderr);
    if (out >= 0 && err >= 0 && null >= 0) {
        _dup2(out, 1);
        _dup2(err, 2);
    }
    for (int fd : {out, err, null})
        if (fd >= 0) _close(fd);
}
