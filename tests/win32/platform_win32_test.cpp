// The Windows platform services, run under Windows or Wine: the input probe against a real
// pipe bound to standard input, and the clocks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

void write_all(HANDLE h, const char* text) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr));
    ASSERT_EQ(written, std::strlen(text));
}

std::string read_line() {
    char buffer[64];
    if (!std::fgets(buffer, sizeof buffer, stdin)) return "<end>";
    return buffer;
}

}  // namespace

// The probe remembers the first standard input handle it sees with a front end connected, so the
// whole life of that pipe is one test.
TEST(Win32Probe, FollowsAPipeBoundToStandardInput) {
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(reader), _O_RDONLY | _O_TEXT);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(_dup2(fd, 0), 0);
    _close(fd);
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(0))));
    clearerr(stdin);
    make_streams_unbuffered();

    write_all(writer, "one\ntwo\n");
    // Before the front end has announced itself only console key presses count.
    EXPECT_FALSE(input_pending(0, false));

    EXPECT_TRUE(input_pending(0, true));
    EXPECT_TRUE(input_pending(0, true)) << "probing must not consume the waiting bytes";
    EXPECT_EQ(read_line(), "one\n");
    EXPECT_TRUE(input_pending(0, true)) << "the second line vanished into a stdio buffer";
    EXPECT_EQ(read_line(), "two\n");
    EXPECT_FALSE(input_pending(0, true));

    CloseHandle(writer);
    EXPECT_TRUE(input_pending(0, true)) << "a closed pipe must send the reader on to see the end";
    EXPECT_EQ(read_line(), "<end>");
}

TEST(Win32Clock, BothClocksRunThroughASleep) {
    const int64_t wall0 = now_ms();
    const int64_t cpu0 = cpu_time_ms();
    sleep_ms(200);
    const int64_t wall = now_ms() - wall0;
    const int64_t cpu = cpu_time_ms() - cpu0;
    EXPECT_GE(wall, 190);
    EXPECT_LT(wall, 20000);
    // Perft is timed with this clock on Windows, which counts wall time.
    EXPECT_GE(cpu, 190);
    EXPECT_LT(cpu, 20000);
}
