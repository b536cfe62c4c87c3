// talvine: with no argument the account book on the terminal, else the command line's option.
#include "options.h"
#include "session.h"

#include <iostream>

int main(int argc, char* argv[]) {
    if (argc < 2) return session_console();
    return execute_options(argc - 1, argv + 1, std::cout, std::cerr);
}
