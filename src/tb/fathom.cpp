// The tables through Debian's libfathom. The library finds the files itself, by name, in the
// directories of the path, and maps each lazily on its first probe. A damaged file would crash
// that probe (a read past its end), so every file is checked here first, and a position whose
// probe could reach a damaged table is never handed to the library.
//
// Threads: the library's win-draw-loss probe takes its own lock while it maps a table and may
// run on every search thread at once; its root probes and its set-up share state unguarded, so
// the engine ranks the root on the main thread before the helpers start, and loads only
// between searches.
//
// The library's own release (tb_free) leaves it unable to load again, and so does a load of an
// empty path: a new load goes straight over the old one, and "no tables" is this module's word
// alone, the library keeping what it had but never asked again.
#include <tbprobe.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "tb/tb.h"

namespace {

// A table's pieces: [side][kind], the side that the file name puts first as 0.
struct Material {
    uint8_t count[2][6] = {};
};

// The pieces that a table's name ("KQPvKR") lists, or false for a name that is none.
bool material_of(const std::string& stem, Material& m) {
    const size_t v = stem.find('v');
    if (v == std::string::npos || v == 0 || v + 1 >= stem.size()) return false;
    int side = 0;
    for (size_t i = 0; i < stem.size(); i++) {
        if (i == v) {
            side = 1;
            continue;
        }
        const char* kinds = "PRNBQK";  // in the order of Kind
        const char* at = std::strchr(kinds, stem[i]);
        if (!at) return false;
        m.count[side][at - kinds]++;
    }
    return m.count[0][KING] == 1 && m.count[1][KING] == 1;
}

// Whether one side's pieces in a table can come from a side of the board by captures and
// promotions: pawns only go, and each piece beyond the board's own needs a pawn that promoted.
bool side_reaches(const uint8_t (&board)[6], const uint8_t (&table)[6]) {
    if (table[PAWN] > board[PAWN]) return false;
    int promoted = 0;
    for (Kind k : {ROOK, KNIGHT, BISHOP, QUEEN}) promoted += std::max(0, table[k] - board[k]);
    return promoted <= board[PAWN] - table[PAWN];
}

// Whether a probe of b may read table t: the library probes the positions after captures too,
// and a table serves both colourings of its pieces.
bool reaches(const Board& b, const Material& t) {
    return (side_reaches(b.piece_counts[WHITE], t.count[0]) && side_reaches(b.piece_counts[BLACK], t.count[1])) ||
           (side_reaches(b.piece_counts[WHITE], t.count[1]) && side_reaches(b.piece_counts[BLACK], t.count[0]));
}

// The sizes of the standard files up to four pieces: a file of one of these names cut short
// still passes every other test one in 64 times.
// clang-format off
const std::map<std::string, long long> standard_sizes = {
    {"KBBvK.rtbw", 58000}, {"KBBvK.rtbz", 136272}, {"KBNvK.rtbw", 7632}, {"KBNvK.rtbz", 461840},
    {"KBPvK.rtbw", 81424}, {"KBPvK.rtbz", 75792}, {"KBvK.rtbw", 80}, {"KBvK.rtbz", 80}, {"KBvKB.rtbw", 1232},
    {"KBvKB.rtbz", 80}, {"KBvKN.rtbw", 2256}, {"KBvKN.rtbz", 80}, {"KBvKP.rtbw", 107472}, {"KBvKP.rtbz", 5968},
    {"KNNvK.rtbw", 1360}, {"KNNvK.rtbz", 80}, {"KNPvK.rtbw", 93200}, {"KNPvK.rtbz", 111056}, {"KNvK.rtbw", 80},
    {"KNvK.rtbz", 80}, {"KNvKN.rtbw", 1168}, {"KNvKN.rtbz", 80}, {"KNvKP.rtbw", 148048}, {"KNvKP.rtbz", 10640},
    {"KPPvK.rtbw", 25104}, {"KPPvK.rtbz", 8656}, {"KPvK.rtbw", 7824}, {"KPvK.rtbz", 4176}, {"KPvKP.rtbw", 245328},
    {"KPvKP.rtbz", 54480}, {"KQBvK.rtbw", 4944}, {"KQBvK.rtbz", 139088}, {"KQNvK.rtbw", 3600},
    {"KQNvK.rtbz", 156432}, {"KQPvK.rtbw", 12496}, {"KQPvK.rtbz", 32208}, {"KQQvK.rtbw", 7056},
    {"KQQvK.rtbz", 25936}, {"KQRvK.rtbw", 4560}, {"KQRvK.rtbz", 44112}, {"KQvK.rtbw", 272}, {"KQvK.rtbz", 5328},
    {"KQvKB.rtbw", 6672}, {"KQvKB.rtbz", 195216}, {"KQvKN.rtbw", 10064}, {"KQvKN.rtbz", 162640},
    {"KQvKP.rtbw", 58064}, {"KQvKP.rtbz", 205776}, {"KQvKQ.rtbw", 16528}, {"KQvKQ.rtbz", 6736},
    {"KQvKR.rtbw", 20496}, {"KQvKR.rtbz", 309008}, {"KRBvK.rtbw", 2832}, {"KRBvK.rtbz", 261776},
    {"KRNvK.rtbw", 2320}, {"KRNvK.rtbz", 295632}, {"KRPvK.rtbw", 5136}, {"KRPvK.rtbz", 12944},
    {"KRRvK.rtbw", 1936}, {"KRRvK.rtbz", 53520}, {"KRvK.rtbw", 208}, {"KRvK.rtbz", 8272}, {"KRvKB.rtbw", 32912},
    {"KRvKB.rtbz", 9936}, {"KRvKN.rtbw", 100048}, {"KRvKN.rtbz", 93200}, {"KRvKP.rtbw", 179408},
    {"KRvKP.rtbz", 193424}, {"KRvKR.rtbw", 12944}, {"KRvKR.rtbz", 3408}};
// clang-format on

const unsigned char WDL_MAGIC[4] = {0x71, 0xe8, 0x23, 0x5d};
const unsigned char DTZ_MAGIC[4] = {0xd7, 0x66, 0x0c, 0xa5};

// Why a table file cannot be read whole, or "" when it can: its magic number, and a size that
// a complete file has (its data in blocks of 64 bytes and a 16-byte tail, or the standard
// file's size where the name is a standard one).
std::string file_fault(const std::filesystem::path& file, const std::string& name, bool wdl) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot be opened";
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), 4);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!in || error) return "cannot be read";
    if (std::memcmp(magic, wdl ? WDL_MAGIC : DTZ_MAGIC, 4) != 0) return "is not a Syzygy table";
    const auto standard = standard_sizes.find(name);
    if (standard != standard_sizes.end() ? size != uintmax_t(standard->second) : size % 64 != 16) return "is cut short";
    return "";
}

// The damaged tables of the loaded path, by kind of file.
std::vector<Material> damaged_wdl, damaged_dtz;
int loaded_men = 0;
std::string loaded_path;

bool blocked_by(const Board& b, const std::vector<Material>& damaged) {
    for (const Material& t : damaged)
        if (reaches(b, t)) return true;
    return false;
}

std::vector<std::string> directories_of(const std::string& path) {
    std::vector<std::string> dirs;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(':', start), path.size());
        if (end > start) dirs.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

bool tablebases_supported() { return true; }

int tablebase_men() { return loaded_men; }

const std::string& tablebase_path() { return loaded_path; }

Tablebase_Load load_tablebases(const std::string& path) {
    loaded_men = 0;
    loaded_path.clear();
    damaged_wdl.clear();
    damaged_dtz.clear();
    Tablebase_Load load;
    if (path.empty() || path == "<empty>") {
        load.message = "Syzygy tables: none (no path)";
        return load;
    }

    std::vector<std::string> problems, missing, empty;
    int good_men = 0;                  // of the largest sound win-draw-loss file
    std::map<std::string, bool> seen;  // the first directory that holds a name is the one probed
    for (const std::string& dir : directories_of(path)) {
        std::error_code error;
        std::filesystem::directory_iterator entry(dir, error);
        if (error) {
            missing.push_back(dir);
            continue;
        }
        int files = 0;
        // Stepped with an error code: a directory that fails half-way is read as far as it goes.
        for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (name.size() < 6) continue;
            const std::string ext = name.substr(name.size() - 5);
            if (ext != ".rtbw" && ext != ".rtbz") continue;
            const std::string stem = name.substr(0, name.size() - 5);
            Material m;
            if (!material_of(stem, m) || seen.count(name)) continue;
            seen[name] = true;
            files++;
            const bool wdl = ext == ".rtbw";
            const std::string why = file_fault(entry->path(), name, wdl);
            if (!why.empty()) {
                (wdl ? damaged_wdl : damaged_dtz).push_back(m);
                problems.push_back(name + " " + why);
                load.damaged++;
            } else {
                (wdl ? load.wdl_files : load.dtz_files)++;
                if (wdl) good_men = std::max(good_men, int(stem.size()) - 1);
            }
        }
        if (files == 0) empty.push_back(dir);
    }

    if (load.wdl_files > 0) {
        bool ok = false;
        // The library writes its own complaints about files (and about its own release of the
        // tables before) to both standard streams; the checks above have said what matters.
        with_streams_silenced([&] { ok = tb_init(path.c_str()); });
        // A damaged file the library would take still counts in its largest table.
        if (ok) loaded_men = std::min(int(TB_LARGEST), good_men);
    }
    if (loaded_men > 0) loaded_path = path;
    load.men = loaded_men;

    std::string text;
    if (loaded_men > 0) {
        text = "Syzygy tables: " + plural(load.wdl_files, "win-draw-loss file", "win-draw-loss files") + " and " +
               plural(load.dtz_files, "distance-to-zeroing file", "distance-to-zeroing files") + ", up to " +
               std::to_string(loaded_men) + " pieces";
    } else {
        text = "Syzygy tables: none found in \"" + path + "\"";
        if (missing.empty() && empty.empty() && problems.empty()) text += ": no win-draw-loss file";
    }
    for (const std::string& dir : missing) text += "; no directory \"" + dir + "\"";
    for (const std::string& dir : empty) text += "; no table files (.rtbw, .rtbz) in \"" + dir + "\"";
    for (const std::string& p : problems) text += "; " + p + ", not probed";
    load.message = text;
    return load;
}

bool probe_wdl(const Board& b, Wdl& verdict) {
    if (!damaged_wdl.empty() && blocked_by(b, damaged_wdl)) return false;
    const unsigned r = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0,
                                    b.en_passant, b.to_move == WHITE);
    if (r == TB_RESULT_FAILED) return false;
    verdict = Wdl(int(r) - 2);
    return true;
}

bool rank_root_moves(const Board& b, bool repeated, bool rule50, Tablebase_Root& out) {
    out.count = 0;
    if (loaded_men == 0 || !tablebase_candidate(b, loaded_men) || blocked_by(b, damaged_wdl)) return false;
    static TbRootMoves ranked;  // large; the main thread alone ranks, between searches
    const bool by_dtz =
        !blocked_by(b, damaged_dtz) &&
        tb_probe_root_dtz(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                          b.half_move_clock, 0, b.en_passant, b.to_move == WHITE, repeated, rule50, &ranked) != 0;
    if (!by_dtz && tb_probe_root_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                     b.half_move_clock, 0, b.en_passant, b.to_move == WHITE, rule50, &ranked) == 0)
        return false;
    out.by_dtz = by_dtz;
    // The library's scores: a sure win or loss at the mate bound less its longest mate, a result
    // the fifty-move rule spoils nearer zero.
    constexpr int SURE = TB_VALUE_MATE - TB_MAX_MATE_PLY - 1;
    for (unsigned i = 0; i < ranked.size && out.count < 256; i++) {
        const TbRootMove& r = ranked.moves[i];
        const Kind promotions[] = {NULL_KIND, QUEEN, ROOK, BISHOP, KNIGHT};
        const unsigned p = TB_MOVE_PROMOTES(r.move);
        const Move wanted = make_move(Coord(TB_MOVE_FROM(r.move)), Coord(TB_MOVE_TO(r.move)), b.to_move, PAWN,
                                      NULL_KIND, p < 5 ? promotions[p] : NULL_KIND);
        const Move m = find_legal_move(b, wanted);
        if (m == NULL_MOVE) return false;  // the library and the board disagree: trust neither
        const Wdl verdict = r.tbScore >= SURE   ? WDL_WIN
                            : r.tbScore > 0     ? WDL_CURSED_WIN
                            : r.tbScore == 0    ? WDL_DRAW
                            : r.tbScore > -SURE ? WDL_BLESSED_LOSS
                                                : WDL_LOSS;
        out.moves[out.count++] = {m, r.tbRank, verdict};
    }
    return out.count > 0;
}
