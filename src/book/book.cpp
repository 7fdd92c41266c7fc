// Reading Polyglot books: the position key, the move encoding, the lookup and the choice.
#include "book/book.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int ENTRY_SIZE = 16;
constexpr int CASTLE_OFFSET = 768;
constexpr int EN_PASSANT_OFFSET = 772;
constexpr int TURN_OFFSET = 780;

// The book numbers its piece kinds pawn, knight, bishop, rook, queen, king, each Black
// then White; the board orders its kinds differently.
int book_kind(Kind k, Color c) {
    static const int order[6] = {0, 3, 1, 2, 4, 5};  // indexed by Kind: PAWN ROOK KNIGHT ...
    return 2 * order[k] + (c == WHITE ? 1 : 0);
}

uint64_t big_endian(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++) v = (v << 8) | p[i];
    return v;
}

Book_Entry parse_entry(const unsigned char* p) {
    return {big_endian(p, 8), uint16_t(big_endian(p + 8, 2)), uint16_t(big_endian(p + 10, 2)),
            uint32_t(big_endian(p + 12, 4))};
}

// Whether a pawn of the side to move stands beside the pawn that has just made its double
// step; only then does the en-passant file enter the key.
bool can_take_en_passant(const Board& b) {
    Coord ep = b.en_passant;
    if (ep == 0) return false;
    int file = ep & 7, rank = ep >> 3;
    int from_rank;
    if (b.to_move == WHITE && rank == 5)
        from_rank = 4;
    else if (b.to_move == BLACK && rank == 2)
        from_rank = 3;
    else
        return false;
    bitboard own = b.pawns & b.color_to_board(b.to_move);
    for (int f : {file - 1, file + 1})
        if (f >= 0 && f < 8 && (own & masks_0[from_rank * 8 + f])) return true;
    return false;
}

uint64_t default_seed() {
    uint64_t s = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    try {
        s ^= uint64_t(std::random_device{}()) << 32;
    } catch (...) {
        // the clock alone still varies the openings from run to run
    }
    return s;
}

}  // namespace

hash_t polyglot_key(const Board& b) {
    hash_t key = 0;
    for (Color c : {WHITE, BLACK}) {
        bitboard side = b.color_to_board(c);
        for (Kind k : {PAWN, ROOK, KNIGHT, BISHOP, QUEEN, KING}) {
            for (bitboard set = side & b.kind_to_board(k); set; set &= set - 1)
                key ^= polyglot_random[64 * book_kind(k, c) + lowest_square(set)];
        }
    }
    if (b.white_can_castle_kingside) key ^= polyglot_random[CASTLE_OFFSET + 0];
    if (b.white_can_castle_queenside) key ^= polyglot_random[CASTLE_OFFSET + 1];
    if (b.black_can_castle_kingside) key ^= polyglot_random[CASTLE_OFFSET + 2];
    if (b.black_can_castle_queenside) key ^= polyglot_random[CASTLE_OFFSET + 3];
    if (can_take_en_passant(b)) key ^= polyglot_random[EN_PASSANT_OFFSET + (b.en_passant & 7)];
    if (b.to_move == WHITE) key ^= polyglot_random[TURN_OFFSET];
    return key;
}

Move decode_book_move(const Board& b, uint16_t raw) {
    static const Kind promotions[8] = {NULL_KIND, KNIGHT, BISHOP, ROOK, QUEEN, NULL_KIND, NULL_KIND, NULL_KIND};
    int to = raw & 63, from = (raw >> 6) & 63, promo = (raw >> 12) & 7;
    if ((raw >> 15) || (promo > 4)) return NULL_MOVE;  // no such move in the format: a foreign or damaged entry

    // Castling is written as the king taking its own rook. A king on its home square can
    // never legally go three or four files sideways, so the rewrite loses no real move.
    Coord home = b.to_move == WHITE ? 4 : 60;
    if (from == home && (b.kings & b.color_to_board(b.to_move) & masks_0[home])) {
        if (to == home + 3)
            to = home + 2;
        else if (to == home - 4)
            to = home - 2;
    }

    Move wanted = make_move(Coord(from), Coord(to), b.to_move, NULL_KIND, NULL_KIND, promotions[promo]);
    return find_legal_move(b, wanted);
}

int game_ply(const Board& b) {
    int moves = std::max<int>(1, b.full_move_number);
    return 2 * (moves - 1) + (b.to_move == BLACK ? 1 : 0);
}

Opening_Book::Opening_Book() : random_(default_seed()) {}

bool Opening_Book::load(const std::string& path, std::string& error) {
    clear();
    // Lookups seek about in the file, so only a regular file will do (not a directory, a
    // pipe or a device).
    std::error_code ec;
    std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) {
        error = "cannot open the file";
        return false;
    }
    if (std::filesystem::is_directory(st)) {
        error = "it is a directory, not a file";
        return false;
    }
    if (!std::filesystem::is_regular_file(st)) {
        error = "it is not a regular file";
        return false;
    }
    uintmax_t length = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        error = "cannot open the file";
        return false;
    }
    if (length == 0) {
        error = "the file is empty";
        return false;
    }
    if (length % ENTRY_SIZE != 0) {
        error = "the file is " + std::to_string(length) +
                " bytes long, not a whole number of 16-byte entries (truncated, or not a book)";
        return false;
    }

    // One pass over the whole file proves the order that every lookup relies on; it reads in
    // blocks, so a large book costs no more memory than a small one.
    uint64_t count = uint64_t(length) / ENTRY_SIZE;
    std::vector<unsigned char> block(4096 * ENTRY_SIZE);
    hash_t previous = 0;
    for (uint64_t done = 0; done < count;) {
        uint64_t n = std::min<uint64_t>(count - done, 4096);
        if (!in.read(reinterpret_cast<char*>(block.data()), std::streamsize(n * ENTRY_SIZE))) {
            error = "cannot read the file";
            return false;
        }
        for (uint64_t i = 0; i < n; i++) {
            hash_t key = big_endian(&block[i * ENTRY_SIZE], 8);
            if (done + i > 0 && key < previous) {
                error = "entry " + std::to_string(done + i + 1) + " is out of key order (not a book, or a damaged one)";
                return false;
            }
            previous = key;
        }
        done += n;
    }

    in.clear();
    file_ = std::move(in);
    path_ = path;
    count_ = count;
    return true;
}

void Opening_Book::clear() {
    if (file_.is_open()) file_.close();
    file_.clear();
    path_.clear();
    count_ = 0;
}

bool Opening_Book::read_entry(uint64_t index, Book_Entry& e) const {
    unsigned char bytes[ENTRY_SIZE];
    file_.clear();
    file_.seekg(std::streamoff(index * ENTRY_SIZE), std::ios::beg);
    if (!file_.read(reinterpret_cast<char*>(bytes), ENTRY_SIZE)) return false;
    e = parse_entry(bytes);
    return true;
}

std::vector<Book_Entry> Opening_Book::entries(hash_t key) const {
    std::vector<Book_Entry> found;
    if (!loaded()) return found;
    // The first entry whose key is not below the wanted one.
    uint64_t lo = 0, hi = count_;
    Book_Entry e;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (!read_entry(mid, e)) return found;
        if (e.key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (uint64_t i = lo; i < count_; i++) {
        if (!read_entry(i, e) || e.key != key) break;
        found.push_back(e);
    }
    return found;
}

std::vector<Book_Move> Opening_Book::moves(const Board& b) const {
    std::vector<Book_Move> result;
    // a book holds standard games, and its castles are standard castles
    if (b.chess960) return result;
    for (const Book_Entry& e : entries(polyglot_key(b))) {
        if (e.weight == 0) continue;  // a weight of zero marks a move never to be played
        Move m = decode_book_move(b, e.move);
        if (m == NULL_MOVE) continue;
        auto same = std::find_if(result.begin(), result.end(), [&](const Book_Move& bm) { return bm.move == m; });
        if (same != result.end())
            same->weight += e.weight;
        else
            result.push_back({m, e.weight});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Book_Move& a, const Book_Move& b) { return a.weight > b.weight; });
    return result;
}

Move Opening_Book::choose(const Board& b) {
    if (!enabled || !loaded() || game_ply(b) >= max_plies) return NULL_MOVE;
    std::vector<Book_Move> list = moves(b);
    uint64_t total = 0;
    for (const Book_Move& bm : list) total += bm.weight;
    if (total == 0) return NULL_MOVE;
    // The remainder of a 64-bit draw: the same seed picks the same moves on every system.
    uint64_t pick = random_() % total;
    for (const Book_Move& bm : list) {
        if (pick < bm.weight) return bm.move;
        pick -= bm.weight;
    }
    return NULL_MOVE;  // not reached: the picks cover exactly the total
}

std::string describe_book_moves(const Board& b, const std::vector<Book_Move>& moves) {
    uint64_t total = 0;
    for (const Book_Move& bm : moves) total += bm.weight;
    std::string text;
    for (const Book_Move& bm : moves) {
        char line[64];
        unsigned percent = unsigned((uint64_t(bm.weight) * 200 + total) / (2 * total));  // rounded
        std::snprintf(line, sizeof line, " %s %u%%\n", b.to_san(bm.move).c_str(), percent);
        text += line;
    }
    if (moves.empty()) text += " no book moves\n";
    text += "\n";
    return text;
}
