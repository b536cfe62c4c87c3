// The real terminal, through ncursesw, for the lifetime of one Terminal object: code page
// 437 shown as its characters, UTF-8 typing turned into code page 437, PC key codes, the
// two attributes in colour. The terminal is given back sane on every way out.
#pragma once

class Terminal {
  public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
};
