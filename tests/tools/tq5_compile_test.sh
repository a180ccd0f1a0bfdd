#!/usr/bin/env bash
# The chart compiler as a user runs it: options and exit statuses, the output
# written whole or not at all, and compiled examples that run like the bundled ones.
#   tq5_compile_test.sh TQ5_COMPILE TQ5_RUN EXAMPLES
set -u
compile=$1
run=$2
examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir bundled
cp "$examples"/*.gt "$examples"/*.blif "$examples"/*.stim bundled/
cp "$examples"/*.gt .
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# expect STATUS NAME COMMAND...: the status, with stdout and stderr kept in NAME.out and NAME.err.
expect() {
    local status=$1 name=$2
    shift 2
    "$@" >"$name.out" 2>"$name.err"
    local got=$?
    [ $got = "$status" ] || fail "$name: status $got, expected $status ($(cat "$name.err"))"
}

expect 0 help "$compile" -h
grep -q '^usage: tq5-compile \[-o FILE\] \[--quiet\] BASE | BASE.gt$' help.out || fail "help: $(cat help.out)"
for args in "" "--verbose toggle" "toggle -o" "toggle parallel" "-o x.blif"; do
    # shellcheck disable=SC2086
    expect 2 usage "$compile" $args
    grep -q '^usage: ' usage.err || fail "usage ($args): $(cat usage.err)"
    [ ! -e toggle.blif ] || fail "usage ($args) wrote toggle.blif"
done

# Both spellings of the chart; -o elsewhere; the reader's trace beside the chart.
expect 0 base "$compile" toggle
[ -s toggle.blif ] && [ ! -s base.err ] || fail "base: no toggle.blif or diagnostics ($(cat base.err))"
[ "$(tail -n 1 toggle.gt.log)" = "1 --> grafcet cree" ] || fail "base: toggle.gt.log"
expect 0 suffix "$compile" toggle.gt -o other.blif
cmp -s toggle.blif other.blif || fail "suffix: -o wrote another automaton"

# Compiled and bundled automata give the same traces.
stimuli_parallel=$(cat bundled/parallel.stim)
stimuli_choice=$'a\nc\nb\nc\na b\ninit\nb\nc\nc\n'
stimuli_toggle=$'a\n\na\na\ninit\na\n'
for name in toggle parallel choice; do
    expect 0 "compile-$name" "$compile" $name --quiet
    var=stimuli_$name
    printf '%s\n' "${!var}" >$name.in
    "$run" $name --quiet --stimuli $name.in >$name.compiled 2>/dev/null
    (cd bundled && "$run" $name --quiet --stimuli ../$name.in >../$name.bundled 2>/dev/null)
    [ "$(wc -l <$name.compiled)" -gt 4 ] && cmp -s $name.compiled $name.bundled ||
        { fail "$name: traces differ"; diff $name.compiled $name.bundled; }
done

# A chart that does not compile leaves nothing at the output's name, not even
# the automaton of an earlier compile.
sed 's/"a",/"a and nothere",/' choice.gt >bad.gt
cp choice.blif bad.blif
expect 1 bad "$compile" bad
[ ! -e bad.blif ] || fail "bad: bad.blif is still there"
[ "$(cat bad.err)" = 'bad.gt: transition 0: receptivity "a and nothere" refused: parsing error in expression: name "nothere" not identificated ...' ] ||
    fail "bad: $(cat bad.err)"
expect 1 bad-quiet "$compile" --quiet bad
[ ! -s bad-quiet.err ] || fail "bad-quiet: $(cat bad-quiet.err)"
expect 1 missing "$compile" nothere
grep -q '^tq5-compile: nothere.gt: the chart does not read$' missing.err || fail "missing: $(cat missing.err)"
expect 1 unreadable "$compile" toggle -o no/such/folder/toggle.blif
grep -q '^tq5-compile: cannot write no/such/folder/toggle.blif: No such file or directory$' unreadable.err ||
    fail "unwritable: $(cat unreadable.err)"

# A refused compile whose older automaton cannot be removed says that it stays.
if [ "$(id -u)" = 0 ]; then
    echo "skipped: an older automaton that cannot be removed (root removes it from a read-only folder)"
else
    mkdir locked
    cp bad.gt locked/ && cp choice.blif locked/bad.blif && chmod 555 locked
    expect 1 locked "$compile" locked/bad
    grep -q '^tq5-compile: the older automaton locked/bad.blif stays: cannot remove it: Permission denied$' locked.err &&
        [ -e locked/bad.blif ] || fail "locked: $(cat locked.err)"
    chmod 755 locked
fi

# The output may not be the chart itself, under any name.
expect 2 same "$compile" toggle -o ./toggle.gt
grep -q '^tq5-compile: ./toggle.gt is the chart itself: name another output with -o$' same.err || fail "same: $(cat same.err)"
cmp -s toggle.gt "$examples/toggle.gt" || fail "same: the chart was changed"

# Assertions are checked as receptivities are: they parse, and read inputs only.
while IFS='|' read -r status assertions message; do
    sed "s/^Assertion:.*/Assertion: $assertions EndAssertion:/" toggle.gt >asserted.gt
    expect "$status" assertion "$compile" asserted
    [ "$(cat assertion.err)" = "$message" ] || fail "assertions $assertions: $(cat assertion.err)"
done <<'EOF'
1|"a and"|asserted.gt: assertion 1 "a and" refused: syntax error
1|"a", "not lamp"|asserted.gt: assertion 2 "not lamp" refused: output "lamp" is not an input
1|"X1"|asserted.gt: assertion 1 "X1" refused: parsing error in expression: name "X1" not identificated ...
1|"<2> a"|asserted.gt: assertion 1 "<2> a" refused: a priority means nothing in an assertion
0|"not a or a", "a"|
EOF

# A pipe in the output's place is written to, not replaced by a file.
mkfifo pipe.blif
timeout 20 cat pipe.blif >piped.blif &
expect 0 pipe "$compile" toggle -o pipe.blif
wait
[ -p pipe.blif ] && cmp -s piped.blif toggle.blif || fail "pipe: the pipe was replaced or got another text"

# A symbolic link stays a link, to the new automaton.
printf 'old\n' >real.blif
ln -s real.blif link.blif
expect 0 link "$compile" toggle -o link.blif
[ -L link.blif ] && cmp -s real.blif toggle.blif || fail "link: the link was replaced or its file not written"

mkdir folder.blif
expect 1 folder "$compile" toggle -o folder.blif
[ -d folder.blif ] || fail "folder: the folder in the output's place was removed"

# Warnings: written unless --quiet; the automaton is written all the same.
sed 's/^IS: 0/EIS: 0/' toggle.gt >macro.gt
expect 0 warn "$compile" macro
grep -q '^macro.gt: warning: macro-steps' warn.err && [ -s macro.blif ] || fail "warn: $(cat warn.err)"
expect 0 warn-quiet "$compile" macro --quiet
[ ! -s warn-quiet.err ] || fail "warn-quiet: $(cat warn-quiet.err)"

leftovers=$(find . -name '*.tmp*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

[ $failures = 0 ] && echo "all tq5-compile checks passed"
exit $((failures != 0))
