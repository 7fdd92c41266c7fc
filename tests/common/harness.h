// Runs the real garnock program with scripted standard input and collects what it writes,
// standard output and standard error apart. Two shapes: a whole script at once (run_garnock),
// and a live conversation for tests that depend on when a line arrives (Live_Garnock).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace harness {

struct Result {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when the program died by a signal or was killed
    bool timed_out = false;
};

class Live_Garnock {
  public:
    // With `terminal`, standard input is a pseudo-terminal (echo off, lines delivered whole),
    // so the program sees a person at a terminal; standard output and error stay pipes.
    // `args` are the command-line arguments after the program's name (none, as front ends start it).
    explicit Live_Garnock(bool terminal = false, const std::string& cwd = "", const std::vector<std::string>& args = {})
        : terminal_(terminal) {
        std::vector<char*> argv{const_cast<char*>(GARNOCK_BIN)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
        int slave = -1;
        if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
        if (terminal) {
            if (openpty(&input_, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
            termios t;
            tcgetattr(slave, &t);
            t.c_lflag &= ~(ECHO | ECHONL);
            tcsetattr(slave, TCSANOW, &t);
        } else if (pipe(in_pipe) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
            dup2(terminal ? slave : in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            dup2(err_pipe[1], 2);
            for (int fd = 3; fd < 256; fd++) close(fd);
            execv(GARNOCK_BIN, argv.data());
            _exit(127);
        }
        if (terminal) {
            close(slave);
        } else {
            close(in_pipe[0]);
            input_ = in_pipe[1];
        }
        close(out_pipe[1]);
        close(err_pipe[1]);
        out_ = out_pipe[0];
        err_ = err_pipe[0];
        signal(SIGPIPE, SIG_IGN);
    }

    ~Live_Garnock() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {input_, out_, err_})
            if (fd >= 0) close(fd);
    }

    Live_Garnock(const Live_Garnock&) = delete;
    Live_Garnock& operator=(const Live_Garnock&) = delete;

    void send(const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            // Keep draining the program's output so that it never blocks on a full pipe.
            pollfd fds[3] = {{input_, POLLOUT, 0}, {out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (poll(fds, 3, 1000) < 0) continue;
            if (fds[0].revents & (POLLERR | POLLHUP)) return;
            if (fds[0].revents & POLLOUT) {
                ssize_t n = write(input_, text.data() + done, text.size() - done);
                if (n <= 0) return;
                done += size_t(n);
            }
            drain(fds[1], out_, out);
            drain(fds[2], err_, err);
        }
    }

    void close_input() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // Collects output until standard output holds `marker` after position `from`, or the time
    // is up. Answers whether the marker arrived.
    bool wait_for(const std::string& marker, int timeout_ms, size_t from = 0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (out.find(marker, from) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !pump(int(left.count()))) return out.find(marker, from) != std::string::npos;
        }
        return true;
    }

    // Closes the input, waits for the program to end (killing it after the time-out) and
    // returns everything it wrote.
    // A terminal stays open until the program has ended by itself (QUIT or its end-of-file
    // character): closing it early would take the terminal away before the program looks.
    Result finish(int timeout_ms = 60000) {
        if (!terminal_) close_input();
        Result r;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (out_ >= 0 || err_ >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                r.timed_out = true;
                kill(pid_, SIGKILL);
                break;
            }
            pump(int(left.count()));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        close_input();
        pid_ = -1;
        r.status = WIFEXITED(status) && !r.timed_out ? WEXITSTATUS(status) : -1;
        r.out = out;
        r.err = err;
        return r;
    }

    // Stops the program by a signal, for the commands that never return.
    Result kill_now() {
        kill(pid_, SIGKILL);
        return finish(10000);
    }

    std::string out, err;

  private:
    bool terminal_;
    int input_ = -1, out_ = -1, err_ = -1;
    pid_t pid_ = -1;

    // One wait for output; false when both streams have ended.
    bool pump(int timeout_ms) {
        if (out_ < 0 && err_ < 0) return false;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, timeout_ms) <= 0) return true;
        drain(fds[0], out_, out);
        drain(fds[1], err_, err);
        return true;
    }

    static void drain(const pollfd& p, int& fd, std::string& into) {
        if (fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
        char buffer[65536];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, size_t(n));
        } else {
            close(fd);
            fd = -1;
        }
    }
};

// The whole script on standard input (through a pipe), then the end of input.
inline Result run_garnock(const std::string& input, int timeout_ms = 60000, const std::string& cwd = "",
                          const std::vector<std::string>& args = {}) {
    Live_Garnock g(false, cwd, args);
    g.send(input);
    return g.finish(timeout_ms);
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace harness
