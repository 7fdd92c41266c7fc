// The Universal Chess Interface: after a GUI's "uci" every line of the process goes to this
// dialect instead of the command table.
#pragma once

// Whether the process speaks UCI.
bool uci_mode();
// The handshake ("id", "option" lines, "uciok") and the switch of the session to UCI.
void enter_uci();
// One UCI command line; false for quit.
bool uci_execute(const char* line);
// Back to the console dialect with the options at their defaults, for fixtures that run many
// sessions in one process.
void leave_uci();

// A spin option as the dialect declares it, for the command line's flags that set the same
// thing (--threads, --hash, --elo): its range and default.
struct Spin_Declaration {
    int min, max, default_value;
};
Spin_Declaration uci_spin(const char* name);
