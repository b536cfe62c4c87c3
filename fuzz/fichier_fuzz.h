// The bytes of one fuzz input as a file of its own, removed when the object goes, also when a
// check stops the input part way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

class Fichier_fuzz {
  public:
    Fichier_fuzz(const std::uint8_t* data, std::size_t size) {
        const int fd = mkstemp(nom_);
        if (fd < 0) std::abort();
        if (write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
        close(fd);
    }
    ~Fichier_fuzz() { unlink(nom_); }
    Fichier_fuzz(const Fichier_fuzz&) = delete;
    Fichier_fuzz& operator=(const Fichier_fuzz&) = delete;

    const char* nom() const { return nom_; }

  private:
    char nom_[32] = "/tmp/talvine-fuzz-XXXXXX";
};
