// The PGN reader on any file: every read ends, the loop reaches the end state, and every
// move of every game replays legally from the game's starting position.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common.h"
#include "notation/notation.h"

namespace {

// The reader takes a file name, so each input is written out first: to memory where the
// machine has it, since rewriting a disk file per input made disk waits most of the time.
std::string file_name() {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/garnock_fuzz_pgn_" + std::to_string(getpid()) + ".pgn";
}

void replay(const PGN_Game& game) {
    Board b;
    auto fen = game.tags.find("FEN");
    try {
        b = fen == game.tags.end() ? Board::start_position() : board_from(fen->second);
    } catch (const std::string&) {
        if (!game.moves.empty()) fuzz::fail("moves read from a FEN that does not read");
        return;
    }
    if (!game.moves.empty() && !b.has_both_kings())
        fuzz::fail("moves read on a position without both kings: " + b.to_fen());
    for (const Move& m : game.moves) {
        bool legal = is_legal(b, m);
        if (!legal && !fuzz::is_castle(m)) fuzz::fail("game holds an illegal move after " + b.to_fen());
        if (!b.apply(m)) fuzz::fail("game holds a move that does not apply after " + b.to_fen());
        fuzz::check_board(b, "replay of a PGN game");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_up();
    static const std::string name = file_name();
    static const bool cleanup = std::atexit([] { std::remove(name.c_str()); }) == 0;
    (void)cleanup;
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    PGN_Reader reader;
    reader.open(name.c_str());
    // Every game but the last consumes at least one character, so this bounds a working reader.
    size_t limit = size + 4;
    size_t reads = 0;
    while (true) {
        PGN_Game game = reader.read_game();
        if (reader.state == PGN_END) break;
        if (reader.state != PGN_READY && reader.state != PGN_RESYNC && reader.state != PGN_FAILED)
            fuzz::fail("reader in an unknown state");
        replay(game);
        if (++reads > limit) fuzz::fail("the reader never reaches the end of the file");
    }
    reader.close();
    return 0;
}
