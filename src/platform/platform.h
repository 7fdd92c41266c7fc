// The operating system's services: exactly one source file per platform defines them, and
// the build picks which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

int64_t now_ms();       // wall clock
int64_t cpu_time_ms();  // processor time of this process (user time where the system has it)
// Whether reading a line from standard input would not block. `xboard` tells the Windows
// probe that a front end is on the other side; the POSIX form ignores it.
bool input_pending(int fd, bool xboard);
// Waits until input_pending would answer true or `ms` milliseconds have passed, whichever
// comes first, and answers whether input is pending. Returns the moment a line arrives.
bool wait_for_input(int fd, bool xboard, int ms);
void sleep_ms(int ms);
bool stdin_is_terminal();
void make_streams_unbuffered();
// Asks for large pages behind a big table that is probed at random, before its pages are first
// touched: one page-table entry then covers megabytes instead of four kilobytes. Only advice.
void advise_large_pages(void* p, std::size_t bytes);
// Runs f with standard output and standard error sent nowhere, for a library that writes its
// own complaints there, where a front end would read them as the engine's words. Only where no
// other thread writes.
void with_streams_silenced(const std::function<void()>& f);
