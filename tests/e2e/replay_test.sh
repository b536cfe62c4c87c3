#!/bin/bash
# talvine --replay without a terminal: the first start in an empty folder (two codes, the
# account and its questions), one debit by card and FIN, from a key script; the final screen on
# the standard output, the status and the files' bytes (the opening balance typed with a
# decimal comma). A second replay with no key shows the
# main screen with the debit. A malformed key and a missing file: status 2 and their message.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

cd "$WORK" || exit 1
echec=0
fail() {
    echo "FAIL: $*" >&2
    echec=1
}

cat >premier.txt <<'EOF'
601<Enter>alim<Enter><Esc><Left><Enter>
ABC<Enter>12345<Enter>
<Ctrl+Del>05<Enter><Ctrl+Del>03<Enter><Ctrl+Del>2026<Enter>
1000,00<Enter><Enter>
<Enter><Enter><Enter><Enter><Right><Enter>
Café<Enter>12.50<Enter>alim<Enter>
<Left><Enter>ON
EOF
TALVINE_IMPRIMANTE="$WORK/imprimante.prn" "$TALVINE" --replay premier.txt >ecran 2>erreurs
statut=$?
[ "$statut" -eq 0 ] || fail "first replay: status $statut"
[ -s erreurs ] && fail "first replay wrote to stderr: $(cat erreurs)"
# FIN leaves the screen blank.
[ "$(wc -l <ecran)" -eq 25 ] || fail "the screen is not 25 lines: $(cat ecran)"
[ -z "$(tr -d '\n' <ecran)" ] || fail "the screen after FIN is not blank: $(cat ecran)"
[ ! -e imprimante.prn ] || fail "a statement was printed"

e2e_python - <<'PY' || fail "the files written are wrong"
import struct, sys
from compte_e2e import attendu, julien
attendu("code.gec", open("code.gec", "rb").read(), b"000000002\r\n601      \r\nALIM     \r\n")
attendu("fichier", open("fichier", "rb").read(), b"compte\\ABC.cpt\r\n")
cpt = open("compte/ABC.cpt", "rb").read()
attendu("size", len(cpt), 93 + 60)
attendu("numero_compte", cpt[0:13], b"12345" + bytes(8))
attendu("date_creation, suivant, rang_max", struct.unpack_from("<Ihh", cpt, 13),
        (julien(5, 3, 2026), 2, 0))
attendu("balances", [struct.unpack_from("<ihb", cpt, o) for o in (21, 28, 35, 42)],
        [(1000, 0, 1), (987, 50, 1), (1000, 0, 1), (1000, 0, 1)])
attendu("date_sys, num_chq", struct.unpack_from("<Ii", cpt, 49), (julien(5, 3, 2026), 0))
attendu("entry", cpt[93:],
        struct.pack("<IiB", julien(5, 3, 2026), 0, 0x81) + b"Caf\x82".ljust(30, b"\0") +
        struct.pack("<ihb", -12, -50, 1) + b"ALIM     \0" + struct.pack("<I", julien(1, 1, 1970)))
PY

# No key: start-up to the main screen, the debit in the view.
: >vide.txt
"$TALVINE" --replay vide.txt >ecran 2>erreurs
statut=$?
[ "$statut" -eq 0 ] || fail "empty replay: status $statut"
{
    echo " No  DATE    TYPE       OBJET                 CREDIT    DEBIT    CODE      MARQ."
    for _ in $(seq 2 12); do echo; done
    echo "   1 05/03 CB.      Café                                  -12.50 ALIM"
    echo
    echo "TALVINE 10.0b2         SOLDE BANQUE:       1000.00    SOLDE REEL:        987.50"
    for _ in $(seq 16 21); do echo; done
    echo "DEBIT               CREDIT              MARQUAGE            MODIFICATION"
    echo "RECHERCHE           LISTING             FICHIER             FIN"
    echo
    echo 'COMPTE No 12345           DATE SYSTEME : 05/03/2026   FICHIER    compte\ABC.cpt'
} >ecran_attendu
cmp -s ecran_attendu ecran || fail "main screen: $(diff ecran_attendu ecran)"

# A malformed key name: nothing run, the line named.
cp compte/ABC.cpt avant.cpt
printf '<Enter>\n12<Entr>\n' >faux.txt
"$TALVINE" --replay faux.txt >ecran 2>erreurs
statut=$?
[ "$statut" -eq 2 ] || fail "malformed key: status $statut"
[ -s ecran ] && fail "malformed key: a screen was printed"
printf 'talvine : « faux.txt », ligne 2 : touche inconnue <Entr>\n' | cmp -s - erreurs ||
    fail "malformed key: stderr holds '$(cat erreurs)'"
cmp -s avant.cpt compte/ABC.cpt || fail "malformed key: the account changed"

# A missing file.
"$TALVINE" --replay absent.txt >ecran 2>erreurs
statut=$?
[ "$statut" -eq 2 ] || fail "missing file: status $statut"
printf 'talvine : « absent.txt » : fichier absent ou illisible\n' | cmp -s - erreurs ||
    fail "missing file: stderr holds '$(cat erreurs)'"

# No file named.
"$TALVINE" --replay >ecran 2>erreurs
statut=$?
[ "$statut" -eq 2 ] || fail "no file: status $statut"
grep -q -- '--replay demande TOUCHES' erreurs || fail "no file: stderr holds '$(cat erreurs)'"

[ "$echec" -eq 0 ] && echo PASS
exit "$echec"
