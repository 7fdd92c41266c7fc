// The SAN reader (apply, PGN, EPD): any text is refused with a message or gives a move the
// board can apply; legal results are the generated move. For positions given as a FEN
// line, every legal move's SAN must also read back to that move.
#include "positions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_up();
    auto p = fuzz::position_and_text(data, size);
    if (!p) return 0;
    const Board& b = p->board;
    std::vector<Move> legal = legal_moves(b);
    try {
        Move m = b.from_san(p->text);
        Board child = b;
        bool ok = child.apply(m);
        fuzz::check_board(child, "apply of a read SAN move");
        bool found = false;
        for (const Move& l : legal)
            if (l == m) {
                found = true;
                if (l.get_kind() != m.get_kind() || l.get_capture() != m.get_capture() || l.en_passant != m.en_passant)
                    fuzz::fail("SAN move differs from the generated one: " + p->text);
            }
        // Castling is read without consulting the move list; anything else must be legal.
        if (!found && !fuzz::is_castle(m)) fuzz::fail("SAN reader returned an illegal move: " + p->text);
        if (found && !ok) fuzz::fail("legal SAN move does not apply: " + p->text);
    } catch (const std::string&) {
    }
    if (p->from_input_fen) {
        for (const Move& l : legal) {
            std::string san = b.to_san(l);
            Move back;
            try {
                back = b.from_san(san);
            } catch (const std::string&) {
                fuzz::fail("written SAN does not read: " + san + " in " + b.to_fen());
            }
            if (back != l) fuzz::fail("written SAN reads as another move: " + san + " in " + b.to_fen());
        }
    }
    return 0;
}
