// The FEN reader on any text, under standard or Chess960 rules (the first byte chooses): it
// either refuses the text with a message or builds a board whose kept fields are consistent,
// whose FEN reads back to the same board under the same rules, and on which the move
// generator and the attack tests can run when both kings are present.
#include <string>

#include "common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_up();
    if (size == 0) return 0;
    bool position_only = data[0] & 1;
    bool chess960 = data[0] & 2;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Board b;
    try {
        b = Board::from_fen(text, position_only, chess960);
    } catch (const std::string&) {
        return 0;
    }
    fuzz::check_board(b, "from_fen");
    std::string fen = b.to_fen();
    Board again = Board::from_fen(fen, false, chess960);
    fuzz::check_board(again, "from_fen of to_fen");
    if (again.to_fen() != fen || again.hash != b.hash) fuzz::fail("FEN does not read back: " + fen);
    (void)b.to_string();
    if (b.has_both_kings()) {
        std::vector<Move> legal = legal_moves(b);
        if (int(legal.size()) != b.count_legal_moves()) fuzz::fail("legal move counts differ");
        (void)b.in_check(WHITE);
        (void)b.in_check(BLACK);
        (void)b.get_attacks(WHITE);
        (void)b.get_attacks(BLACK);
        Move_Vector captures;
        b.gen_captures(captures);
        b.gen_promotions(captures);
        for (const Move& m : legal) {
            Board child = b;
            child.apply(m);
            fuzz::check_board(child, "apply");
            (void)b.to_san(m);
        }
    }
    return 0;
}
