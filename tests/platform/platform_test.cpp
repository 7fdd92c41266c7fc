// The POSIX services: the two clocks, the input probe, the terminal test and unbuffered
// standard streams (checked in child processes, whose streams can be set up freely).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace {

TEST(Clock, NowIsWallClockMilliseconds) {
    int64_t system_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_LT(std::llabs(now_ms() - system_ms), 1000);

    int64_t t0 = now_ms();
    sleep_ms(120);
    // Both readings are truncated to the millisecond.
    EXPECT_GE(now_ms() - t0, 119);
}

TEST(Clock, ProcessorTimeCountsWorkNotWaiting) {
    int64_t c0 = cpu_time_ms();
    sleep_ms(300);
    EXPECT_LT(cpu_time_ms() - c0, 100);

    c0 = cpu_time_ms();
    int64_t give_up = now_ms() + 20000;
    volatile uint64_t work = 0;
    while (cpu_time_ms() - c0 < 50 && now_ms() < give_up)
        for (int i = 0; i < 100000; i++) work = work + i;
    EXPECT_GE(cpu_time_ms() - c0, 50);
}

TEST(InputPending, SeesWaitingBytesWithoutTakingThem) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_FALSE(input_pending(fds[0], false));
    ASSERT_EQ(write(fds[1], "ping 1\n", 7), 7);
    EXPECT_TRUE(input_pending(fds[0], false));
    EXPECT_TRUE(input_pending(fds[0], true));
    char buffer[16];
    ASSERT_EQ(read(fds[0], buffer, sizeof buffer), 7);
    EXPECT_FALSE(input_pending(fds[0], false));
    // At the end of input the reader must go on and see it.
    close(fds[1]);
    EXPECT_TRUE(input_pending(fds[0], false));
    close(fds[0]);
}

TEST(InputPending, AFailedProbeCountsAsInput) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    close(fds[1]);
    EXPECT_TRUE(input_pending(fds[0], false));
}

// The idle loop's wait: it ends when its time is up without input, at once when input is
// already there, and as soon as a line arrives during the wait, not at the end of it.
TEST(WaitForInput, EndsWhenALineArrivesOrTheTimeIsUp) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int64_t t0 = now_ms();
    EXPECT_FALSE(wait_for_input(fds[0], false, 50));
    EXPECT_GE(now_ms() - t0, 49);
    EXPECT_FALSE(wait_for_input(fds[0], false, 0));
    EXPECT_FALSE(wait_for_input(fds[0], false, -5));

    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        usleep(100000);
        _exit(write(fds[1], "isready\n", 8) == 8 ? 0 : 1);
    }
    t0 = now_ms();
    EXPECT_TRUE(wait_for_input(fds[0], false, 60000));
    EXPECT_LT(now_ms() - t0, 30000) << "the wait ran to its end";
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(wait_for_input(fds[0], true, 60000));
    char buffer[16];
    ASSERT_EQ(read(fds[0], buffer, sizeof buffer), 8);
    EXPECT_FALSE(wait_for_input(fds[0], false, 10));

    close(fds[1]);
    EXPECT_TRUE(wait_for_input(fds[0], false, 60000)) << "the end of input must send the reader on";
    close(fds[0]);
}

// Runs `body` in a child whose standard input is `in` and standard output a pipe; returns
// the child's exit status and what it wrote.
std::pair<int, std::string> in_child(int in, const std::function<int()>& body) {
    int out[2];
    if (pipe(out) != 0) return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out[1], 1);
        close(out[0]);
        _exit(body());  // _exit: nothing left in a buffer is written for the child
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(Terminal, StandardInputIsATerminalOnlyWhenItIsOne) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(in_child(fds[0], [] { return stdin_is_terminal() ? 1 : 0; }).first, 0);
    close(fds[0]);
    close(fds[1]);

    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(in_child(slave, [] { return stdin_is_terminal() ? 1 : 0; }).first, 1);
    close(slave);
    close(master);
}

TEST(Streams, UnbufferedOutputReachesThePipeAtOnce) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto [status, text] = in_child(fds[0], [] {
        make_streams_unbuffered();
        std::fputs("move e2e4\n", stdout);
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "move e2e4\n");
    close(fds[0]);
    close(fds[1]);
}

TEST(Streams, ReadingALineLeavesTheNextOneVisibleToTheProbe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "new\nusermove e2e4\n", 18), 18);
    auto [status, text] = in_child(fds[0], [] {
        make_streams_unbuffered();
        char line[64];
        if (!std::fgets(line, sizeof line, stdin) || std::string(line) != "new\n") return 2;
        return input_pending(0, false) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
