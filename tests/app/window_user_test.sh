#!/usr/bin/env bash
# What the window shows and accepts beyond the reaction itself: outputs and
# firable transitions in colour, evolution to a stable situation, scrolling
# over the whole chart, keys, mismatched pairs and an early window in service
# mode. Screenshots stay in ${TQ5_SHOTS:-the scratch folder}.
#   window_user_test.sh TQ5 EXAMPLES TQ5_RUN GEN_CHART
set -u
tq5=$1
examples=$2
batch=$3
gen_chart=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/xvfb.sh"
x_scratch
cp "$examples"/*.gt "$examples"/*.blif "$here"/data/* .
. "$here/../harness/tq5_window.sh"

# Service mode: the window is drawn before the service peer says anything.
coproc MUTE { python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
sys.stdin.read()'; }
read -r -t 5 port <&"${MUTE[0]}"
if [ -z "${port:-}" ]; then
    fail "mute peer: did not start"
elif start mute toggle -autosocklink 127.0.0.1 "$port"; then
    wait_pixel mute-start "$(step_at 3 2)" $white "step 0 before the first service message"
    kill "$pid"
    wait "$pid" 2>/dev/null
fi
exec {MUTE[1]}>&-
wait "${MUTE_PID:-}" 2>/dev/null

exit $((failures > 0))
