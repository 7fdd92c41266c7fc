// A person at a terminal: standard input is a pseudo-terminal, so the program greets with its
// banner and prompts before every line, until a front end takes over with "xboard".
#include <gtest/gtest.h>

#include <string>

#include "common/harness.h"

namespace {

const std::string BANNER =
    "Garnock the Chess Engine! (508_RV)\n"
    "\n"
    "Copyright (C) 2026 the Garnock authors.\n"
    "This is free software; it comes with ABSOLUTELY NO WARRANTY.\n";

const std::string GREETING =
    "tellicsnoalias set 1 Garnock the Chess Engine! v508_RV\n"
    "tellicsnoalias kibitz Garnock! v508_RV says hello!\n";

struct Terminal_Script {
    const char* name;
    std::string input;
    std::string out;
};

TEST(Terminal, BannerAndAPromptAfterEveryLine) {
    const Terminal_Script scripts[] = {
        {"a prompt after the banner and after each line, none after quit", "ping 1\n\n;\nnews\nquit\nping 2\n",
         BANNER + "> pong 1\n> > > Unrecognized command: news\n> "},
        {"no prompt once xboard has been received", "ping 1\nxboard\nping 2\nnew\nquit\n",
         BANNER + "> pong 1\n> " + GREETING + "pong 2\n"},
        {"takebacks at the terminal as under a front end",
         "new\nforce\nmove e2e4\nmove e7e5\nremove\nfen\nundo\nquit\n",
         BANNER + "> > > > > > rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
                  "> Error (no move to take back): undo\n> "},
        // The terminal's end-of-file character ends the input like a closed pipe.
        {"end of input at the terminal", "ping 3\n\x04", BANNER + "> pong 3\n> "},
    };
    for (const Terminal_Script& s : scripts) {
        SCOPED_TRACE(s.name);
        harness::Live_Garnock g(true);
        g.send(s.input);
        harness::Result r = g.finish(30000);
        EXPECT_EQ(r.out, s.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

}  // namespace
