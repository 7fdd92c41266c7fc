// The build without tables (Windows has no libfathom): nothing loads and nothing is in them.
#include "tb/tb.h"

bool tablebases_supported() { return false; }

int tablebase_men() { return 0; }

const std::string& tablebase_path() {
    static const std::string none;
    return none;
}

Tablebase_Load load_tablebases(const std::string& path) {
    Tablebase_Load load;
    load.message = path.empty() || path == "<empty>" ? "Syzygy tables: none (no path)"
                                                     : "Syzygy tables: this build cannot read them";
    return load;
}

bool probe_wdl(const Board&, Wdl&) { return false; }

bool rank_root_moves(const Board&, bool, bool, Tablebase_Root& out) {
    out.count = 0;
    return false;
}
