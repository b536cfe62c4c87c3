// The screen zones that code_editor blanks.
#pragma once

void eff_esp_trav(); // blanks the work area, lines 16-21
void eff_esp_fich(); // blanks the file area, lines 2-14
