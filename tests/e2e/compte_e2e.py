"""The stored records of talvine's files, for the end-to-end scripts: an account header of
93 bytes, entries of 60, amounts of 7, the codes file, each built from its fields; and the
check that stops a script at the first field read back wrong."""
import datetime
import os
import struct
import sys


def julien(jour, mois, annee):
    """The day number a stored date holds."""
    return datetime.date(annee, mois, jour).toordinal() + 1721425


NON_MARQUEE = julien(1, 1, 1970)  # the marking date of an entry not marked


def montant(centimes):
    """An amount in normal form: francs and centimes of the same sign, valid."""
    signe = -1 if centimes < 0 else 1
    return struct.pack("<ihb", signe * (abs(centimes) // 100), signe * (abs(centimes) % 100), 1)


def centimes_a(octets, position):
    """The amount stored at `position`, in centimes; the script stops if it is not valid."""
    francs, centimes, valide = struct.unpack_from("<ihb", octets, position)
    if valide != 1:
        sys.exit(f"amount at {position} not valid")
    return francs * 100 + centimes


def entete(numero, creation, suivant, banque, reel, banque_init, reel_init, date_sys,
           num_chq=0, utilisation=None, nb_op_auto=0):
    """An account header: dates as day numbers, balances in centimes; the date last used is the
    creation date unless given."""
    octets = (numero.ljust(13, b"\0") + struct.pack("<Ihh", creation, suivant, 0)
              + montant(banque) + montant(reel) + montant(banque_init) + montant(reel_init)
              + struct.pack("<IiIh", date_sys, num_chq,
                            creation if utilisation is None else utilisation, nb_op_auto)
              + bytes(30))
    assert len(octets) == 93
    return octets


def fiche(date, cheque, type_paiement, libelle, centimes, code, marquage=NON_MARQUEE):
    """An entry: its label and its code (9 characters and a NUL) padded with NULs."""
    octets = (struct.pack("<IiB30s", date, cheque, type_paiement, libelle) + montant(centimes)
              + struct.pack("<10sI", code, marquage))
    assert len(octets) == 60
    return octets


def codes(*noms):
    """The codes file holding `noms`, already in order."""
    return b"%09d\r\n" % len(noms) + b"".join(b"%-9s\r\n" % nom for nom in noms)


def compte_vide(numero, creation, date_sys, *noms_codes):
    """In the current folder: the codes file of `noms_codes`, the pointer file naming
    compte\\ABC.cpt, and that account without entries, 1000.00 on every balance."""
    os.makedirs("compte", exist_ok=True)
    open("code.gec", "wb").write(codes(*noms_codes))
    open("fichier", "wb").write(b"compte\\ABC.cpt\r\n")
    open("compte/ABC.cpt", "wb").write(
        entete(numero, creation, 1, 100000, 100000, 100000, 100000, date_sys))


def compte_ancien(numero, nombre):
    """An account of `nombre` card debits of 1.00 coded 601, three a day from 1 January 1990,
    none marked, after 100000.00 on every opening balance."""
    debut = julien(1, 1, 1990)
    fiches = b"".join(fiche(debut + i // 3, 0, 0x81, b"ANCIENNE %05d" % i, -100, b"601      ")
                      for i in range(nombre))
    return entete(numero, debut, nombre + 1, 10000000, 10000000 - 100 * nombre, 10000000,
                  10000000, debut) + fiches


def attendu(nom, lu, voulu):
    """Stops the script, naming the field, unless what was read is what was wanted."""
    if lu != voulu:
        sys.exit(f"{nom}: {lu!r}, expected {voulu!r}")


def releve_tenu(dossier, nom):
    """The account `nom` of `dossier` checked against its ".rap" after a bank statement whose
    lines mark the card debits of 1.00 that compte_ancien makes or are recorded as new entries:
    size and count, date order, real balance = opening real + every amount, bank balance =
    opening bank + the marked amounts, each ".rap" line once, the entries marked and recorded
    exactly those its lines name, and nothing left of a change stopped. Stops the script with
    what is wrong; gives the number of ".rap" lines."""
    import collections
    compte = os.path.join(dossier, "compte", nom + ".cpt")
    cpt = open(compte, "rb").read()
    suivant = struct.unpack_from("<h", cpt, 17)[0]
    if len(cpt) != 93 + 60 * (suivant - 1):
        sys.exit("the size and the header's count differ")
    reel = banque = 0
    jours, marquees, nouvelles = [], collections.Counter(), collections.Counter()
    for n in range(suivant - 1):
        d = 93 + 60 * n
        jour, libelle = struct.unpack_from("<I5x30s", cpt, d)
        marquage = struct.unpack_from("<I", cpt, d + 56)[0]
        somme = centimes_a(cpt, d + 39)
        jours.append(jour)
        reel += somme
        if marquage != NON_MARQUEE:
            banque += somme
        libelle = libelle.split(b"\0")[0].decode()
        if libelle.startswith("ANCIENNE"):
            if marquage != NON_MARQUEE:
                marquees[marquage] += 1
        else:
            nouvelles[(libelle, jour, somme, marquage)] += 1
    if jours != sorted(jours):
        sys.exit("the entries are not in date order")
    if centimes_a(cpt, 28) != centimes_a(cpt, 42) + reel:
        sys.exit("the real balance is not the opening real balance plus every amount")
    if centimes_a(cpt, 21) != centimes_a(cpt, 35) + banque:
        sys.exit("the bank balance is not the opening bank balance plus the marked amounts")
    rap = os.path.join(dossier, "compte", nom + ".rap")
    cles = open(rap, "rb").read().decode().split("\r\n") if os.path.exists(rap) else []
    cles = [cle for cle in cles if cle]
    if len(cles) != len(set(cles)):
        sys.exit("a .rap line twice")
    voulues_marquees, voulues_nouvelles = collections.Counter(), collections.Counter()
    for cle in cles:
        _, date, texte, libelle = cle.split(" ", 3)
        jour = julien(int(date[6:]), int(date[4:6]), int(date[:4]))
        francs, cents = texte.lstrip("-").split(".")
        somme = (-1 if texte.startswith("-") else 1) * (int(francs) * 100 + int(cents))
        if libelle.startswith("CB "):
            voulues_marquees[jour] += 1
        else:
            voulues_nouvelles[(libelle, jour, somme, jour)] += 1
    if marquees != voulues_marquees:
        sys.exit("the entries marked are not those the .rap lines of marking name")
    if nouvelles != voulues_nouvelles:
        sys.exit("the entries recorded are not those the .rap lines name, once each")
    def garde(n):
        # The journal file an account keeps between two changes, not beginning as one, holds none.
        chemin = os.path.join(dossier, "compte", n)
        if not n.endswith(".jnl") or not os.path.isfile(chemin) or os.path.islink(chemin):
            return False
        with open(chemin, "rb") as f:
            return f.read(8) != b"TALVJNL1"
    restes = [n for n in os.listdir(os.path.join(dossier, "compte"))
              if n.startswith(nom + ".") and n.endswith((".jnl", ".nouveau", ".tmp", ".ann"))
              and not garde(n)]
    if restes:
        sys.exit("left: " + " ".join(restes))
    return len(cles)
