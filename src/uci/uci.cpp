// The UCI dialect over the one session: the handshake, the words of a line and the command
// they name, and the lines a running search answers in place, acts on, or holds for the loop.
#include "uci/uci.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "eval/eval.h"
#include "session/session.h"
#include "tb/tb.h"
#include "uci/internal.h"

namespace {

bool active = false;
Session_Link* previous_link = nullptr;
uint64_t previous_tt_slots = 0;
int previous_threads = 1;
Tablebase_Settings previous_tables;
std::string previous_tables_path;

enum class Verb { NONE, UCI, DEBUG, ISREADY, SETOPTION, REGISTER, UCINEWGAME, POSITION, GO, STOP, PONDERHIT, QUIT };

const struct {
    const char* word;
    Verb verb;
} verbs[] = {
    {"uci", Verb::UCI},           {"debug", Verb::DEBUG},
    {"isready", Verb::ISREADY},   {"setoption", Verb::SETOPTION},
    {"register", Verb::REGISTER}, {"ucinewgame", Verb::UCINEWGAME},
    {"position", Verb::POSITION}, {"go", Verb::GO},
    {"stop", Verb::STOP},         {"ponderhit", Verb::PONDERHIT},
    {"quit", Verb::QUIT},
};

// UCI words are separated by white space alone: quotes and semicolons are ordinary characters
// (a file name may hold them).
Words split(const char* line) {
    Words words;
    std::string word;
    for (const char* p = line; *p; p++) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The first word that is a command and its place; unknown words before it are passed over,
// so that "joho debug on" still switches debugging on.
Verb find_verb(const Words& words, size_t& at) {
    for (at = 0; at < words.size(); at++)
        for (const auto& v : verbs)
            if (words[at] == v.word) return v.verb;
    return Verb::NONE;
}

void handshake() {
    std::fprintf(Session::out, "id name Garnock %s\n", PROGRAM_VERSION);
    std::fprintf(Session::out, "id author the Garnock authors\n");
    declare_options();
    std::fprintf(Session::out, "uciok\n");
}

void set_debug(const Words& w, size_t at) {
    if (at + 1 < w.size() && (w[at + 1] == "on" || w[at + 1] == "off"))
        settings.debug = w[at + 1] == "on";
    else
        info_string("debug takes on or off");
}

}  // namespace

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void info_string(const std::string& text) { std::fprintf(Session::out, "info string %s\n", text.c_str()); }

bool read_number(const std::string& text, long long& value) {
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); i++) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 50);
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

Action during_search(const char* line) {
    Words w = split(line);
    size_t at;
    switch (find_verb(w, at)) {
    case Verb::ISREADY: std::fputs("readyok\n", Session::out); return Action::TAKE;
    case Verb::DEBUG: set_debug(w, at); return Action::TAKE;
    case Verb::REGISTER: return Action::TAKE;
    case Verb::NONE:
        if (!w.empty()) info_string("unknown command: " + w[0]);
        return Action::TAKE;
    case Verb::PONDERHIT: ponder_hit(); return Action::TAKE;
    case Verb::STOP: return Action::STOP;
    default: return Action::HOLD;
    }
}

bool uci_mode() { return active; }

void enter_uci() {
    // The prompt shown before this line would otherwise open the first line of the handshake.
    if (Session::batch_mode == 0 && !Session::prompt.empty()) std::fputc('\n', Session::out);
    Search_Engine& e = *Session::engine;
    if (!active) {
        previous_link = e.link();
        previous_tt_slots = e.tt_slots();
        previous_threads = e.threads();
        previous_tables = e.tablebase_settings();
        previous_tables_path = tablebase_path();
    }
    active = true;
    Session::batch_mode = 1;
    Session::running = false;
    // The front end is a program: the Windows input probe then looks at a pipe.
    Session::xboard = true;
    Session::pv.clear();
    // The first search must not pay for the cache's pages when its clock is short.
    prefault_pawn_cache();
    e.set_link(&uci_link());
    e.forget_ponder_result();
    handshake();
}

void leave_uci() {
    if (!active) return;
    Search_Engine& e = *Session::engine;
    e.set_link(previous_link);
    if (e.tt_slots() != previous_tt_slots) e.tt_resize(previous_tt_slots);
    e.set_threads(previous_threads);
    e.set_tablebase_settings(previous_tables);
    if (tablebase_path() != previous_tables_path) load_tablebases(previous_tables_path);
    active = false;
    reset_options();
    reset_go();
}

bool uci_execute(const char* line) {
    Words w = split(line);
    if (w.empty()) return true;
    size_t at;
    Verb verb = find_verb(w, at);
    if (verb == Verb::NONE || at > 0) info_string("unknown command: " + w[0]);
    switch (verb) {
    case Verb::NONE:
    case Verb::REGISTER:
    case Verb::STOP:       // no search to stop
    case Verb::PONDERHIT:  // nor one to hit
        break;
    case Verb::UCI: handshake(); break;
    case Verb::DEBUG: set_debug(w, at); break;
    case Verb::ISREADY: std::fputs("readyok\n", Session::out); break;
    case Verb::SETOPTION: set_option(w, at); break;
    case Verb::UCINEWGAME: new_game(); break;
    case Verb::POSITION: set_position(w, at); break;
    case Verb::GO: go(w, at); break;
    case Verb::QUIT: return false;
    }
    return true;
}
