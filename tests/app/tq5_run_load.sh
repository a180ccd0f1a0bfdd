#!/usr/bin/env bash
# A million reactions streamed through tq5-run: it ends, prints a line per
# reaction, and its memory stays that of a short run.
#   tq5_run_load.sh TQ5_RUN EXAMPLES
set -u
run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$2"/toggle.gt "$2"/toggle.blif "$work"
cd "$work" || exit 1
# peak_kb N: runs N reactions of "a" and prints "LINES LAST_LINE_NUMBER PEAK_KB".
peak_kb() {
    python3 - "$run" "$1" <<'PY'
import resource, subprocess, sys
run, n = sys.argv[1], int(sys.argv[2])
p = subprocess.Popen([run, "toggle", "--quiet"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
import threading
def feed():
    chunk = b"a\n" * 10000
    for _ in range(n // 10000):
        p.stdin.write(chunk)
    p.stdin.close()
threading.Thread(target=feed).start()
lines, last = 0, b""
for line in p.stdout:
    lines += 1
    last = line
p.wait()
print(lines, last.split(b"\t")[0].decode(), resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}
read -r lines last small <<<"$(peak_kb 10000)"
[ "$lines" = 10001 ] && [ "$last" = 10000 ] || { echo "FAIL short run: $lines lines, last $last"; exit 1; }
read -r lines last big <<<"$(peak_kb 1000000)"
[ "$lines" = 1000001 ] && [ "$last" = 1000000 ] || { echo "FAIL long run: $lines lines, last $last"; exit 1; }
echo "peak memory: $small KB for 10,000 reactions, $big KB for 1,000,000"
[ "$big" -le $((small + 2048)) ] || { echo "FAIL memory grows with the run"; exit 1; }
