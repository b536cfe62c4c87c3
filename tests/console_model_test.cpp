#include "test_support.h"

TEST(ConsoleModel, WritesAtCursor) {
    ConsoleVirtuelle console;
    gotoxy(3, 2);
    cprintf("abc");
    EXPECT_EQ(console.texte(3, 2, 3), "abc");
}
