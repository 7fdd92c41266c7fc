// The opening book reader on any bytes. First as a file of its own: it is refused with a
// reason or loaded, and then probing any position is safe. Then as moves and weights filed
// under the keys of known positions: every book move offered is legal in its position and
// has a weight, and the choice is one of the moves offered.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "common.h"

namespace {

std::string scratch_path() {
    static const std::string path = "/tmp/garnock-fuzz-book-" + std::to_string(getpid()) + ".bin";
    return path;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void put(std::string& bytes, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; i--) bytes.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_up();
    static std::vector<Board> boards = [] {
        std::vector<Board> list;
        for (const std::string& fen : fuzz::positions()) list.push_back(board_from(fen));
        return list;
    }();
    const std::string path = scratch_path();
    static const bool cleanup = std::atexit([] { std::remove(scratch_path().c_str()); }) == 0;
    (void)cleanup;

    write_file(path, data, size);
    Opening_Book raw;
    std::string error;
    if (raw.load(path, error)) {
        if (raw.size() != size / 16 || size % 16 != 0) fuzz::fail("a book of the wrong size loaded");
        for (const Board& b : boards)
            for (const Book_Move& bm : raw.moves(b))
                if (!is_legal(b, bm.move)) fuzz::fail("illegal move from a raw book");
    } else if (error.empty()) {
        fuzz::fail("a refused book without a reason");
    }

    // Four bytes an entry: the move and the weight, filed under the key of position i.
    struct Filed {
        Book_Entry entry;
        size_t board;
    };
    std::vector<Filed> filed;
    for (size_t i = 0; i + 4 <= size && filed.size() < 512; i += 4) {
        size_t which = filed.size() % boards.size();
        Book_Entry e{polyglot_key(boards[which]), uint16_t(data[i] << 8 | data[i + 1]),
                     uint16_t(data[i + 2] << 8 | data[i + 3]), 0};
        filed.push_back({e, which});
    }
    if (filed.empty()) return 0;
    std::stable_sort(filed.begin(), filed.end(),
                     [](const Filed& a, const Filed& b) { return a.entry.key < b.entry.key; });
    std::string bytes;
    for (const Filed& f : filed) {
        put(bytes, f.entry.key, 8);
        put(bytes, f.entry.move, 2);
        put(bytes, f.entry.weight, 2);
        put(bytes, f.entry.learn, 4);
    }
    write_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Opening_Book book;
    if (!book.load(path, error)) fuzz::fail("a well-formed book refused: " + error);
    book.seed(size);
    for (const Board& b : boards) {
        std::vector<Book_Move> moves = book.moves(b);
        for (const Book_Move& bm : moves) {
            if (!is_legal(b, bm.move)) fuzz::fail("illegal book move");
            if (bm.weight == 0) fuzz::fail("a book move without weight");
        }
        Move chosen = book.choose(b);
        bool offered = std::any_of(moves.begin(), moves.end(), [&](const Book_Move& bm) { return bm.move == chosen; });
        if (chosen != NULL_MOVE && !offered) fuzz::fail("a choice that was not offered");
        if (chosen == NULL_MOVE && !moves.empty() && game_ply(b) < book.max_plies)
            fuzz::fail("no choice among offered moves");
        (void)describe_book_moves(b, moves);
    }
    return 0;
}
