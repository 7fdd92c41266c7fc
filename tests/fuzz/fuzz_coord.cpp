// The coordinate-move reader (usermove, move): any text is refused with a message or gives
// the move its squares describe; when that move is legal it must do on the board exactly
// what the generated move does.
#include "positions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_up();
    auto p = fuzz::position_and_text(data, size);
    if (!p) return 0;
    const Board& b = p->board;
    Move m;
    try {
        m = b.from_calg(p->text);
    } catch (const std::string&) {
        return 0;
    }
    // Text that names no move comes back as the null move.
    if (m.get_color() == NULL_COLOR && m.from == 0 && m.to == 0) return 0;
    if (m.get_color() != b.to_move) fuzz::fail("move built for the wrong side");
    if (m.get_kind() != b.get_kind(m.from)) fuzz::fail("kind is not the piece on the from square");
    for (const Move& l : legal_moves(b)) {
        if (l != m) continue;
        if (l.get_kind() != m.get_kind() || l.en_passant != m.en_passant)
            fuzz::fail("read move differs from the generated one: " + p->text);
        if (!l.en_passant && l.get_capture() != m.get_capture())
            fuzz::fail("read move captures something else: " + p->text);
        Board by_text = b, by_list = b;
        if (!by_text.apply(m)) fuzz::fail("a legal move read from text does not apply");
        by_list.apply(l);
        fuzz::check_board(by_text, "apply of a read coordinate move");
        if (by_text.hash != by_list.hash || by_text.to_fen() != by_list.to_fen())
            fuzz::fail("read move leaves another board: " + p->text);
        if (b.to_calg(l).compare(0, 4, p->text, 0, 4) != 0) fuzz::fail("to_calg does not name the squares read");
    }
    return 0;
}
