// The command line: --help and --version answer and end before the engine starts (the
// scripted input is never read), anything else is a usage error, and no argument at all starts
// the engine as front ends expect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/harness.h"

namespace {

// Kept on one line because each expected error in the cases below ends with it. It must stay
// defined above them: globals of one file are initialized in order, and the cases build their
// strings from it at startup. The folded copy below has to be changed along with it.
const std::string USAGE =
    "usage: garnock [--help|--version] [--threads N] [--hash MB] [--elo N] [--syzygy PATH] [--book FILE "
    "[--book-plies N] [--book-seed N]] [--chess960]";
// The summary folds the usage line to fit an 80-column terminal.
const std::string FOLDED_USAGE =
    "usage: garnock [--help|--version] [--threads N] [--hash MB] [--elo N]\n"
    "               [--syzygy PATH] [--book FILE [--book-plies N] [--book-seed N]]\n"
    "               [--chess960]";
const std::string VERSION_TEXT = "garnock 508_RV\n";
// Two commands with fixed answers and no quit command, so a normal run also shows that the engine
// ends with status 0 once its input runs out.
const std::string SCRIPT = "ping 1\nfen\n";
const std::string SCRIPT_REPLY = "pong 1\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n";

// Selects the checks on both output streams and on the exit status: a usage error leaves standard
// output empty and exits with 2, while the other three leave the error stream empty and exit with
// 0.
enum class Expect { ENGINE, HELP, VERSION, USAGE_ERROR };

struct Case {
    const char* name;
    // The arguments as separate words, so "--elo", "1500" tests a value in the next word and
    // "--elo=1000" one after an equals sign.
    std::vector<std::string> args;
    Expect expect;
    std::string err;  // the usage error line, for USAGE_ERROR
};

// The rows also fix which answer wins. All arguments are examined before any is answered, so
// "--help" followed by "--bogus" is an error and prints no summary. Ranges include both ends: Elo
// 1000 and 1950 start the engine, 999 and 1951 do not. An option given twice is accepted, and a
// value that is not a number gets another message than one out of range.
const std::vector<Case> cases = {
    {"no argument starts the engine", {}, Expect::ENGINE, ""},
    {"--help", {"--help"}, Expect::HELP, ""},
    {"-h", {"-h"}, Expect::HELP, ""},
    {"--version", {"--version"}, Expect::VERSION, ""},
    {"help goes before the version", {"--version", "--help"}, Expect::HELP, ""},
    {"an unknown long option", {"--bogus"}, Expect::USAGE_ERROR, "garnock: unknown option '--bogus'; " + USAGE + "\n"},
    {"an unknown short option", {"-v"}, Expect::USAGE_ERROR, "garnock: unknown option '-v'; " + USAGE + "\n"},
    {"a word that is no option",
     {"xboard"},
     Expect::USAGE_ERROR,
     "garnock: unexpected argument 'xboard'; " + USAGE + "\n"},
    {"a lone dash", {"-"}, Expect::USAGE_ERROR, "garnock: unexpected argument '-'; " + USAGE + "\n"},
    {"an option takes no value",
     {"--version=2"},
     Expect::USAGE_ERROR,
     "garnock: unknown option '--version=2'; " + USAGE + "\n"},
    {"a bad option next to a good one is still reported",
     {"--help", "--bogus"},
     Expect::USAGE_ERROR,
     "garnock: unknown option '--bogus'; " + USAGE + "\n"},
    {"the search options start the engine", {"--threads", "4", "--hash=16"}, Expect::ENGINE, ""},
    {"no thread at all",
     {"--threads", "0"},
     Expect::USAGE_ERROR,
     "garnock: option '--threads' takes 1 to 1024, not '0'; " + USAGE + "\n"},
    {"more threads than allowed",
     {"--threads=1025"},
     Expect::USAGE_ERROR,
     "garnock: option '--threads' takes 1 to 1024, not '1025'; " + USAGE + "\n"},
    {"threads as a word",
     {"--threads", "four"},
     Expect::USAGE_ERROR,
     "garnock: option '--threads' needs a whole number, not 'four'; " + USAGE + "\n"},
    {"a table too large",
     {"--hash", "4096"},
     Expect::USAGE_ERROR,
     "garnock: option '--hash' takes 1 to 2048 megabytes, not '4096'; " + USAGE + "\n"},
    {"a table size left out",
     {"--hash"},
     Expect::USAGE_ERROR,
     "garnock: option '--hash' needs a value; " + USAGE + "\n"},
    {"--elo with its value", {"--elo", "1500"}, Expect::ENGINE, ""},
    {"--elo at both ends, the value after an equals sign", {"--elo=1000", "--elo=1950"}, Expect::ENGINE, ""},
    {"--elo below the range",
     {"--elo", "999"},
     Expect::USAGE_ERROR,
     "garnock: option '--elo' takes an Elo from 1000 to 1950, not '999'; " + USAGE + "\n"},
    {"--elo above the range",
     {"--elo=1951"},
     Expect::USAGE_ERROR,
     "garnock: option '--elo' takes an Elo from 1000 to 1950, not '1951'; " + USAGE + "\n"},
    {"--elo takes a number",
     {"--elo", "strong"},
     Expect::USAGE_ERROR,
     "garnock: option '--elo' needs a whole number, not 'strong'; " + USAGE + "\n"},
    {"--elo needs a value", {"--elo"}, Expect::USAGE_ERROR, "garnock: option '--elo' needs a value; " + USAGE + "\n"},
    {"--syzygy needs a value",
     {"--syzygy"},
     Expect::USAGE_ERROR,
     "garnock: option '--syzygy' needs a value; " + USAGE + "\n"},
};

TEST(Arguments, EachCommandLineGetsItsAnswerAndStatus) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets the same script, even those that should end before reading it; a missing
        // reply then shows that the engine did not start.
        harness::Result r = harness::run_garnock(SCRIPT, 30000, "", c.args);
        // An assertion leaves the whole test, so a run that hangs also skips the remaining cases
        // instead of waiting out the limit for each.
        ASSERT_FALSE(r.timed_out);
        switch (c.expect) {
        case Expect::ENGINE:
            // The exact comparison also shows that options such as "--threads" and "--hash" add no
            // output of their own.
            EXPECT_EQ(r.out, SCRIPT_REPLY);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
            break;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the output begins with the usage text, and anything else fails.
        case Expect::HELP:
            // The summary opens with the usage line and names every option; the script is
            // never read, so no reply to it follows.
            EXPECT_EQ(r.out.rfind(FOLDED_USAGE + "\n", 0), 0u) << r.out;
            for (const char* option : {"--version", "--help", "--threads N", "--hash MB", "--elo N", "--book FILE",
                                       "--book-plies N", "--book-seed N"})
                EXPECT_NE(r.out.find(option), std::string::npos) << option;
            // "pong" opens the reply to the script's first command, so finding it would mean that
            // the engine had run.
            EXPECT_EQ(r.out.find("pong"), std::string::npos);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
            break;
        case Expect::VERSION:
            EXPECT_EQ(r.out, VERSION_TEXT);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
            break;
        case Expect::USAGE_ERROR:
            EXPECT_EQ(r.out, "");
            // Compares the whole error stream, so a second message would fail as well: only one
            // complaint is printed per run.
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.status, 2);
            break;
        }
    }
}

TEST(Arguments, HelpIsTheSameTextUnderBothSpellings) {
    harness::Result long_form = harness::run_garnock("", 30000, "", {"--help"});
    // The input is empty here, since the summary must not depend on it.
    harness::Result short_form = harness::run_garnock("", 30000, "", {"-h"});
    EXPECT_EQ(long_form.out, short_form.out);
    // A summary for people: every line fits an 80-column terminal.
    for (const std::string& line : harness::lines_of(long_form.out)) EXPECT_LE(line.size(), 80u) << line;
}

// --version at a terminal prints the version alone: no banner, no prompt, no waiting for input.
TEST(Arguments, VersionAtATerminalDoesNotWaitForInput) {
    // No line is sent to the process, so what it prints and its exit come from the argument alone.
    harness::Live_Garnock g(true, "", {"--version"});
    harness::Result r = g.finish(30000);
    EXPECT_FALSE(r.timed_out);
    // The same text as in the piped run above, so the output does not vary with where it goes.
    EXPECT_EQ(r.out, VERSION_TEXT);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
