#!/bin/bash
# talvine itself in an 80x25 tmux pane: the first start in an empty folder typed key by key
# (codes, then the account and its four questions), the main screen read back, one debit,
# FIN without the statement; the files' bytes and rights checked from outside and the exit
# status.
# Then a start that names no account: the message on the real standard error, status 1.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir "$WORK/premier" "$WORK/sans_compte"

# tm_expect_line N TEXT: line N of the pane is TEXT (the pane drops trailing blanks).

tm_start
tm_talvine "$WORK/premier" "umask 022 && TALVINE_IMPRIMANTE='$WORK/imprimante.prn'"

# The codes editor comes first: two codes, Esc, then RETOUR MENU.
tm_wait_for "Code 1 (9 Caracts Max)"
tm_type 601 && tm_keys Enter
tm_wait_for "Code 2 (9 Caracts Max)"
tm_type alim && tm_keys Enter
tm_wait_for "Code 3 (9 Caracts Max)"
tm_keys Escape
tm_wait_for "RETOUR MENU"
tm_keys Left Enter

# The account file and its four questions.
tm_wait_for "Nom du fichier"
tm_type ABC && tm_keys Enter
tm_wait_for "Numéro de compte (12 caract. max.)"
tm_type 12345 && tm_keys Enter
tm_wait_for "Jour (2 caract. max.)"
tm_type 05 && tm_keys Enter
tm_wait_for "Mois (2 caract. max.)"
tm_type 03 && tm_keys Enter
tm_wait_for "Année (4 caract. max.)"
tm_type 2026 && tm_keys Enter
tm_wait_for "Solde banque du compte au 5/3/26"
tm_type 1000.00 && tm_keys Enter
tm_wait_for "Solde réel du compte au 5/3/26"
tm_keys Enter

# The main screen.
tm_wait_for "TALVINE 10.0b2"
tm_expect_line 1 " No  DATE    TYPE       OBJET                 CREDIT    DEBIT    CODE      MARQ."
tm_expect_line 15 "TALVINE 10.0b2         SOLDE BANQUE:       1000.00    SOLDE REEL:       1000.00"
tm_expect_line 22 "DEBIT               CREDIT              MARQUAGE            MODIFICATION"
tm_expect_line 23 "RECHERCHE           LISTING             FICHIER             FIN"
tm_expect_line 25 "COMPTE No 12345           DATE SYSTEME : 05/03/2026   FICHIER    compte\\ABC.cpt"
for y in $(seq 2 14); do tm_expect_line "$y" ""; done

# A debit by card on the working date: "Café", 12.50, code alim.
tm_keys Enter
date_offerte
tm_wait_for "Type de paiement"
tm_keys Right Enter
tm_wait_for "Objet (29 Caracts. max.)"
tm_type "Café" && tm_keys Enter
tm_wait_for "Débit"
tm_type 12.50 && tm_keys Enter
tm_wait_for "Code compta. (9 Caracts. max.)"
tm_type alim && tm_keys Enter
tm_wait_for "SOLDE REEL:        987.50"
tm_expect_line 13 "   1 05/03 CB.      Café                                  -12.50 ALIM"
tm_expect_line 15 "TALVINE 10.0b2         SOLDE BANQUE:       1000.00    SOLDE REEL:        987.50"

# FIN, without the statement.
tm_keys Left Enter
tm_quitte
[ ! -e "$WORK/imprimante.prn" ] || tm_fail "a statement was printed"

# The files, byte by byte.
e2e_python - "$WORK/premier" <<'EOF' || tm_fail "the files written are wrong"
import struct, sys, os
os.chdir(sys.argv[1])
from compte_e2e import attendu, julien
attendu("code.gec", open("code.gec", "rb").read(), b"000000002\r\n601      \r\nALIM     \r\n")
attendu("fichier", open("fichier", "rb").read(), b"compte\\ABC.cpt\r\n")
cpt = open("compte/ABC.cpt", "rb").read()
attendu("size", len(cpt), 93 + 60)
attendu("numero_compte", cpt[0:6], b"12345\0")
(date_creation, suivant, rang_max) = struct.unpack_from("<Ihh", cpt, 13)
attendu("date_creation", date_creation, julien(5, 3, 2026))
attendu("suivant", suivant, 2)
attendu("rang_max", rang_max, 0)
for nom, offset, valeur in (("solde_banque", 21, (1000, 0, 1)), ("solde_reel", 28, (987, 50, 1)),
                            ("solde_banque_init", 35, (1000, 0, 1)),
                            ("solde_reel_init", 42, (1000, 0, 1))):
    attendu(nom, struct.unpack_from("<ihb", cpt, offset), valeur)
(date_sys, num_chq) = struct.unpack_from("<Ii", cpt, 49)
attendu("date_sys", date_sys, julien(5, 3, 2026))
attendu("num_chq", num_chq, 0)
fiche = cpt[93:]
(date_op, numero_chq, type_paiement) = struct.unpack_from("<IiB", fiche, 0)
attendu("Date_Op", date_op, julien(5, 3, 2026))
attendu("numero_chq", numero_chq, 0)
attendu("type", type_paiement, 0x81)
attendu("libelle", fiche[9:14], b"Caf\x82\0")
attendu("montant", struct.unpack_from("<ihb", fiche, 39), (-12, -50, 1))
attendu("code", fiche[46:56], b"ALIM     \0")
attendu("Date_Marquage", struct.unpack_from("<I", fiche, 56)[0], julien(1, 1, 1970))
EOF

# Bank data is its owner's only, under the usual umask: every file made 0600 (the codes, the
# pointer, the account), every folder 0700.
[ -f "$WORK/premier/compte/ABC.cpt" ] || tm_fail "no account file"
autres=$(find "$WORK/premier" -mindepth 1 \( -type f ! -perm 0600 \) -o \( -type d ! -perm 0700 \))
# shellcheck disable=SC2086 # one name a word
[ -z "$autres" ] || tm_fail "made readable by others: $(stat -c '%a %n' $autres)"

# No pointer file and Esc at the file name: the message reaches the real standard error once
# the terminal is given back, and the status says that no account was opened.
cp "$WORK/premier/code.gec" "$WORK/sans_compte/"
tm_talvine "$WORK/sans_compte" "2>erreurs"
tm_wait_for "Nom du fichier"
tm_keys Escape
tm_wait_match "^STATUS=[0-9]+$"
[ "$(tm_screen | grep '^STATUS=')" = "STATUS=1" ] || tm_fail "no account: status is not 1"
printf 'Ouverture impossible du fichier fichier\n' | cmp -s - "$WORK/sans_compte/erreurs" ||
    tm_fail "standard error held: $(od -c "$WORK/sans_compte/erreurs")"
[ ! -e "$WORK/sans_compte/fichier" ] || tm_fail "a pointer file was written"
echo "PASS"
