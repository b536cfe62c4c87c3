#!/bin/bash
# amount_check prints exactly nine spaces and 0.89, without a line end, whatever its arguments.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme PROGRAMME amount_check
dossier="$WORK"
echec=0

for arguments in "" "-v" "un deux trois"; do
    # shellcheck disable=SC2086
    "$PROGRAMME" $arguments >"$dossier/sortie" 2>"$dossier/erreur" </dev/null
    statut=$?
    if [ "$statut" -ne 0 ]; then
        echo "amount_check $arguments: exit status $statut" >&2
        echec=1
    fi
    if ! printf '         0.89' | cmp -s - "$dossier/sortie"; then
        echo "amount_check $arguments: wrong output:" >&2
        od -c "$dossier/sortie" >&2
        echec=1
    fi
    if [ -s "$dossier/erreur" ]; then
        echo "amount_check $arguments: wrote to stderr:" >&2
        cat "$dossier/erreur" >&2
        echec=1
    fi
done
exit "$echec"
