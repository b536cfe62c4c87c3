#!/bin/bash
# Reconciliation in talvine itself, in an 80x25 tmux pane: an account of ten entries and the
# bank's OFX statement of the same ten operations, both written by this script; F5, the
# file's name, then Enter for each entry proposed. The summary is read on the screen, and the
# account file and the companion file are checked byte by byte after FIN. A second import of
# the same statement passes over all ten lines.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

# The ten operations: day of December 2026, payment type, cheque number, label, centimes.
# The bank posts each one day later.
e2e_python - "$WORK" <<'EOF' || { echo "FAIL: the files could not be written" >&2; exit 1; }
import os, sys
from compte_e2e import codes, entete, fiche, julien
os.chdir(sys.argv[1])
os.mkdir("compte")
OPERATIONS = [
    (1, 0x83, 0, "SALAIRE", 210000), (2, 0x80, 1234501, "LOYER", -65000),
    (3, 0x81, 0, "CARREFOUR", -4530), (5, 0x81, 0, "BOULANGERIE", -1200),
    (6, 0x82, 0, "EDF", -8000), (8, 0x81, 0, "PHARMACIE", -1890),
    (9, 0x80, 1234502, "GARAGE", -31045), (11, 0x83, 0, "REMBOURSEMENT", 4000),
    (12, 0x81, 0, "LIBRAIRIE", -2399), (15, 0x82, 0, "ASSURANCE", -5610),
]
reel = 100000 + sum(op[4] for op in OPERATIONS)
octets = entete(b"00012345678", julien(1, 11, 2026), 11, 100000, reel, 100000, 100000,
                julien(20, 12, 2026), num_chq=1234502)
for jour, type_paiement, cheque, libelle, centimes in OPERATIONS:
    octets += fiche(julien(jour, 12, 2026), cheque, type_paiement, libelle.encode(), centimes,
                    b"DIVERS   ")
open("compte/ABC.cpt", "wb").write(octets)
open("code.gec", "wb").write(codes(b"DIVERS"))
open("fichier", "wb").write(b"compte\\ABC.cpt\r\n")
TRNTYPE = {0x80: "CHECK", 0x81: "POS", 0x82: "DIRECTDEBIT", 0x83: "XFER"}
lignes = []
for jour, type_paiement, cheque, libelle, centimes in OPERATIONS:
    signe = "-" if centimes < 0 else ""
    lignes.append(f"<STMTTRN><TRNTYPE>{TRNTYPE[type_paiement]}<DTPOSTED>202612{jour + 1:02d}"
                  f"<TRNAMT>{signe}{abs(centimes) // 100}.{abs(centimes) % 100:02d}"
                  f"<FITID>E2E{jour:02d}" + (f"<CHECKNUM>{cheque}" if cheque else "") +
                  f"<NAME>{libelle}</STMTTRN>")
solde = 100000 + sum(op[4] for op in OPERATIONS)
ofx = ("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
       "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
       "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20261220"
       "<LANGUAGE>FRA</SONRS></SIGNONMSGSRSV1>\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS>"
       "<CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>30004"
       "<BRANCHID>00123<ACCTID>00012345678<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
       "<BANKTRANLIST><DTSTART>20261201<DTEND>20261220\n" + "\n".join(lignes) +
       f"\n</BANKTRANLIST><LEDGERBAL><BALAMT>{solde // 100}.{solde % 100:02d}"
       "<DTASOF>20261220</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n")
open("releve.ofx", "w").write(ofx.replace("\n", "\r\n"))
EOF

tm_start
tm_talvine "$WORK" "TALVINE_IMPRIMANTE='$WORK/imprimante.prn'"
tm_wait_for "TALVINE 10.0b2"

# F5, the statement's name, and Enter for each of the ten entries proposed.
tm_keys F5
tm_wait_for "Relevé bancaire à rapprocher (fichier OFX, QFX, QIF ou CSV)"
tm_type releve.ofx && tm_keys Enter
for k in $(seq 1 10); do
    tm_wait_for "Ligne $k/10 du relevé"
    tm_wait_for "Est-ce cette opération (O/N)"
    tm_keys Enter
done
tm_wait_for "Rapprochement terminé : 10 lignes dans le relevé"
tm_wait_for "Rapprochées : 10   Enregistrées : 0   Laissées : 0   Déjà traitées : 0"
tm_wait_for "Solde du relevé au 20/12/2026 : 1943.26   Solde banque : 1943.26"
tm_wait_for "Pas d'écart entre le relevé et le solde banque"
tm_wait_for "SOLDE BANQUE:       1943.26    SOLDE REEL:       1943.26"

# The same statement again: every line passed over, nothing proposed.
tm_keys F5
tm_wait_for "Relevé bancaire à rapprocher"
tm_keys Enter
tm_wait_for "Rapprochées : 0   Enregistrées : 0   Laissées : 0   Déjà traitées : 10"

# FIN, without the statement.
tm_keys Left Enter
tm_quitte

e2e_python - "$WORK" <<'EOF' || tm_fail "the files written are wrong"
import os, struct, sys
from compte_e2e import attendu, julien
os.chdir(sys.argv[1])
cpt = open("compte/ABC.cpt", "rb").read()
attendu("size", len(cpt), 93 + 10 * 60)
attendu("suivant", struct.unpack_from("<h", cpt, 17)[0], 11)
attendu("solde_banque", struct.unpack_from("<ihb", cpt, 21), (1943, 26, 1))
attendu("solde_reel", struct.unpack_from("<ihb", cpt, 28), (1943, 26, 1))
total = 0
for n in range(10):
    fiche = cpt[93 + 60 * n: 93 + 60 * (n + 1)]
    date_op = struct.unpack_from("<I", fiche, 0)[0]
    francs, centimes, _ = struct.unpack_from("<ihb", fiche, 39)
    total += francs * 100 + centimes
    attendu(f"Date_Marquage of entry {n + 1}", struct.unpack_from("<I", fiche, 56)[0], date_op + 1)
attendu("bank balance = opening + marked amounts", 100000 + total, 194326)
rap = open("compte/ABC.rap", "rb").read()
jours = (1, 2, 3, 5, 6, 8, 9, 11, 12, 15)
# Each line's key, written with the marking of its entry in one commit.
attendu("compte/ABC.rap", rap, b"".join(b"F E2E%02d\r\n" % j for j in jours))
EOF
echo "PASS"
