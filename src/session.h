// talvine on the real terminal: what it does when started with no option.
#pragma once

// The console set up for the whole run, then part2 on the codes file "code.gec"; the
// terminal given back before any message reaches the standard error. The exit status.
int session_console();
