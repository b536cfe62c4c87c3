// Adds two fixed amounts and prints the sum in a width of 13: "         0.89".
#include "montant.h"

#include <iostream>

int main() {
    const TMontant M1(1, 1);
    const TMontant M2(0, -12);
    const TMontant M = M1 + M2;
    std::cout.width(13);
    std::cout << M;
    return 0;
}
