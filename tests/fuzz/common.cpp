/*
 * Backs the fuzz targets with shared set-up, a fixed list of FEN strings, input splitting and a
 * board checker. check_board recomputes the redundant fields of a Board from simpler ones and
 * hands the first mismatch to fail, which ends the process, so later checks may rely on what
 * earlier ones established.
 */
#include "common.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void start_up() {
    // Targets call this for each input within one process, so the flag lets only the first call do
    // the work.
    static bool done = false;
    if (done) return;
    done = true;
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        // Text still buffered would otherwise be written after descriptor 1 is switched, and
        // vanish into /dev/null.
        fflush(stdout);
        dup2(null_fd, 1);
        close(null_fd);
    }
    ensure_tables();
}

const std::vector<std::string>& positions() {
    // fuzz_book reads each entry through board_from without a catch, so an entry the FEN reader
    // refuses would end that target.
    static const std::vector<std::string> list = {
        START_FEN,
        KIWIPETE,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        ROOK_ENDGAME,
        PROMOTIONS_IN_CHECK,
        PROMOTION_BY_CAPTURE,
        CASTLED_MIDDLEGAME,
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
        "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
        "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
        "r1n1k3/1P6/8/8/8/8/8/4K3 w q - 0 1",
        "6k1/5ppp/8/8/8/8/8/R3K2R w KQ - 0 1",
        "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
        "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1",
        "r3k2r/8/8/4Q3/8/8/8/4K3 b kq - 0 1",
        "4k3/8/8/1N3N2/8/2N5/8/R3K2R w - - 0 1",
        "4k3/8/8/8/8/8/R7/R3K3 w - - 0 1",
        "k7/8/1Q6/8/8/8/8/7K b - - 0 1",
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "3k4/3r4/8/8/8/8/3R4/3K4 w - - 99 80",
        "8/8/3k4/8/3pP3/8/8/3K4 b - e3 0 1",
        "8/8/8/2k5/3Pp3/8/8/4K2B b - d3 0 1",
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "QQQQQQQk/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K7 w - - 0 1",
        "1k6/8/8/8/8/8/8/1K6 w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
    };
    return list;
}

bool is_castle(const Move& m) {
    // Squares run eight to a rank, so 60 is 4 on the opposite back rank. A king otherwise moves
    // one file at most, which makes a two-file step enough to tell a castle.
    return m.get_kind() == KING &&
           ((m.from == 4 && (m.to == 6 || m.to == 2)) || (m.from == 60 && (m.to == 62 || m.to == 58)));
}

void fail(const std::string& what) {
    fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    // Aborting, unlike throwing, cannot be swallowed by the catch blocks in the targets, and
    // libFuzzer reports it as a crash.
    abort();
}

void check_board(const Board& b, const char* where) {
    auto bad = [&](const char* what) { fail(std::string(where) + ": " + what + " in " + b.to_fen()); };
    if (b.white & b.black) bad("a square in both colour boards");
    if ((b.white | b.black) != b.occupied) bad("occupied is not white | black");
    const bitboard kinds[6] = {b.pawns, b.rooks, b.knights, b.bishops, b.queens, b.kings};
    bitboard all = 0;
    for (int k = 0; k < 6; k++) {
        // Testing against the union of the earlier kinds catches an overlap between any two boards
        // without comparing each pair.
        if (all & kinds[k]) bad("a square in two kind boards");
        all |= kinds[k];
    }
    if (all != b.occupied) bad("kind boards disagree with occupied");
    bitboard o45 = 0, o90 = 0, o135 = 0;
    for (int s = 0; s < 64; s++)
        if (b.occupied >> s & 1) {
            o45 |= masks_45[s];
            o90 |= masks_90[s];
            o135 |= masks_135[s];
        }
    if (o45 != b.occupied_45 || o90 != b.occupied_90 || o135 != b.occupied_135)
        bad("rotated boards disagree with occupied");
    if (b.to_move != WHITE && b.to_move != BLACK) bad("no side to move");
    if (b.en_passant > 63) bad("en-passant square off the board");
    if (b.hash != b.compute_hash()) bad("hash differs from a recomputed one");
    // The side to move is part of the pawn hash too, so equal pawns give different hashes for
    // White and Black.
    hash_t pawn_hash = b.to_move == WHITE ? side_key : 0;
    Score material[2] = {0, 0};
    int32 opening[2] = {0, 0}, endgame[2] = {0, 0};
    int counts[2][6] = {};
    int files[2][8] = {};
    for (int s = 0; s < 64; s++) {
        if (!(b.occupied >> s & 1)) continue;
        // Not white means black here only because the union with black was matched to occupied
        // above.
        Color c = b.white >> s & 1 ? WHITE : BLACK;
        Kind k = b.get_kind(Coord(s));
        material[c] += value(k);
        // Flipping the rank lets both colours share one table: a white piece on 12 reads entry 52,
        // as does a black piece on 52.
        int i = c == WHITE ? s ^ 56 : s;
        opening[c] += opening_psq_table[k][i];
        endgame[c] += endgame_psq_table[k][i];
        counts[c][k]++;
        if (k == PAWN) {
            files[c][s % 8]++;
            pawn_hash ^= get_zobrist_piece_key(c, PAWN, Coord(s));
        }
    }
    if (pawn_hash != b.pawn_hash) bad("pawn hash differs from a recomputed one");
    for (int c = 0; c < 2; c++) {
        if (material[c] != b.material[c]) bad("material differs from a scan");
        if (opening[c] != b.psq_sums[c].opening || endgame[c] != b.psq_sums[c].endgame)
            bad("piece-square sums differ from a scan");
        for (int k = 0; k < 6; k++)
            if (counts[c][k] != b.piece_counts[c][k]) bad("piece counts differ from a scan");
        for (int f = 0; f < 8; f++)
            if (files[c][f] != b.pawn_file_counts[c][f]) bad("pawn file counts differ from a scan");
    }
}

std::vector<std::string> lines(const uint8_t* data, size_t size, size_t max_lines) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < size && out.size() < max_lines; i++) {
        if (data[i] == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(char(data[i]));
        }
    }
    // Text after the last newline still counts as a line, but a final newline adds no empty one:
    // "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
    if (!cur.empty() && out.size() < max_lines) out.push_back(cur);
    return out;
}

}  // namespace fuzz
