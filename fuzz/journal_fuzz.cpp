// The journal reader and its take-up on any bytes, found beside an account (its own journal, or
// a copy of a two-account one). Two accounts whose balances their entries give lie in the
// account folder with their companions, and files are put at each name the journal's other
// account stands for that stays in a scratch folder, so that a wrong check has something to
// reach. Whatever the journal holds, nothing is written outside the account folder (writes are
// confined to it), no file is made there but the accounts' own, every account is still one whose
// balances its entries give, an account a journal removes is kept by a backup, a journal
// refused or dropped changes no file but the journals and prepared files, and a journal that
// leaves nothing pending is gone.
#include "dossier_fuzz.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "sauvegarde.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace dossier_fuzz;

namespace {

// An account of one entry of -10.00, its balances those its entries give.
std::string compte(char numero) {
    std::string octets(93 + 60, '\0');
    octets[0] = numero;
    octets[17] = 2; // suivant 2: one entry
    const auto montant = [&](std::size_t position, std::int32_t francs) {
        std::memcpy(&octets[position], &francs, sizeof francs);
        octets[position + 6] = 1; // valid
    };
    montant(21, 1000);                                    // solde_banque
    montant(28, 990);                                     // solde_reel
    montant(35, 1000);                                    // solde_banque_init
    montant(42, 1000);                                    // solde_reel_init
    montant(93 + 39, -10);                                // the entry's amount
    octets[93 + 56 + 2] = static_cast<char>(1970 & 0xff); // unmarked: year 1970
    octets[93 + 56 + 3] = static_cast<char>(1970 >> 8);
    return octets;
}

bool journal_ou_prepare(const std::string& nom) {
    const auto finit = [&](const char* fin) {
        const std::string f = fin;
        return nom.size() >= f.size() && minuscules(nom.substr(nom.size() - f.size())) == f;
    };
    return finit(".jnl") || finit(".jnd") || finit(".nouveau");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cree("talvine-journal");
    return 0;
}

// Byte 0 chooses: bit 0 the size and check set here (so that most inputs get past them), bit 1
// the journal is a two-account copy (".jnd") rather than the account's own (".jnl"), bit 2 the
// same bytes also lie as the other account's copy, bit 3 the account taken up is DEF rather
// than ABC. The bytes after it are the journal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned choix = data[0];
    std::string journal(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((choix & 1) && journal.size() >= sizeof(Entete_journal)) {
        const std::uint64_t taille = journal.size();
        std::memcpy(&journal[offsetof(Entete_journal, taille)], &taille, sizeof taille);
        std::string zero = journal;
        std::memset(&zero[offsetof(Entete_journal, controle)], 0, 8);
        zero[offsetof(Entete_journal, fait)] = 0;
        const std::uint64_t c = controle_octets(zero.data(), zero.size());
        std::memcpy(&journal[offsetof(Entete_journal, controle)], &c, sizeof c);
    }
    const std::string ici = choix & 8 ? "compte/DEF.cpt" : "compte/ABC.cpt";
    const std::string la_bas = choix & 8 ? "compte/ABC.cpt" : "compte/DEF.cpt";
    const char* extension = choix & 2 ? ".jnd" : ".jnl";

    const Entree entree;
    ecrit("compte/ABC.cpt", compte('A'));
    ecrit("compte/DEF.cpt", compte('D'));
    ecrit("compte/ABC.aut", "AUT");
    ecrit("compte/ABC.rap", "F 1\r\n");
    ecrit(ici + extension, journal);
    if (choix & 4) ecrit(la_bas + ".jnd", journal);
    if (journal.size() >= sizeof(Entete_journal)) {
        const std::string autre = journal.substr(offsetof(Entete_journal, autre), 81).c_str();
        place("compte/" + autre, compte('X'));
        place(autre, compte('Y'));
        place("compte/" + autre + ".jnd", journal);
    }
    sauvegardes_nouvelle_execution();
    const auto avant = arbre();

    confine_ecritures("compte");
    const Reprise_journal reprise = Reprend_journaux(chemin_systeme(ici.c_str()), regles_compte());
    if (ecritures_hors_dossier() != 0) std::abort();
    confine_ecritures(nullptr);

    const auto apres = arbre();
    for (const auto& [nom, octets] : apres) {
        if (avant.count(nom) == 0 && !journal_ou_prepare(nom) &&
            nom.find("sauvegardes") == std::string::npos &&
            nom.find(".verrou") == std::string::npos)
            std::abort();
        const bool compte_la = nom.size() > 4 && minuscules(nom.substr(nom.size() - 4)) == ".cpt";
        if (compte_la && octets != "/" && avant.count(nom) && octets != avant.at(nom) &&
            !compte_coherent(octets))
            std::abort();
    }
    // An account removed (undo taking back a file its change made) lies in a backup.
    for (const auto& [nom, octets] : avant) {
        const bool compte_la = nom.size() > 4 && minuscules(nom.substr(nom.size() - 4)) == ".cpt";
        if (!compte_la || octets == "/" || apres.count(nom) != 0) continue;
        bool garde = false;
        for (const auto& [copie, octets_copie] : apres)
            garde =
                garde || (copie.find("sauvegardes") != std::string::npos && octets_copie == octets);
        if (!garde) std::abort();
    }
    if (reprise == Reprise_journal::refusee || reprise == Reprise_journal::abandonnee)
        for (const auto& [nom, octets] : avant)
            if (!journal_ou_prepare(nom) && nom.find("sauvegardes") == std::string::npos &&
                (apres.count(nom) == 0 || apres.at(nom) != octets))
                std::abort();
    // Only the account's journal file may stay once taken up, holding none (one that does not
    // begin as a journal does).
    const auto reste = apres.find(ici + extension);
    if (reprise != Reprise_journal::en_attente && reprise != Reprise_journal::bloquee &&
        reste != apres.end() &&
        (std::string(extension) != ".jnl" || reste->second.compare(0, 8, "TALVJNL1") == 0))
        std::abort();
    return 0;
}
