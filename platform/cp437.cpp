#include "cp437.h"

std::string cp437_vers_utf8(const char* octets, std::size_t taille) {
    std::string texte;
    for (std::size_t i = 0; i < taille && octets[i] != '\0'; ++i) {
        const char32_t point = cp437::TABLE[static_cast<unsigned char>(octets[i])];
        if (point < 0x80) {
            texte += static_cast<char>(point);
        } else if (point < 0x800) {
            texte += static_cast<char>(0xC0 | (point >> 6));
            texte += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            texte += static_cast<char>(0xE0 | (point >> 12));
            texte += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            texte += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return texte;
}
