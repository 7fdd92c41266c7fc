// Chess960 at the console (--chess960) through the real program: setboard reads its
// positions, moves, divide, apply and usermove list and play its castles, a castling field
// that fits no rook is refused with the position kept; without the flag nothing changes.
#include <gtest/gtest.h>

#include <string>

#include "common/harness.h"

namespace {

const char* const SETBOARD = "setboard 1r2k2r/8/8/8/8/8/8/1R2K2R w BHbh - 0 1\n";

TEST(Chess960Console, SetboardMovesDivideApplyAndUsermoveCastle) {
    harness::Result r = harness::run_garnock(std::string(SETBOARD) +
                                                 "fen\nmoves\ndiv 1\napply O-O-O\nfen\nusermove e8h8\nfen\n"
                                                 "setboard 4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1\n"
                                                 "setboard 4k3/8/8/8/8/8/8/RK1K3R w KQ - 0 1\nfen\n"
                                                 "new\nforce\nusermove e2e4\nfen\n",
                                             30000, "", {"--chess960"});
    EXPECT_EQ(r.out,
              "1r2k2r/8/8/8/8/8/8/1R2K2R w KQkq - 0 1\n"
              "Ra1\nRc1\nRd1\nRb2\nRb3\nRb4\nRb5\nRb6\nRb7\nRxb8+\nRf1\nRg1\nRh2\nRh3\nRh4\nRh5\nRh6\nRh7\nRxh8+\n"
              "Kd1\nKf1\nKd2\nKe2\nKf2\nO-O\nO-O-O\n"
              "1r2k2r/8/8/8/8/8/8/2KR3R b kq - 1 1\n"
              "1r3rk1/8/8/8/8/8/8/2KR3R w - - 2 2\n"
              "Error (Bad FEN: castling field AB: the white king on e1 is not between its rooks on a1 and b1): "
              "setboard 4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1\n"
              "Error (Bad FEN: castling field KQ: White has 2 kings, not one): "
              "setboard 4k3/8/8/8/8/8/8/RK1K3R w KQ - 0 1\n"
              "1r3rk1/8/8/8/8/8/8/2KR3R w - - 2 2\n"
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n");
    // divide names each castle as the king taking its rook
    const std::string divide = r.err.substr(0, r.err.find('['));
    EXPECT_NE(divide.find("\ne1h1 1\ne1b1 1\n"), std::string::npos) << divide;
    EXPECT_EQ(r.status, 0);
}

// The engine plays Chess960 castles at the console, written as the king taking its rook:
// here the castle is the only mate in one (the rook cannot reach f1 past its king).
TEST(Chess960Console, TheEngineWritesItsCastleAsTheKingTakingItsRook) {
    harness::Live_Garnock g(false, "", {"--chess960"});
    g.send("setboard 4rkr1/4p1p1/8/8/8/8/8/5K1R w K - 0 1\nsd 3\ngo\n");
    EXPECT_TRUE(g.wait_for("move ", 30000)) << g.out;
    g.send("fen\nquit\n");
    g.finish(10000);
    EXPECT_NE(g.out.find("\nmove f1h1\n1-0 {White mates}\n4rkr1/4p1p1/8/8/8/8/8/5RK1 b - - 1 1\n"), std::string::npos)
        << g.out;
}

// Without --chess960 a Chess960 position reads as it always has: letters other than KQkq
// are passed over, and the king taking its rook is no move.
TEST(Chess960Console, StandardChessIsUnchanged) {
    harness::Result r = harness::run_garnock(std::string(SETBOARD) + "fen\nusermove e1b1\nfen\n");
    EXPECT_EQ(r.out, "1r2k2r/8/8/8/8/8/8/1R2K2R w - - 0 1\nIllegal move: e1b1\n1r2k2r/8/8/8/8/8/8/1R2K2R w - - 0 1\n");
}

}  // namespace
