// The options of talvine, one table entry each; the help is built from the table.
#include "options.h"

#include "export.h"
#include "part1.h"
#include "rejeu.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// One row of the command line's table. The rows are filled by position, so a field added or moved
// here shifts the values of OPTIONS.
struct Option {
    const char* nom;
    const char* parametres; // as the help shows them, "" for none
    // An exact count when suite is false, a minimum when it is true.
    int nombre;             // parameters that follow the option
    bool suite;             // the last one may be followed by more of its kind
    const char* aide;       // a line end starts a line under the first
    // Receives the words after the option's name; execute_options has checked their count against
    // nombre and suite, so an action may read its first `nombre` parameters untested.
    int (*action)(const char* const* parametres, int nombre, std::ostream& sortie,
                  std::ostream& erreurs);
};

// Declared ahead because OPTIONS holds the addresses of these functions while aide itself walks
// OPTIONS.
int aide(const char* const*, int, std::ostream& sortie, std::ostream&);
int version(const char* const*, int, std::ostream& sortie, std::ostream&);
int exporte(const char* const* parametres, int nombre, std::ostream& sortie, std::ostream& erreurs);
int rejoue_touches(const char* const* parametres, int nombre, std::ostream& sortie,
                   std::ostream& erreurs);

// The help lists the options in this order. With suite true, --export lets extra words through for
// every format, which leaves exporte to refuse them for a CSV.
const Option OPTIONS[] = {
    {"--help", "", 0, false, "affiche cette aide", aide},
    {"--version", "", 0, false, "affiche la version", version},
    {"--export", "FORMAT FICHIER.cpt", 2, true,
     "écrit le compte sur la sortie standard ;\nFORMAT csv, csv-fr (tableur français), ou "
     "journal\n(hledger, ledger), qui prend plusieurs comptes : FICHIER.cpt...",
     exporte},
    {"--replay", "TOUCHES", 1, false,
     "joue sans terminal les touches du fichier TOUCHES,\npuis écrit l'écran final sur la sortie "
     "standard",
     rejoue_touches},
};

const char ESSAYEZ[] = "Essayez « talvine --help ».\n";

// Serves both the measuring and the printing pass of aide, so the two agree on the width. The
// first character of parametres is read, so it must be "" and not null.
std::string syntaxe(const Option& option) {
    return *option.parametres == '\0' ? option.nom
                                      : std::string(option.nom) + ' ' + option.parametres;
}

int aide(const char* const*, int, std::ostream& sortie, std::ostream&) {
    sortie << "Utilisation : talvine [OPTION]\n"
              "Livre de comptes bancaires personnels, en mode texte. Sans option, talvine\n"
              "s'ouvre sur le compte courant du dossier où il est lancé. Au menu principal,\n"
              "F5 rapproche le compte du relevé de la banque (fichier OFX, QFX, QIF ou CSV).\n\n"
              "Options :\n";
    // Counted in bytes, which match columns as long as names and parameters stay ASCII.
    std::size_t largeur = 0;
    for (const Option& option : OPTIONS)
        largeur = std::max(largeur, syntaxe(option).size());
    for (const Option& option : OPTIONS) {
        const std::string texte = syntaxe(option);
        // largeur is the longest syntax, so this unsigned subtraction cannot wrap and leaves at
        // least two blanks. Here it is 27 (--export): the 16 bytes of "--replay TOUCHES" get 13
        // blanks, and the help text starts after 2 + 27 + 2 = 31 columns, the indent given to
        // continuation lines.
        sortie << "  " << texte << std::string(largeur + 2 - texte.size(), ' ');
        for (const char* c = option.aide; *c != '\0'; ++c)
            sortie << (*c == '\n' ? '\n' + std::string(largeur + 4, ' ') : std::string(1, *c));
        sortie << '\n';
    }
    sortie << "\nStatut de sortie : 0 réussite, 1 échec, " << STATUT_USAGE
           << " ligne de commande incorrecte.\n"
              "Voir le manuel talvine(1).\n";
    return 0;
}

int version(const char* const*, int, std::ostream& sortie, std::ostream&) {
    sortie << VERSION_TALVINE << " : livre de comptes bancaires personnels.\n";
    return 0;
}

int exporte(const char* const* parametres, int nombre, std::ostream& sortie,
            std::ostream& erreurs) {
    Format_export format;
    if (std::strcmp(parametres[0], "csv") == 0)
        format = Format_export::csv;
    else if (std::strcmp(parametres[0], "csv-fr") == 0)
        format = Format_export::csv_fr;
    else if (std::strcmp(parametres[0], "journal") == 0)
        format = Format_export::journal;
    else {
        erreurs << "talvine : format d'export inconnu « " << parametres[0]
                << " » (csv, csv-fr ou journal)\n"
                << ESSAYEZ;
        return STATUT_USAGE;
    }
    // nombre counts the format as well: "journal A.cpt B.cpt" arrives as 3 and passes on two
    // files.
    if (format == Format_export::journal)
        return exporte_journal(parametres + 1, nombre - 1, sortie, erreurs);
    // A CSV holds one account.
    if (nombre > 2) {
        // Index 0 is the format and 1 the account, so 2 is the first word too many.
        erreurs << "talvine : argument en trop « " << parametres[2] << " »\n" << ESSAYEZ;
        return STATUT_USAGE;
    }
    return exporte_compte(parametres[1], format, sortie, erreurs);
}

int rejoue_touches(const char* const* parametres, int, std::ostream& sortie,
                   std::ostream& erreurs) {
    return rejoue(parametres[0], sortie, erreurs);
}

} // namespace

int execute_options(int nombre, const char* const* arguments, std::ostream& sortie,
                    std::ostream& erreurs) {
    // Must come before the loop, which reads arguments[0].
    if (nombre < 1) {
        erreurs << "talvine : aucune option\n" << ESSAYEZ;
        return STATUT_USAGE;
    }
    for (const Option& option : OPTIONS) {
        if (std::strcmp(arguments[0], option.nom) != 0) continue;
        // nombre includes the option itself: "--export csv" gives 2 - 1 = 1, below the 2 required.
        if (nombre - 1 < option.nombre) {
            erreurs << "talvine : " << option.nom << " demande " << option.parametres << '\n'
                    << ESSAYEZ;
            return STATUT_USAGE;
        }
        if (nombre - 1 > option.nombre && !option.suite) {
            erreurs << "talvine : argument en trop « " << arguments[option.nombre + 1] << " »\n"
                    << ESSAYEZ;
            return STATUT_USAGE;
        }
        const int statut = option.action(arguments + 1, nombre - 1, sortie, erreurs);
        // A text that did not reach its reader is a failure (a full disk, a closed pipe).
        if (statut == 0 && !sortie.flush()) {
            // The stream's state also keeps an earlier failed write, not just a failed flush. A
            // non-zero status skips this test and is returned unchanged.
            erreurs << "talvine : la sortie n'a pas pu être écrite en entier\n";
            return 1;
        }
        return statut;
    }
    // Reached when no name matched exactly; abbreviations are not recognised.
    erreurs << "talvine : option inconnue « " << arguments[0] << " »\n" << ESSAYEZ;
    return STATUT_USAGE;
}
