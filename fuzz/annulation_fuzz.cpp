// The reader of the companion file of an undo on any text: what it reads is written back in
// one form, which reads back as itself; a text it refuses is never half taken.
#include "annulation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string texte(reinterpret_cast<const char*>(data), size);
    const std::string relue = annulation_relue(texte);
    if (relue.empty()) return 0;
    if (annulation_relue(relue) != relue) std::abort();
    if (relue.compare(0, 2, "D\t") != 0) std::abort();
    return 0;
}
