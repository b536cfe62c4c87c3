// The real terminal through ncursesw: the screen model is drawn whenever a key is awaited,
// keys are decoded to PC key codes, and the terminal is given back sane on every way out.
#include "terminal.h"

#include "cp437.h"
#include "screen.h"

// console.h declares a getch of its own, which would clash with the one of curses;
// only its key codes are needed here.
#define getch console_getch
#include "console.h"
#undef getch

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wchar.h>

// Last: its macros (erase, move, clear...) would spoil the headers above.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

constexpr std::chrono::milliseconds INTERVALLE_SONDAGE{10};
constexpr int RIEN = -1;    // no key came
constexpr int IGNOREE = -2; // a key the program never sees

// Long enough for a sequence of the terminal after Esc, short enough not to be felt.
constexpr int DELAI_ESC_MS = 25;

// Signals that end the program: the terminal is given back first.
constexpr std::array<int, 5> SIGNAUX_FATALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
// Every signal whose handling is changed while the terminal is up (curses takes the last two).
constexpr std::array<int, 7> SIGNAUX = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                        SIGABRT, SIGTSTP, SIGWINCH};

// What a signal handler needs to give the terminal back: only async-signal-safe calls.
volatile std::sig_atomic_t terminal_ouvert = 0;
struct termios reglages_origine;
char sequence_sortie[256];
std::size_t longueur_sortie = 0;

void rend_terminal_brut() {
    if (!terminal_ouvert) return;
    std::size_t ecrit = 0;
    while (ecrit < longueur_sortie) {
        ssize_t n = write(STDOUT_FILENO, sequence_sortie + ecrit, longueur_sortie - ecrit);
        if (n <= 0) break;
        ecrit += static_cast<std::size_t>(n);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &reglages_origine);
}

extern "C" void sur_signal_fatal(int signal) {
    rend_terminal_brut();
    std::signal(signal, SIG_DFL);
    std::raise(signal); // delivered with its default action once this handler returns
}

// The terminal's own sequences that leave the program's modes.
void prepare_sequence_sortie() {
    longueur_sortie = 0;
    for (const char* nom : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        const char* valeur = tigetstr(nom);
        if (valeur == nullptr || valeur == reinterpret_cast<const char*>(-1)) continue;
        std::size_t n = std::strlen(valeur);
        if (n > sizeof sequence_sortie - longueur_sortie) break;
        std::memcpy(sequence_sortie + longueur_sortie, valeur, n);
        longueur_sortie += n;
    }
}

// PC colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey) to curses colour.
constexpr std::array<short, 8> COULEUR_CURSES = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                 COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                 COLOR_YELLOW, COLOR_WHITE};

// Escape sequences that terminfo entries often lack (TERM=screen in tmux, for one).
struct SequenceUsuelle {
    const char* sequence;
    int code;
};
constexpr SequenceUsuelle SEQUENCES_USUELLES[] = {
    {"\033[A", key::up},        {"\033[B", key::down},  {"\033[C", key::right},
    {"\033[D", key::left},      {"\033OA", key::up},    {"\033OB", key::down},
    {"\033OC", key::right},     {"\033OD", key::left},  {"\033[H", key::home},
    {"\033OH", key::home},      {"\033[1~", key::home}, {"\033[7~", key::home},
    {"\033[F", key::end},       {"\033OF", key::end},   {"\033[4~", key::end},
    {"\033[8~", key::end},      {"\033[5~", key::pgup}, {"\033[6~", key::pgdn},
    {"\033[2~", key::ins},      {"\033[3~", key::del},  {"\033[3;5~", key::ctrl_del},
    {"\033[3^", key::ctrl_del}, {"\033[15~", key::f5},  {"\033[20~", key::f9},
    {"\033[21~", key::f10},     {"\033[17~", key::f6},  {"\033[18~", key::f7},
    {"\033OP", key::f1},        {"\033[11~", key::f1},  {"\033OS", key::f4},
    {"\033[14~", key::f4},      {"\033OR", key::f3},    {"\033[13~", key::f3},
};

// "Agrandissez le terminal à 80 colonnes sur 25 lignes", in code page 437.
constexpr const char* MESSAGE_TROP_PETIT =
    CP437("Agrandissez le terminal à 80 colonnes sur 25 lignes");

class BackendTerminal final : public ConsoleBackend {
  public:
    BackendTerminal();
    ~BackendTerminal() override;
    BackendTerminal(const BackendTerminal&) = delete;
    BackendTerminal& operator=(const BackendTerminal&) = delete;

    int lire_touche(const Ecran& ecran) override;
    bool touche_prete(const Ecran& ecran) override;

  private:
    void prepare_couleurs();
    void prepare_touches();
    void dessine(const Ecran& ecran);
    void dessine_trop_petit();
    void montre_curseur(int forme);
    void place(int y, int x, unsigned char caractere, attr_t attributs, short paire);
    void style(unsigned attribut, attr_t& attributs, short& paire);
    int touche_suivante(int delai_ms);
    int touche_speciale(wint_t code);
    int caractere(wint_t c);
    int prochain_de_la_suite();
    int apres_esc();
    void avale_sequence(wint_t introducteur);

    SCREEN* ecran_curses_ = nullptr;
    ConsoleBackend* precedent_ = nullptr;
    std::string locale_origine_;
    std::array<struct sigaction, SIGNAUX.size()> signaux_origine_{};
    std::array<wchar_t, 256> glyphes_{};
    bool couleurs_ = false;
    bool couleurs_vives_ = false;
    std::array<short, 128> paires_{}; // by background * 16 + foreground; 0 unallocated
    short prochaine_paire_ = 1;
    std::chrono::steady_clock::time_point prochain_sondage_{};
    std::vector<std::pair<int, int>> touches_definies_; // curses code, key code
    int touche_en_attente_ = RIEN;
    std::string suite_;   // the rest of a character typed as several (an ellipsis, the euro)
    std::string message_; // over the bottom line until the next key, code page 437
    bool a_effacer_ = true;
    int forme_montree_ = -1;
};

BackendTerminal* actif = nullptr;

void ferme_terminal() {
    BackendTerminal* backend = actif;
    actif = nullptr;
    delete backend;
}

[[noreturn]] void abandonne(const char* raison) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, raison);
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void terminal_perdu() {
    ferme_terminal();
    abandonne("terminal perdu");
}

bool assez_grand() {
    return COLS >= CONSOLE_COLONNES && LINES >= CONSOLE_LIGNES;
}

BackendTerminal::BackendTerminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) abandonne("il faut un terminal");
    // Checked apart first: curses would lose memory on a terminal it does not know.
    int erreur = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &erreur) != OK)
        abandonne("terminal inconnu (variable TERM)");
    // A terminal that cannot move its cursor (TERM=dumb) cannot show the screen.
    const char* deplacement = tigetstr("cup");
    const bool adressable = deplacement != nullptr && deplacement != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!adressable) abandonne("terminal sans adressage du curseur (variable TERM)");
    // UTF-8 even when the environment names no locale; only the character type changes,
    // so that numbers are still written the C way.
    if (const char* actuelle = std::setlocale(LC_CTYPE, nullptr)) locale_origine_ = actuelle;
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    for (std::size_t i = 0; i < SIGNAUX.size(); ++i)
        sigaction(SIGNAUX[i], nullptr, &signaux_origine_[i]);
    tcgetattr(STDIN_FILENO, &reglages_origine);

    ecran_curses_ = newterm(nullptr, stdout, stdin);
    if (ecran_curses_ == nullptr) abandonne("terminal inconnu (variable TERM)");
    set_term(ecran_curses_);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(DELAI_ESC_MS);
    prepare_couleurs();
    prepare_touches();
    for (int octet = 0; octet < 256; ++octet) {
        auto glyphe = static_cast<wchar_t>(cp437_vers_unicode(static_cast<unsigned char>(octet)));
        glyphes_[static_cast<std::size_t>(octet)] = wcwidth(glyphe) == 1 ? glyphe : L'?';
    }

    prepare_sequence_sortie();
    terminal_ouvert = 1;
    struct sigaction fatal {};
    fatal.sa_handler = sur_signal_fatal;
    sigemptyset(&fatal.sa_mask);
    for (int signal : SIGNAUX_FATALS)
        sigaction(signal, &fatal, nullptr);

    precedent_ = installe_backend(this);
}

BackendTerminal::~BackendTerminal() {
    installe_backend(precedent_);
    curs_set(1);
    endwin();
    terminal_ouvert = 0;
    delscreen(ecran_curses_);
    for (std::size_t i = 0; i < SIGNAUX.size(); ++i)
        sigaction(SIGNAUX[i], &signaux_origine_[i], nullptr);
    std::setlocale(LC_CTYPE, locale_origine_.c_str());
}

void BackendTerminal::prepare_couleurs() {
    couleurs_ = has_colors();
    if (!couleurs_) return;
    start_color();
    couleurs_vives_ = COLORS >= 16 && COLOR_PAIRS > static_cast<int>(paires_.size());
}

// Keys are known by the codes curses gives them; a sequence the terminal description
// lacks gets a code of its own.
void BackendTerminal::prepare_touches() {
    int libre = KEY_MAX + 1;
    for (const auto& usuelle : SEQUENCES_USUELLES) {
        int code = key_defined(usuelle.sequence);
        if (code < 0) continue; // a prefix of another key's sequence
        if (code == 0) {
            while (char* lie = keybound(libre, 0)) {
                std::free(lie);
                ++libre;
            }
            code = libre++;
            define_key(usuelle.sequence, code);
        }
        touches_definies_.emplace_back(code, usuelle.code);
    }
}

void BackendTerminal::style(unsigned attribut, attr_t& attributs, short& paire) {
    unsigned devant = attribut & 0x0F;
    unsigned fond = (attribut >> 4) & 0x07;
    attributs = A_NORMAL;
    paire = 0;
    if (!couleurs_) {
        if (devant >= 8) attributs |= A_BOLD;
        if (fond == 7) attributs |= A_REVERSE;
        return;
    }
    if (!couleurs_vives_ && devant >= 8) {
        attributs |= A_BOLD;
        devant &= 7;
    }
    short& allouee = paires_[fond * 16 + devant];
    if (allouee == 0 && prochaine_paire_ < COLOR_PAIRS) {
        short couleur_devant = COULEUR_CURSES[devant & 7];
        if (devant >= 8) couleur_devant = static_cast<short>(couleur_devant + 8);
        init_pair(prochaine_paire_, couleur_devant, COULEUR_CURSES[fond]);
        allouee = prochaine_paire_++;
    }
    paire = allouee;
}

void BackendTerminal::place(int y, int x, unsigned char caractere, attr_t attributs, short paire) {
    wchar_t texte[2] = {glyphes_[caractere], L'\0'};
    cchar_t cellule;
    setcchar(&cellule, texte, attributs, paire, nullptr);
    mvwadd_wch(stdscr, y, x, &cellule); // the bottom right cell reports an error, yet is drawn
}

void BackendTerminal::dessine(const Ecran& ecran) {
    if (!assez_grand()) {
        dessine_trop_petit();
        return;
    }
    if (a_effacer_) {
        werase(stdscr);
        clearok(curscr, TRUE);
        a_effacer_ = false;
    }
    for (int y = 0; y < CONSOLE_LIGNES; ++y)
        for (int x = 0; x < CONSOLE_COLONNES; ++x) {
            const Cellule& c =
                ecran.cellules[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            attr_t attributs;
            short paire;
            style(c.attribut, attributs, paire);
            place(y, x, c.caractere, attributs, paire);
        }
    if (!message_.empty()) {
        attr_t attributs;
        short paire;
        style(ATTR_SURBRILLANCE, attributs, paire);
        for (int x = 0; x < CONSOLE_COLONNES; ++x)
            place(CONSOLE_LIGNES - 1, x,
                  static_cast<std::size_t>(x) < message_.size()
                      ? static_cast<unsigned char>(message_[static_cast<std::size_t>(x)])
                      : ' ',
                  attributs, paire);
    }
    montre_curseur(ecran.forme_curseur);
    wmove(stdscr, ecran.y, ecran.x);
    wrefresh(stdscr);
}

void BackendTerminal::montre_curseur(int forme) {
    if (forme == forme_montree_) return;
    forme_montree_ = forme;
    if (forme == CURSEUR_CACHE) {
        curs_set(0);
        return;
    }
    // Some terminals' "very visible" sequence does not show a hidden cursor: normal first.
    curs_set(1);
    if (forme == CURSEUR_BLOC) curs_set(2);
}

void BackendTerminal::dessine_trop_petit() {
    werase(stdscr);
    montre_curseur(CURSEUR_CACHE);
    int largeur = COLS > 0 ? COLS : 1;
    for (int i = 0; MESSAGE_TROP_PETIT[i] != '\0' && i / largeur < LINES; ++i)
        place(i / largeur, i % largeur, static_cast<unsigned char>(MESSAGE_TROP_PETIT[i]), A_NORMAL,
              0);
    wrefresh(stdscr);
    a_effacer_ = true;
}

int BackendTerminal::lire_touche(const Ecran& ecran) {
    for (;;) {
        dessine(ecran);
        int touche = touche_en_attente_ >= 0 ? std::exchange(touche_en_attente_, RIEN)
                     : !suite_.empty()       ? prochain_de_la_suite()
                                             : touche_suivante(-1);
        if (touche >= 0 && assez_grand()) { // keys typed into a too small terminal are lost
            message_.clear();
            return touche;
        }
    }
}

// Polled before every entry of a listing: the terminal is looked at, and the screen drawn, at
// most once per INTERVALLE_SONDAGE, so that a long listing is not held up by it.
bool BackendTerminal::touche_prete(const Ecran& ecran) {
    if (touche_en_attente_ >= 0 || !suite_.empty()) return true;
    const auto maintenant = std::chrono::steady_clock::now();
    if (maintenant < prochain_sondage_) return false;
    prochain_sondage_ = maintenant + INTERVALLE_SONDAGE;
    dessine(ecran);
    while (touche_en_attente_ < 0) {
        int touche = touche_suivante(0);
        if (touche == RIEN) return false;
        if (touche >= 0) touche_en_attente_ = touche;
    }
    return true;
}

// delai_ms: -1 waits for a key, otherwise at most that long.
int BackendTerminal::touche_suivante(int delai_ms) {
    wtimeout(stdscr, delai_ms);
    wint_t c = 0;
    errno = 0;
    int r = wget_wch(stdscr, &c);
    if (r == ERR) {
        if (delai_ms < 0 && errno != EINTR) terminal_perdu();
        return RIEN;
    }
    return r == KEY_CODE_YES ? touche_speciale(c) : caractere(c);
}

int BackendTerminal::touche_speciale(wint_t code) {
    switch (code) {
    case KEY_RESIZE:
        a_effacer_ = true;
        return IGNOREE;
    case KEY_BACKSPACE:
        return key::backspace;
    case KEY_ENTER:
        return key::enter;
    case KEY_UP:
        return key::up;
    case KEY_DOWN:
        return key::down;
    case KEY_LEFT:
        return key::left;
    case KEY_RIGHT:
        return key::right;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
        return key::home;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
        return key::end;
    case KEY_PPAGE:
    case KEY_A3:
        return key::pgup;
    case KEY_NPAGE:
    case KEY_C3:
        return key::pgdn;
    case KEY_IC:
        return key::ins;
    case KEY_DC:
        return key::del;
    case KEY_F(1):
        return key::f1;
    case KEY_F(3):
        return key::f3;
    case KEY_F(4):
        return key::f4;
    case KEY_F(5):
        return key::f5;
    case KEY_F(6):
        return key::f6;
    case KEY_F(7):
        return key::f7;
    case KEY_F(8):
        return key::f8;
    case KEY_F(9):
        return key::f9;
    case KEY_F(10):
        return key::f10;
    default:
        for (const auto& [curses, touche] : touches_definies_)
            if (static_cast<wint_t>(curses) == code) return touche;
        return IGNOREE;
    }
}

int BackendTerminal::caractere(wint_t c) {
    switch (c) {
    case 0:
        return IGNOREE; // a 0 would announce an extended key
    case 27:
        return apres_esc();
    case 8:
    case 127:
        return key::backspace;
    case '\r':
    case '\n':
        return key::enter;
    default:
        if (c < 0x80) return static_cast<int>(c);
        // Only the letters and signs: the PC glyphs of the control codes are no keys.
        int octet = unicode_vers_cp437(static_cast<char32_t>(c));
        if (octet >= 0x80) return octet;
        if (const char* proche = texte_cp437_proche(static_cast<char32_t>(c))) {
            suite_ = proche;
            return prochain_de_la_suite();
        }
        // Said rather than dropped unseen.
        char message[CONSOLE_COLONNES + 1];
        std::snprintf(message, sizeof message,
                      CP437("Caractère U+%04X refusé : aucun équivalent à l'écran"),
                      static_cast<unsigned>(c));
        message_ = message;
        return IGNOREE;
    }
}

int BackendTerminal::prochain_de_la_suite() {
    const int octet = static_cast<unsigned char>(suite_.front());
    suite_.erase(0, 1);
    return octet;
}

// Esc alone, or the start of Alt+key (Esc then the key, at once).
int BackendTerminal::apres_esc() {
    wtimeout(stdscr, DELAI_ESC_MS);
    wint_t c = 0;
    int r = wget_wch(stdscr, &c);
    if (r == ERR) return key::esc;
    if (r == KEY_CODE_YES) {
        if (c == KEY_RESIZE) {
            a_effacer_ = true;
            return key::esc;
        }
        return IGNOREE;
    }
    switch (c) {
    case '\r':
    case '\n':
        return key::alt_enter;
    case 27:
        unget_wch(c);
        return key::esc;
    case '[':
    case 'O':
        avale_sequence(c);
        return IGNOREE;
    default:
        return IGNOREE;
    }
}

// The rest of a sequence no key is known by: parameters up to the final byte.
void BackendTerminal::avale_sequence(wint_t introducteur) {
    wtimeout(stdscr, DELAI_ESC_MS);
    wint_t c = 0;
    while (wget_wch(stdscr, &c) == OK) {
        if (introducteur == 'O' || (c >= 0x40 && c <= 0x7E)) return;
    }
}

} // namespace

Terminal::Terminal() {
    if (actif) throw std::logic_error("un seul Terminal ouvert");
    static bool fermeture_prevue = false; // exit() skips the destructors of local objects
    if (!fermeture_prevue) fermeture_prevue = std::atexit(ferme_terminal) == 0;
    actif = new BackendTerminal();
}

Terminal::~Terminal() {
    ferme_terminal();
}
