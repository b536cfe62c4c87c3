#!/bin/bash
# talvine's command line through the real program, with no terminal at all (stdin /dev/null,
# TERM unset): the help and the version, command lines not understood, the export of a small
# account to a file, to a full disk (the version too), and of a missing or damaged file. Each case checks the
# exit status, the standard output and the standard error apart.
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

# run STATUS ARGS...: talvine ARGS ends with STATUS; its streams in sortie and erreurs.
run() {
    local attendu="$1"
    shift
    env -u TERM "$TALVINE" "$@" >sortie 2>erreurs </dev/null
    local statut=$?
    [ "$statut" -eq "$attendu" ] || fail "talvine $*: status $statut, expected $attendu"
}
# expect FILE TEXT: the file holds exactly TEXT.
expect() {
    printf '%s' "$2" | cmp -s - "$1" || fail "$1 holds '$(cat "$1")', expected '$2'"
}

run 0 --help
grep -q '^Utilisation : talvine \[OPTION\]$' sortie || fail "--help: no usage line"
grep -q -- '--export FORMAT FICHIER.cpt' sortie || fail "--help does not name --export"
expect erreurs ""

run 0 --version
expect sortie "TALVINE 10.0b2 : livre de comptes bancaires personnels.
"
expect erreurs ""

essayez='Essayez « talvine --help ».'
run 2 --inconnue
expect sortie ""
expect erreurs "talvine : option inconnue « --inconnue »
$essayez
"
run 2 --export
expect sortie ""
expect erreurs "talvine : --export demande FORMAT FICHIER.cpt
$essayez
"
run 2 --export ods compte.cpt
expect erreurs "talvine : format d'export inconnu « ods » (csv, csv-fr ou journal)
$essayez
"

# An account of two entries: a marked debit with an accented label, a cheque not marked.
e2e_python - <<'EOF'
from compte_e2e import entete, fiche, julien
octets = (entete(b"777", julien(1, 3, 2026), 3, 20000, 10000, 21000, 15000, julien(1, 3, 2026),
                 num_chq=42)
          + fiche(julien(2, 3, 2026), 0, 0x81, b"Caf\x82", -1000, b"ALIM     ", julien(4, 3, 2026))
          + fiche(julien(3, 3, 2026), 42, 0x80, b"Loyer", -5000, b"LOYER    "))
assert len(octets) == 93 + 2 * 60
open("compte.cpt", "wb").write(octets)
EOF
cp compte.cpt avant.cpt

run 0 --export csv compte.cpt
expect sortie "$(printf 'numero,date,type,cheque,libelle,montant,code,marquage\r\n1,2026-03-02,CB.,,Café,-10.00,ALIM,2026-03-04\r\n2,2026-03-03,CHEQUE,42,Loyer,-50.00,LOYER,\r')
"
expect erreurs ""

run 0 --export journal compte.cpt
expect erreurs ""
cp sortie compte.journal
# Real balance 150 - 10 - 50, bank balance 210 - 10.
solde=$(hledger -f compte.journal balance banque --flat --no-total | awk '{print $1}')
[ "$solde" = "90.00" ] || fail "hledger: bank account $solde, expected 90.00"
solde=$(hledger -f compte.journal balance banque --flat --no-total --cleared | awk '{print $1}')
[ "$solde" = "200.00" ] || fail "hledger: cleared bank account $solde, expected 200.00"
solde=$(ledger --args-only -f compte.journal balance banque --flat --no-total | awk '{print $1}')
[ "$solde" = "90" ] || fail "ledger: bank account $solde, expected 90"
solde=$(ledger --args-only -f compte.journal balance banque --flat --no-total --cleared |
    awk '{print $1}')
[ "$solde" = "200" ] || fail "ledger: cleared bank account $solde, expected 200"

# The same for a French spreadsheet: semicolons, decimal commas, days first, a byte order mark.
run 0 --export csv-fr compte.cpt
expect sortie "$(printf '\357\273\277numero;date;type;cheque;libelle;montant;code;marquage\r\n1;02/03/2026;CB.;;Café;-10,00;ALIM;04/03/2026\r\n2;03/03/2026;CHEQUE;42;Loyer;-50,00;LOYER;\r')
"
expect erreurs ""

# A savings account credited by a transfer from the account: one transaction between the two
# bank accounts, the debit side cleared, the credit side not yet.
e2e_python - <<'EOF'
from compte_e2e import entete, fiche, julien
octets = (entete(b"777", julien(1, 3, 2026), 2, 7500, 7500, 10000, 10000, julien(1, 3, 2026))
          + fiche(julien(5, 3, 2026), 0, 0x83, b"EPARGNE", -2500, b"EPARGNE  ", julien(6, 3, 2026)))
open("courant.cpt", "wb").write(octets)
octets = (entete(b"888", julien(1, 3, 2026), 2, 0, 2500, 0, 0, julien(1, 3, 2026))
          + fiche(julien(5, 3, 2026), 0, 0x83, b"EPARGNE", 2500, b"EPARGNE  "))
open("livret.cpt", "wb").write(octets)
EOF
run 0 --export journal courant.cpt livret.cpt
expect erreurs ""
cp sortie foyer.journal
soldes=$(hledger -f foyer.journal balance --flat --no-total | awk '{print $2 "=" $1}' | tr '\n' ' ')
[ "$soldes" = "banque:777=75.00 banque:888=25.00 ouverture=-100.00 " ] ||
    fail "hledger: balances $soldes"
soldes=$(ledger --args-only -f foyer.journal balance --flat --no-total --cleared banque |
    awk '{print $2 "=" $1}' | tr '\n' ' ')
[ "$soldes" = "banque:777=75 " ] || fail "ledger: cleared balances $soldes"

# A full disk: the failure is told, not hidden.
env -u TERM "$TALVINE" --export csv compte.cpt >/dev/full 2>erreurs </dev/null
statut=$?
[ "$statut" -eq 1 ] || fail "export to /dev/full: status $statut, expected 1"
expect erreurs "talvine : l'export n'a pas pu être écrit en entier
"

env -u TERM "$TALVINE" --version >/dev/full 2>erreurs </dev/null
statut=$?
[ "$statut" -eq 1 ] || fail "--version to /dev/full: status $statut, expected 1"
expect erreurs "talvine : la sortie n'a pas pu être écrite en entier
"

run 1 --export journal absent.cpt
expect sortie ""
expect erreurs "talvine : « absent.cpt » : fichier absent ou illisible
"
head -c 60 compte.cpt >court.cpt
run 1 --export csv court.cpt
expect sortie ""
expect erreurs "talvine : « court.cpt » : fichier endommagé : en-tête incomplet (60 octets sur 93)
"
head -c 153 compte.cpt >tronque.cpt
run 1 --export journal tronque.cpt
expect sortie ""
expect erreurs "talvine : « tronque.cpt » : fichier endommagé : l'en-tête annonce 2 écritures, soit 213 octets, mais le fichier n'en fait que 153
"

cmp -s compte.cpt avant.cpt || fail "the export changed the account file"
for nom in code.gec fichier imprimante.prn; do
    [ ! -e "$nom" ] || fail "an option wrote $nom"
done
[ "$echec" -eq 0 ] && echo "PASS"
exit "$echec"
