// apply and the piece updates it is made of. Kept inline so that the move-path counter and
// the search, which apply every move they try, pay no call for it; included by board.h only.
#pragma once

namespace board_detail {

inline constexpr Coord A1 = 0, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
inline constexpr Coord A8 = 56, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

// Flips m on the board of kind k. Each of the six boards takes m or nothing, chosen by a mask:
// a switch on the kind compiles to an indirect jump, which the processor mispredicts on a
// good share of moves, and a table of member pointers hides from the compiler which field
// changes.
inline void flip_kind(Board& b, Kind k, bitboard m) {
    auto pick = [&](Kind which) { return m & (bitboard(0) - bitboard(k == which)); };
    b.pawns ^= pick(PAWN);
    b.rooks ^= pick(ROOK);
    b.knights ^= pick(KNIGHT);
    b.bishops ^= pick(BISHOP);
    b.queens ^= pick(QUEEN);
    b.kings ^= pick(KING);
}

// XORs a piece in or out of every field it touches; the callers know whether the square
// is free or holds exactly this piece, so adding and removing are the same flips.
inline void toggle_piece(Board& b, Kind k, Color c, Coord idx, hash_t key) {
    bitboard m = masks_0[idx];
    b.color_to_board(c) ^= m;
    b.kind_to_board(k) ^= m;
    b.occupied ^= m;
    b.occupied_45 ^= masks_45[idx];
    b.occupied_90 ^= masks_90[idx];
    b.occupied_135 ^= masks_135[idx];
    b.hash ^= key;
    if (k == PAWN) b.pawn_hash ^= key;
}

inline void add_piece(Board& b, Kind k, Color c, Coord idx) {
    const Piece_Square& ps = piece_squares[c][k][idx];
    toggle_piece(b, k, c, idx, ps.key);
    b.material[c] += piece_values[k];
    b.psq_sums[c].opening += ps.opening;
    b.psq_sums[c].endgame += ps.endgame;
    b.piece_counts[c][k]++;
    if (k == PAWN) b.pawn_file_counts[c][idx & 7]++;
}

inline void remove_piece(Board& b, Kind k, Color c, Coord idx) {
    const Piece_Square& ps = piece_squares[c][k][idx];
    toggle_piece(b, k, c, idx, ps.key);
    b.material[c] -= piece_values[k];
    b.psq_sums[c].opening -= ps.opening;
    b.psq_sums[c].endgame -= ps.endgame;
    b.piece_counts[c][k]--;
    if (k == PAWN) b.pawn_file_counts[c][idx & 7]--;
}

// A piece that steps from one square to another: the sums change by the difference only.
inline void move_piece(Board& b, Kind k, Color c, Coord from, Coord to) {
    bitboard m = masks_0[from] | masks_0[to];
    b.color_to_board(c) ^= m;
    b.kind_to_board(k) ^= m;
    b.occupied ^= m;
    b.occupied_45 ^= masks_45[from] | masks_45[to];
    b.occupied_90 ^= masks_90[from] | masks_90[to];
    b.occupied_135 ^= masks_135[from] | masks_135[to];
    const Piece_Square& a = piece_squares[c][k][from];
    const Piece_Square& z = piece_squares[c][k][to];
    hash_t key = a.key ^ z.key;
    b.hash ^= key;
    b.psq_sums[c].opening += z.opening - a.opening;
    b.psq_sums[c].endgame += z.endgame - a.endgame;
    if (k == PAWN) {
        b.pawn_hash ^= key;
        b.pawn_file_counts[c][from & 7]--;
        b.pawn_file_counts[c][to & 7]++;
    }
}

inline void set_ep_square(Board& b, Coord sq) {
    b.hash ^= en_passant_keys[b.en_passant] ^ en_passant_keys[sq];
    b.en_passant = sq;
}

// The rights lost when a rook leaves or is taken on a square, as bits 0..3 of the rights.
// clang-format off
inline constexpr uint8_t corner_rights[64] = {1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 8};
// clang-format on

// Clears the rights named by the bits of lost, each key leaving the hash only if it was in.
inline void drop_rights(Board& b, unsigned lost) {
    if ((lost & 1) && b.white_can_castle_queenside) {
        b.white_can_castle_queenside = 0;
        b.hash ^= castle_rook_keys[b.castle_rooks[0]];
    }
    if ((lost & 2) && b.white_can_castle_kingside) {
        b.white_can_castle_kingside = 0;
        b.hash ^= castle_rook_keys[b.castle_rooks[1]];
    }
    if ((lost & 4) && b.black_can_castle_queenside) {
        b.black_can_castle_queenside = 0;
        b.hash ^= castle_rook_keys[b.castle_rooks[2]];
    }
    if ((lost & 8) && b.black_can_castle_kingside) {
        b.black_can_castle_kingside = 0;
        b.hash ^= castle_rook_keys[b.castle_rooks[3]];
    }
}

// The Chess960 rights whose rook stands on from or to, as bits 0..3 of the rights. Out of
// line, as is the Chess960 castle: inlined, they would crowd the standard moves' code.
[[gnu::noinline, gnu::cold]] inline unsigned rook_rights(const Board& b, Coord from, Coord to) {
    unsigned lost = 0;
    for (int i = 0; i < 4; i++)
        if (b.castle_rooks[i] == from || b.castle_rooks[i] == to) lost |= 1u << i;
    return lost;
}

// Whether the king of colour c on square k is attacked by the pieces of them, the kinds read
// off b's boards (only the squares of them count) and the lines looked up on the occupancies
// that lines() gives, which it works out only when a slider stands on a line through k at all.
template <class Lines>
inline bool attacked_by(const Board& b, Coord k, Color c, bitboard them, Lines lines) {
    bitboard leapers = (knight_attacks[k] & b.knights) | (pawn_attacks[c][k] & b.pawns) | (king_attacks[k] & b.kings);
    if (leapers & them) return true;
    bitboard rq = (b.rooks | b.queens) & them & rook_rays[k];
    bitboard bq = (b.bishops | b.queens) & them & bishop_rays[k];
    if (!(rq | bq)) return false;
    const Occupancies o = lines();
    return (rq && ((rank_attacks_on(k, o.occupied) | file_attacks_on(k, o.occupied_90)) & rq)) ||
           (bq && ((diag_45_attacks_on(k, o.occupied_45) | diag_135_attacks_on(k, o.occupied_135)) & bq));
}

// Whether c's king stands attacked. A side without a king is never in check.
inline bool king_attacked(const Board& b, Color c) {
    bitboard own = c == WHITE ? b.white : b.black, them = c == WHITE ? b.black : b.white;
    bitboard king = b.kings & own;
    if (!king) return false;
    return attacked_by(b, lowest_square(king), c, them, [&] { return Occupancies::of(b); });
}

// Whether the mover's king would stand attacked after m, worked out from the board before the
// move and the squares m changes, without changing the board: the mover's piece leaves from
// and stands on to, the enemy piece on to (or, en passant, on victim) is gone.
inline bool king_attacked_after(const Board& b, Color mover, Kind kind, Coord from, Coord to, bitboard victim) {
    bitboard own = mover == WHITE ? b.white : b.black, them = mover == WHITE ? b.black : b.white;
    bitboard from_bit = masks_0[from], to_bit = masks_0[to];
    bitboard king = b.kings & own;
    if (kind == KING) king ^= from_bit | to_bit;
    if (!king) return false;
    return attacked_by(b, lowest_square(king), mover, them & ~(to_bit | victim), [&] {
        // from and the victim's square empty, to is filled, in each layout
        auto after = [&](bitboard occupied, const bitboard(&masks)[64]) {
            if (victim) occupied ^= masks[lowest_square(victim)];
            return (occupied ^ masks[from]) | masks[to];
        };
        return Occupancies{after(b.occupied, masks_0), after(b.occupied_45, masks_45), after(b.occupied_90, masks_90),
                           after(b.occupied_135, masks_135)};
    });
}

// The castling move itself, with the mover's rights already gone. The three squares the king
// stands on, crosses and reaches must be safe; the generator saw to the empty squares.
template <Apply_Scope S>
inline bool castle(Board& b, Coord king_from, Coord king_to, Coord rook_from, Coord rook_to) {
    Color mover = b.to_move, other = invert(mover);
    bitboard own = mover == WHITE ? b.white : b.black;
    bitboard enemy = mover == WHITE ? b.black : b.white;
    // an enemy piece on a square is not an attack on it, as in the opponent's attack set
    auto attacked = [&](Coord s) { return !(enemy & masks_0[s]) && b.is_attacked(s, other); };
    bool legal = !attacked(king_from) && !attacked(rook_to) && !attacked(king_to);
    if constexpr (S == Apply_Scope::VERDICT) return legal;

    // a move read from text may call itself castling on a board that does not fit it:
    // touch only the pieces that are really there and squares that are really free
    bitboard landing = masks_0[king_to] | masks_0[rook_to];
    if ((own & b.kings & masks_0[king_from]) && (own & b.rooks & masks_0[rook_from]) && !(b.occupied & landing)) {
        move_piece(b, KING, mover, king_from, king_to);
        move_piece(b, ROOK, mover, rook_from, rook_to);
    } else {
        if (own & b.kings & masks_0[king_from]) remove_piece(b, KING, mover, king_from);
        if (own & b.rooks & masks_0[rook_from]) remove_piece(b, ROOK, mover, rook_from);
        if (!(b.occupied & masks_0[king_to])) add_piece(b, KING, mover, king_to);
        if (!(b.occupied & masks_0[rook_to])) add_piece(b, ROOK, mover, rook_to);
    }

    b.hash ^= side_key;
    b.pawn_hash ^= side_key;
    b.to_move = other;
    if (king_from == E1) {
        if (king_to == G1)
            b.white_castled_kingside = 1;
        else
            b.white_castled_queenside = 1;
    } else {
        if (king_to == G8)
            b.black_castled_kingside = 1;
        else
            b.black_castled_queenside = 1;
    }
    return legal;
}

// The squares from a to b, both included, on one rank.
inline bitboard rank_span(Coord a, Coord b) {
    const Coord lo = a < b ? a : b, hi = a < b ? b : a;
    return (bitboard(2) << hi) - (bitboard(1) << lo);
}

// Whether the Chess960 castle of the king on king_from with the rook on rook_from is legal,
// read off the board before the move without changing it: the king ends on the g- or c-file,
// the rook beside it on the f- or d-file, every square either crosses or lands on is empty
// but for those two, and no square of the king's path is attacked before the move. Its last
// square is tested again with both pieces moved, since the rook that leaves may have
// shielded it from a slider behind. Out of line, as the castle below: inlined, it would
// crowd the leaves' path of every standard king move.
[[gnu::noinline, gnu::cold]] inline bool castle_960_legal(const Board& b, Coord king_from, Coord rook_from) {
    const Color mover = b.to_move;
    const bool kingside = rook_from > king_from;
    const Coord rank = Coord(king_from & 56);
    const Coord king_to = Coord(rank + (kingside ? 6 : 2)), rook_to = Coord(rank + (kingside ? 5 : 3));
    const bitboard own = mover == WHITE ? b.white : b.black, them = mover == WHITE ? b.black : b.white;
    // a move read from text may call itself castling on a board that does not fit it
    const bitboard pair = masks_0[king_from] | masks_0[rook_from];
    if (!(own & b.kings & masks_0[king_from]) || !(own & b.rooks & masks_0[rook_from]) || (rook_from & 56) != rank ||
        (b.occupied & ~pair & (rank_span(king_from, king_to) | rank_span(rook_from, rook_to))))
        return false;
    // attacked_by rather than is_attacked: another call of that would change how the compiler
    // inlines it on the standard moves' path
    for (bitboard path = rank_span(king_from, king_to); path; path &= path - 1)
        if (attacked_by(b, lowest_square(path), mover, them, [&] { return Occupancies::of(b); })) return false;
    return !attacked_by(b, king_to, mover, them, [&] {
        auto after = [&](bitboard occupied, const bitboard(&masks)[64]) {
            return (occupied & ~(masks[king_from] | masks[rook_from])) | masks[king_to] | masks[rook_to];
        };
        return Occupancies{after(b.occupied, masks_0), after(b.occupied_45, masks_45), after(b.occupied_90, masks_90),
                           after(b.occupied_135, masks_135)};
    });
}

// The Chess960 castle itself, once legal, with the mover's rights already gone. Out of line:
// inlined, it would crowd the standard moves' code.
[[gnu::noinline, gnu::cold]] inline void castle_960(Board& b, Coord king_from, Coord rook_from) {
    const Color mover = b.to_move;
    const bool kingside = rook_from > king_from;
    const Coord rank = Coord(king_from & 56);
    // lifted before either lands: the king may land where the rook stood, or the other way
    remove_piece(b, KING, mover, king_from);
    remove_piece(b, ROOK, mover, rook_from);
    add_piece(b, KING, mover, Coord(rank + (kingside ? 6 : 2)));
    add_piece(b, ROOK, mover, Coord(rank + (kingside ? 5 : 3)));
    b.hash ^= side_key;
    b.pawn_hash ^= side_key;
    b.to_move = invert(mover);
    if (mover == WHITE) {
        if (kingside)
            b.white_castled_kingside = 1;
        else
            b.white_castled_queenside = 1;
    } else {
        if (kingside)
            b.black_castled_kingside = 1;
        else
            b.black_castled_queenside = 1;
    }
}

}  // namespace board_detail

template <Apply_Scope S>
[[gnu::always_inline]] inline bool Board::apply(const Move& m) {
    using namespace board_detail;
    constexpr bool all = S == Apply_Scope::ALL;
    Kind kind = m.get_kind(), capture = m.get_capture();
    if (capture == KING) return false;

    Color mover = to_move, other = invert(mover);
    Coord from = Coord(m.from), to = Coord(m.to);
    if constexpr (all) {
        half_move_clock = capture == NULL_KIND && kind != PAWN ? uint16_t(half_move_clock + 1) : 0;
        if (mover == BLACK) full_move_number++;
    }

    Coord ep = 0;
    bitboard victim_bit = 0;
    if (kind == PAWN) {
        if (m.en_passant) {
            // the victim stands behind the en-passant square; a position read from text may
            // name a square with no enemy pawn there, and then nothing is taken
            int victim = mover == WHITE ? en_passant - 8 : en_passant + 8;
            if (en_passant && victim >= 0 && victim < 64 &&
                (pawns & (other == WHITE ? white : black) & masks_0[victim])) {
                if constexpr (all)
                    remove_piece(*this, PAWN, other, Coord(victim));
                else
                    victim_bit = masks_0[victim];
            }
        }
        if (mover == WHITE ? (from >> 3 == 1 && to >> 3 == 3) : (from >> 3 == 6 && to >> 3 == 4))
            ep = Coord(mover == WHITE ? from + 8 : from - 8);
    }
    if constexpr (all) {
        if (ep != en_passant) set_ep_square(*this, ep);
    }

    if (kind == KING) {
        if constexpr (all) drop_rights(*this, mover == WHITE ? 3u : 12u);
        if (m.castle) {
            // decided on the board before the move, which VERDICT leaves as it is
            if (!castle_960_legal(*this, from, to)) return false;
            if constexpr (all) castle_960(*this, from, to);
            return true;
        }
        if (mover == WHITE ? from == E1 && (to == G1 || to == C1) : from == E8 && (to == G8 || to == C8)) {
            bool kingside = to == G1 || to == G8;
            Coord rank = mover == WHITE ? A1 : A8;
            return castle<S>(*this, from, to, Coord(rank + (kingside ? 7 : 0)), Coord(rank + (kingside ? 5 : 3)));
        }
    }
    // The leaves of a move-path count read nothing of the board but the answer.
    if constexpr (!all) {
        return !king_attacked_after(*this, mover, kind, from, to, victim_bit);
    }

    // a rook leaving or taken on its corner takes that corner's right with it
    if (kind == ROOK || capture == ROOK)
        drop_rights(*this, chess960 ? rook_rights(*this, from, to) : corner_rights[from] | corner_rights[to]);

    hash ^= side_key;
    pawn_hash ^= side_key;
    to_move = other;

    Kind promote = m.get_promote();
    bitboard from_bit = masks_0[from], to_bit = masks_0[to];
    bool takes = capture != NULL_KIND && (occupied & to_bit);
    if (promote == NULL_KIND && !takes) {
        move_piece(*this, kind, mover, from, to);
    } else if (promote == NULL_KIND) {
        // a capture: the taker's square empties and the target stays occupied, so the
        // occupancies change on the origin alone
        const Piece_Square& victim = piece_squares[other][capture][to];
        const Piece_Square& a = piece_squares[mover][kind][from];
        const Piece_Square& z = piece_squares[mover][kind][to];
        color_to_board(other) ^= to_bit;
        flip_kind(*this, capture, to_bit);
        color_to_board(mover) ^= from_bit | to_bit;
        kind_to_board(kind) ^= from_bit | to_bit;
        occupied ^= from_bit;
        occupied_45 ^= masks_45[from];
        occupied_90 ^= masks_90[from];
        occupied_135 ^= masks_135[from];
        hash_t key = a.key ^ z.key;
        hash ^= key ^ victim.key;
        if (capture == PAWN) {
            pawn_hash ^= victim.key;
            pawn_file_counts[other][to & 7]--;
        }
        material[other] -= piece_values[capture];
        psq_sums[other].opening -= victim.opening;
        psq_sums[other].endgame -= victim.endgame;
        piece_counts[other][capture]--;
        psq_sums[mover].opening += z.opening - a.opening;
        psq_sums[mover].endgame += z.endgame - a.endgame;
        if (kind == PAWN) {
            pawn_hash ^= key;
            pawn_file_counts[mover][from & 7]--;
            pawn_file_counts[mover][to & 7]++;
        }
    } else {
        if (takes) remove_piece(*this, capture, other, to);
        remove_piece(*this, kind, mover, from);
        add_piece(*this, promote, mover, to);
    }
    return !king_attacked(*this, mover);
}
