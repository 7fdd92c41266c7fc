// An engine for a suite, and a session stand-in that can switch pondering, the listener and the
// check interval, or stop a search.
#pragma once

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/engine_access.h"
#include "common/positions.h"
#include "search/search.h"

// Output written to it goes nowhere.
struct Null_Buffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// What the searches write to standard output goes nowhere while it lives.
struct Quiet {
    Null_Buffer sink;
    std::streambuf* saved = std::cout.rdbuf(&sink);
    ~Quiet() { std::cout.rdbuf(saved); }
};

inline std::unique_ptr<Search_Engine> make_engine() {
    ensure_tables();
    return std::make_unique<Search_Engine>();
}

struct Test_Link : Session_Link {
    bool ponder_on = false;
    Thinking_Output thinking;  // the console form unless told otherwise
    Search_Listener* output = &thinking;
    uint64_t interval = CHECK_INTERVAL;
    int stop_after_checks = -1;  // interrupt on this many-th call; -1: only the deadline
    int checks = 0;

    bool ponder() const override { return ponder_on; }
    Search_Listener& listener() override { return *output; }
    uint64_t check_interval() const override { return interval; }
    void check_interrupt(Search_Engine& engine) override {
        checks++;
        if (stop_after_checks >= 0 && checks >= stop_after_checks) engine.interrupt();
        engine.check_deadline();
    }
};

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
