// talvine on the real terminal: what it does when started with no option. Also the exit
// status of a command line that is not understood, which the scripted run gives too.
#pragma once

// Exit status of a command line that is not understood.
constexpr int STATUT_USAGE = 2;

// The console set up for the whole run, then part2 on the codes file "code.gec"; the
// terminal given back before any message reaches the standard error. The exit status.
int session_console();
