// The floor of start-up and memory: the least a curses program does to show one screen.
#include <curses.h>

int main() {
    initscr();
    mvaddstr(0, 0, "TALVINE");
    refresh();
    endwin();
    return 0;
}
