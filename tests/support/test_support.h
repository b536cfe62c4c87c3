// Shared helpers of the tests: a fresh working folder, a fixed today, file bytes.
#pragma once

#include "tdate.h"
#include "virtual_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs each test in a new empty folder (removed afterwards), with today fixed to
// `aujourdhui_fixe()` and the scripted console installed and blank.
class DossierTemporaire : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The date the tests see as today: 22/12/2026 unless a test changes it.
    static TDate& aujourdhui_fixe();

    ConsoleVirtuelle console;
    std::string dossier;
    std::string dossier_precedent;
};

// The bytes of a file; empty when it cannot be read.
std::string contenu_fichier(const std::string& nom);
void ecrit_fichier(const std::string& nom, const std::string& octets);
bool fichier_existe(const std::string& nom);

// The bytes of a codes file holding `codes` (already in order), count record first.
std::string octets_codes(const std::vector<std::string>& codes);
// C1000, C1001, ...: `nombre` codes in order.
std::vector<std::string> codes_numerotes(int nombre);
