// talvine on the real terminal: what it does when started with no option, and the run itself,
// which the scripted console of --replay shares. Also the exit status of a command line that is
// not understood, which the scripted run gives too.
#pragma once

#include <iosfwd>

// Exit status of a command line that is not understood.
constexpr int STATUT_USAGE = 2;

// talvine on the console in place (the terminal's or the scripted one): dates printed day
// first, the 80x25 text screen blank in the normal colours, the cursor hidden; then part2 on
// the codes file "code.gec", its messages to `erreurs`. Its exit status.
int lance_session(std::ostream& erreurs);

// The console set up for the whole run, then part2 on the codes file "code.gec"; the
// terminal given back before any message reaches the standard error. The exit status.
int session_console();
