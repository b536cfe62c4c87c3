// Shared helpers of the tests: a fresh working folder, a fixed today, file bytes.
#pragma once

#include "tdate.h"
#include "virtual_console.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs each test in a new empty folder (removed afterwards), with today fixed to
// `aujourdhui_fixe()`, the scripted console installed and blank, the printer device a file
// of that folder (`imprimante`), and no file kept yet by the backups of the run. Afterwards no file
// stays protected, no write is made to fail, and the date print option and the printer setting are
// as they were.
class DossierTemporaire : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The date the tests see as today: 22/12/2026 unless a test changes it.
    static TDate& aujourdhui_fixe();

    ConsoleVirtuelle console;
    std::string dossier;
    std::string dossier_precedent;
    std::string imprimante;

  private:
    std::optional<std::string> imprimante_precedente;
    TDate::HowToPrint option_precedente = TDate::Iso;
};

// The bytes of a file; empty when it cannot be read.
std::string contenu_fichier(const std::string& nom);
void ecrit_fichier(const std::string& nom, const std::string& octets);
bool fichier_existe(const std::string& nom);
// Whether a journal is left at `nom`: anything there but the journal file an account keeps
// between its changes, holding none (empty, or not beginning as a journal does: its head
// cleared once its change was made).
bool journal_restant(const std::string& nom);
// Whether `nom`, a file of a folder's state, is that journal file kept, holding none, which a
// comparison of states leaves out.
bool journal_garde(const std::string& nom, const std::string& octets);
// Every file below `dossier` with its bytes: a link as "-> TARGET" (not followed), a folder
// as "/". Empty when the folder is missing.
std::map<std::string, std::string> arbre_de(const std::string& dossier);

// The bytes of a codes file holding `codes` (already in order), count record first.
std::string octets_codes(const std::vector<std::string>& codes);
// C1000, C1001, ...: `nombre` codes in order.
std::vector<std::string> codes_numerotes(int nombre);
