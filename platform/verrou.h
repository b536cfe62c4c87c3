// One program at a time on a file: an advisory lock of the file system, held on a lock file
// beside it (its name and ".verrou"), since the file itself is replaced by rename and a lock
// on it would be lost with its old copy. The system releases the lock when the process ends,
// however it ends, so a crash never leaves a file locked.
#pragma once

#include <string>

// The lock of one file, held from prend until rend or the object's end. Two objects conflict
// even in one process, so a program can lock two files and be refused a second lock on one.
class Verrou {
  public:
    enum class Prise {
        prise,      // held now
        occupee,    // another lock holds it
        impossible, // the lock file cannot be made (a protected folder, a missing one)
        lien        // the file is a symbolic link, which no write goes through: not taken
    };

    Verrou() = default;
    ~Verrou();
    Verrou(Verrou&& autre) noexcept;
    Verrou& operator=(Verrou&& autre) noexcept;
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;

    // Takes the lock of `nom`, without waiting, the lock held before released first. Once
    // taken, what a replacement stopped midway left at nom + ".tmp" (a file, or a link, dangling
    // or not) is removed: no other program can be writing it now.
    Prise prend(const char* nom);
    // Releases the lock; its lock file is removed. Nothing when none is held.
    void rend();
    bool tenu() const { return descripteur_ >= 0; }
    // Whether this object holds the lock of `nom` (under whatever spelling of its name).
    bool est_celui_de(const char* nom) const;

  private:
    int descripteur_ = -1;
    std::string chemin_; // of the lock file
};

// Whether a lock holds `nom` now, tested without taking it.
bool verrou_pris_ailleurs(const char* nom);
