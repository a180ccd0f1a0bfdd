#!/usr/bin/env bash
# The program around the layout: in place with a backup, -o, --all, --check,
# exit statuses, and no temporary file left behind.
set -u
layout=$1
examples=$2
data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A drawn chart with everything in place: written back as it was, backup beside it.
cp "$examples/parallel.gt" p.gt
"$layout" p 2>err || fail "drawn chart: status $?"
grep -qx 'tq5-layout: p.gt: placed 0 steps and 0 transitions, added 0 links; 0 line meetings, 0 crossings, 0 lines through elements' err ||
    fail "drawn chart: summary $(cat err)"
cmp -s p.gt~ "$examples/parallel.gt" || fail "backup differs from the source"
[ -s p.gt.log ] || fail "no reader trace"

# --all lays it out anew; -o leaves the source alone; both forms of the name work.
cp p.gt before.gt
"$layout" --all --check --quiet -o q.gt p.gt 2>err || fail "--all -o: status $? $(cat err)"
[ -s err ] && fail "--quiet still spoke: $(cat err)"
cmp -s before.gt p.gt || fail "-o changed the source"
cmp -s q.gt p.gt && fail "--all changed nothing"
"$layout" --quiet q 2>err || fail "laid-out chart: status $?"
cmp -s q.gt q.gt~ || fail "a laid-out chart is not a fixed point"

# Exit statuses: usage 2, unreadable chart 1 (and nothing written), help 0.
"$layout" >/dev/null 2>&1; [ $? = 2 ] || fail "no argument: not 2"
"$layout" -x p >/dev/null 2>&1; [ $? = 2 ] || fail "unknown option: not 2"
"$layout" -h >out 2>/dev/null; [ $? = 0 ] && grep -q '^usage: tq5-layout' out || fail "-h"
"$layout" missing >/dev/null 2>&1; [ $? = 1 ] || fail "missing chart: not 1"
[ -e missing.gt ] && fail "a missing chart was written"
printf 'Name: bad\n' >bad.gt
"$layout" bad >/dev/null 2>&1; [ $? = 1 ] || fail "bad chart: not 1"
[ "$(cat bad.gt)" = "Name: bad" ] || fail "a bad chart was rewritten"
[ -e bad.gt~ ] && fail "a bad chart got a backup"

# --check reports the overlaps of a chart drawn by hand and says so in its status.
cp "$examples/bypass.gt" c.gt
"$layout" --check -o c2.gt c 2>err; [ $? = 1 ] || fail "--check on overlaps: not 1"
grep -q '^tq5-layout: c2.gt: scale 20: transition 1 receptivity overlaps link 4 line$' err || fail "--check: $(head -3 err)"

# --check sees lines: a link that runs along an unrelated one, one that
# crosses it, and one through a step it does not join, each named; the
# summary line counts them; a loop on the right among the texts meets no
# line but overlaps. Cases: sed edit of toggle.gt, the counts, one line.
while IFS='|' read -r edit summary message; do
  sed "$edit" "$examples/toggle.gt" >lines.gt
  "$layout" --check -o lines_out.gt lines 2>err; [ $? = 1 ] || fail "$edit: --check status not 1"
  grep -qxF "tq5-layout: lines_out.gt: placed 0 steps and 0 transitions, added 0 links; $summary" err || fail "$edit: summary $(cat err)"
  grep -qxF "tq5-layout: lines_out.gt: $message" err || fail "$edit: $(cat err)"
done <<'CASES'
s/IdentT: 1 Line: 60 180/IdentT: 1 Line: 60 100 60 180/|1 line meetings, 0 crossings, 1 lines through elements|link 1 (step 1, transition 0) meets link 3 (step 0, transition 1) at (3, 5)
s/IdentT: 1 Line: 60 180/IdentT: 1 Line: 60 100 60 180/|1 line meetings, 0 crossings, 1 lines through elements|link 3 (step 0, transition 1) passes through step 1 at (3, 5.5)
s/IdentS: 1 Line: 60 100 60 120/IdentS: 1 Line: 60 100 10 100 10 120 60 120/|0 line meetings, 2 crossings, 0 lines through elements|link 1 (step 1, transition 0) crosses link 3 (step 0, transition 1) at (1, 6)
s/60 190 20 190 20 20 60 20/60 190 80 190 80 20 60 20/|0 line meetings, 0 crossings, 0 lines through elements|scale 21: transition 0 receptivity overlaps link 3 line
CASES

# Three steps each joined to three others cannot be drawn without a crossing:
# clean right-angle crossings are counted and allowed; a line through
# another link's junction, or less than half a cell from it, meets it. Cases: sed edit of k33_drawn.gt, status,
# summary counts, one line of the report.
while IFS='|' read -r edit status summary message; do
  sed "$edit" "$data/k33_drawn.gt" >k33.gt
  "$layout" --check -o k33_out.gt k33 2>err; [ $? = "$status" ] || fail "k33 $edit: status not $status"
  grep -qxF "tq5-layout: k33_out.gt: placed 0 steps and 0 transitions, added 0 links; $summary" err || fail "k33 $edit: summary $(cat err)"
  grep -qxF "tq5-layout: k33_out.gt: $message" err || fail "k33 $edit: $(cat err)"
done <<'CASES'
s/^//|0|0 line meetings, 11 crossings, 0 lines through elements|the chart cannot be drawn without a crossing: its 11 crossings are no fault
s/IdentS: 4 Line: 200 140 200 180 400 180 400 400/IdentS: 4 Line: 200 140 400 140 400 400/|1|2 line meetings, 9 crossings, 0 lines through elements|link 3 (step 5, transition 12) meets link 5 (step 6, transition 13) at (14, 7)
s/IdentS: 4 Line: 200 140 200 180 400 180 400 400/IdentS: 4 Line: 200 140 200 145 400 145 400 400/|1|2 line meetings, 9 crossings, 0 lines through elements|link 3 (step 5, transition 12) meets link 7 (step 4, transition 21) at (18, 7.25)
CASES

# A coordinate beyond the bound: refused with the element's number and its
# line, nothing written. Cases: sed edit of toggle.gt, then the message.
while IFS='|' read -r edit message; do
  sed "$edit" "$examples/toggle.gt" >far.gt
  cp far.gt far_before.gt
  "$layout" far 2>err; [ $? = 1 ] || fail "$edit: not 1"
  grep -qxF "tq5-layout: far.gt:$message" err || fail "$edit: $(cat err)"
  cmp -s far.gt far_before.gt || fail "$edit: a refused chart was rewritten"
done <<'CASES'
s/^NS: 1 3 6/NS: 20 2147483647 6/|6: step 20: x 2147483647 is outside 0 to 1000000
s/^1 3 8 FR/1 3 1000001 FR/|10: transition 1: y 1000001 is outside 0 to 1000000
s/IdentT: 1 Line: 60 180/IdentT: 1 Line: 60 20000001/|16: link 3: coordinate 20000001 is outside 0 to 20000000
CASES


# Output files: a FIFO is written to and a symbolic link stays a link; the
# output may not be the chart itself.
mkfifo pipe.gt
timeout 20 cat pipe.gt >piped.gt &
"$layout" --quiet -o pipe.gt p 2>err || fail "fifo: status $? $(cat err)"
wait
[ -p pipe.gt ] && cmp -s piped.gt p.gt || fail "fifo: the FIFO was replaced or got another text"
cp "$examples/parallel.gt" real.gt
ln -s real.gt link.gt
"$layout" --all --quiet link 2>err || fail "link in place: status $? $(cat err)"
[ -L link.gt ] && [ "$(readlink link.gt)" = real.gt ] || fail "link in place: the link was replaced"
cmp -s real.gt q.gt && cmp -s link.gt~ "$examples/parallel.gt" || fail "link in place: target or backup wrong"
"$layout" --quiet -o ./p.gt p 2>err; [ $? = 2 ] || fail "-o the chart itself: not 2"
grep -qx 'tq5-layout: ./p.gt is the chart itself: leave out -o to lay it out in place' err || fail "-o the chart: $(cat err)"
cmp -s before.gt p.gt || fail "-o the chart: the chart changed"

# In place, the chart keeps its permission bits, and so does its backup,
# which the next run replaces even when it cannot be written to.
for mode in 444 600; do
    cp "$examples/parallel.gt" m$mode.gt && chmod $mode m$mode.gt
    "$layout" --all --quiet m$mode 2>err || fail "mode $mode: status $? $(cat err)"
    [ "$(stat -c %a m$mode.gt m$mode.gt~ | tr '\n' ' ')" = "$mode $mode " ] ||
        fail "mode $mode: $(stat -c '%n %a' m$mode.gt m$mode.gt~)"
    "$layout" --quiet m$mode 2>err || fail "mode $mode, second run: status $? $(cat err)"
    cmp -s m$mode.gt~ q.gt || fail "mode $mode: the read-only backup was not replaced"
done

# A run at the same moment as another on the same chart is refused and
# changes nothing: the backup stays the chart as it was written.
cp "$examples/parallel.gt" busy.gt
flock busy.gt sleep 3 &
for _ in $(seq 50); do flock -n busy.gt true || break; sleep 0.1; done
"$layout" --all busy 2>err; [ $? = 1 ] || fail "busy: not 1"
grep -qx 'tq5-layout: busy.gt is being laid out by another run: try again once it is done' err || fail "busy: $(cat err)"
cmp -s busy.gt "$examples/parallel.gt" && [ ! -e busy.gt~ ] || fail "busy: the chart or its backup was written"
wait

ls ./*.tmp* >/dev/null 2>&1 && fail "temporary file left"
exit $((failures > 0))
