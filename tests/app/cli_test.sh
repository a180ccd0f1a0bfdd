#!/usr/bin/env bash
# The information requests and usage errors of the real binary: exact texts,
# exit statuses, and nothing on the standard output but -h and -v answers.
set -u
tq5=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED_STATUS EXPECTED_STDOUT EXPECTED_STDERR ARGS...
check() {
    local name=$1 status=$2 out=$3 err=$4
    shift 4
    env -u DISPLAY "$tq5" "$@" >"$work/out" 2>"$work/err" </dev/null
    local got=$?
    if [ "$got" != "$status" ]; then
        echo "FAIL $name: status $got, expected $status"; failures=$((failures + 1))
    fi
    if [ "$(cat "$work/out"; echo .)" != "$out." ]; then
        echo "FAIL $name: stdout"; diff <(printf '%s' "$out") "$work/out"; failures=$((failures + 1))
    fi
    if [ "$(cat "$work/err"; echo .)" != "$err." ]; then
        echo "FAIL $name: stderr"; diff <(printf '%s' "$err") "$work/err"; failures=$((failures + 1))
    fi
}

help=$'\n        tq5: Simulateur de GRAFCET\n        auteur l\'equipe tq5, version 3.3.4\n\n   syntaxe:\n\n'
help+=$'         tq5 <nom_fichier> (-autosocklink <nom_machine> <numero_socket>)\n'
help+=$'                           (-automemlink <ident_mem>)\n\n         OU tq5 -v\n\n         OU tq5 -h\n\n'
help+=$'   options:\n\n      -h : cette aide\n\n      -v : version du simulateur \n\n'
version=$'tq5 : simulateur de grafcet. version  3.3.4\n'
sock=$'mauvaise utilisation de l\'option -autosocklink\nsyntaxe :\n\n   tq5 <nom_fichier> (-autosocklink <nom_machine> <numero_socket>)\n\n'
mem=$'mauvaise utilisation de l\'option -automemlink\nsyntaxe :\n\n   tq5 <nom_fichier> (-automemlink <ident_memoire>)\n\n'

check help 0 "$help" "" -h
check version 0 "$version" "" -v
check version_first_only 0 "$version" "" -v model
check sock_one_argument 1 "" "$sock" model -autosocklink host
check mem_no_argument 1 "" "$mem" model -automemlink
check mem_after_sock 1 "" "$mem" model -autosocklink h 1 -automemlink

# A base name with shell characters is used only as a file name.
odd='a b;$(touch pwned)`touch pwned`'
touch "$work/$odd.gt"
(cd "$work" && env -u DISPLAY "$tq5" "$odd" >out 2>err </dev/null)
[ $? = 1 ] || { echo "FAIL odd base: status"; failures=$((failures + 1)); }
grep -qF "$odd.gt" "$work/err" || { echo "FAIL odd base: name changed"; failures=$((failures + 1)); }
[ ! -e "$work/pwned" ] || { echo "FAIL odd base: the name reached a shell"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"; exit 1
fi
echo "cli: all checks passed"
