// Where the suites find the Syzygy tables and Debian's fathom, the independent reference that
// reads the same files; a suite without them skips and says what is missing, or fails under CI,
// whose set-up provides both.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// The three- and four-piece set: GARNOCK_SYZYGY_DIR, else the shared folder beside the
// sources, else the workplace's; "" when none holds the tables.
inline std::string syzygy_dir() {
    auto holds_tables = [](const std::string& dir) {
        struct stat st;
        return !dir.empty() && ::stat((dir + "/KQvK.rtbw").c_str(), &st) == 0;
    };
    const char* env = std::getenv("GARNOCK_SYZYGY_DIR");
    for (const std::string& dir : {std::string(env ? env : ""), std::string(GARNOCK_SOURCE_DIR "/../shared/syzygy"),
                                   std::string("/work/shared/syzygy")})
        if (holds_tables(dir)) return dir;
    return "";
}

inline bool under_ci() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

// The tables or the reference missing: a skip that says so, a failure under CI.
#define REQUIRE_SYZYGY(dir)                                                                               \
    do {                                                                                                  \
        if ((dir).empty()) {                                                                              \
            if (under_ci()) FAIL() << "no Syzygy tables: CI must find them in ../shared/syzygy";          \
            GTEST_SKIP() << "no Syzygy tables (set GARNOCK_SYZYGY_DIR, or put them in ../shared/syzygy)"; \
        }                                                                                                 \
    } while (0)

inline const char* const FATHOM = "/usr/games/fathom";

#define REQUIRE_FATHOM()                                                                 \
    do {                                                                                 \
        if (::access(FATHOM, X_OK) != 0) {                                               \
            if (under_ci()) FAIL() << "fathom is not installed; CI must install fathom"; \
            GTEST_SKIP() << "fathom is not installed (apt-get install fathom)";          \
        }                                                                                \
    } while (0)

// What fathom prints for a position: its lines, or "" when it could not run.
inline std::string fathom_report(const std::string& dir, const std::string& fen) {
    const std::string command = std::string(FATHOM) + " --path='" + dir + "' '" + fen + "' 2>&1";
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
        ::pclose(p);
    }
    return text;
}

// The value of one of fathom's tags ([WDL "Win"] gives Win), or "".
inline std::string fathom_tag(const std::string& report, const std::string& tag) {
    const std::string open = "[" + tag + " \"";
    const size_t at = report.find(open);
    if (at == std::string::npos) return "";
    const size_t start = at + open.size();
    return report.substr(start, report.find('"', start) - start);
}

// A directory of its own for a test's table files, removed with it.
struct Table_Dir {
    std::string path;
    Table_Dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "garnock-tables-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Table_Dir() { std::filesystem::remove_all(path); }
    Table_Dir(const Table_Dir&) = delete;
    Table_Dir& operator=(const Table_Dir&) = delete;

    // A copy of from/name, cut after `length` bytes when length is not negative.
    void copy(const std::string& from, const std::string& name, long long length = -1) const {
        std::ifstream in(from + "/" + name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (length >= 0 && size_t(length) < bytes.size()) bytes.resize(size_t(length));
        write(name, bytes);
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
    }
};

#include "tb/tb.h"

// The tables of `path` loaded for one test, and none after it: the other tests of a suite
// search as they always have.
struct Loaded_Tables {
    Tablebase_Load load;
    explicit Loaded_Tables(const std::string& path) : load(load_tablebases(path)) {}
    ~Loaded_Tables() { load_tablebases(""); }
    Loaded_Tables(const Loaded_Tables&) = delete;
    Loaded_Tables& operator=(const Loaded_Tables&) = delete;
};
