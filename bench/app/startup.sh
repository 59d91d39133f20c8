#!/usr/bin/env bash
# pelk's start-up as the user waits for it, on a desktop like the end-to-end
# tests' (Xvfb, openbox, a private session bus with an unlocked gnome-keyring,
# a stand-in tray watcher): from exec until the drawer is unlocked and the
# tray item shown (pelk's "READY=1" on NOTIFY_SOCKET, sent when its launch is
# over, and the watcher holding the item), and until the panel is shown on
# the first hot key (Alt+Space through XTest as soon as pelk is ready).
# A first run makes the drawer; the start-up benchmark's drawer program then
# fills it to 1,000, 10,000 and 100,000 cards in turn (pelk_bench_
# StartupDrawerBench), and each size is started several times.
# Every figure comes from alternated runs on the machine as it is: each run
# launches pelk (and, with STARTUP_AGAINST, another build of pelk right
# beside it, the two in turns first) and then times the same drawer opened
# and loaded in the drawer program's own process (the in-process figure, a
# median of five opens), so a ratio is taken within one run, minutes of load
# apart never. Each launch records the load average when it began, and the
# page faults and CPU time pelk had spent when it said it was ready.
# Prints every run, then the medians of each size beside that in-process open
# and load, and the key derivation's time (the session benchmark's) and its
# share.
#   bench/app/startup.sh [pelk] [runs at 10,000 cards] [runs at the others]
# BENCH_PREFIX (e.g. "taskset -c 6,7") runs pelk and the drawer program
# under a command; the desktop's own programs run outside it.
# STARTUP_CARDS (e.g. "1000") times only the sizes it names.
# STARTUP_AGAINST names another build's pelk, launched over the same drawer
# in each run: a pair per run, this build first in even runs and the other
# in odd ones.
# A launch that fails (pelk exits, never says it is ready, shows no panel on
# the hot key, or outlives SIGTERM) is a finding, not the end: it is named
# with what pelk wrote to its standard error, ended (SIGKILL after ten
# seconds), and the next launch goes on. The script exits 1 when any launch
# failed or a size has no figure.
set -euo pipefail
pelk=${1:-build/app/pelk}
runs=${2:-9}
other_runs=${3:-5}
read -r -a sizes <<<"${STARTUP_CARDS:-1000 10000 100000}"
# Smallest first: the drawer is only ever filled, never emptied.
mapfile -t sizes < <(printf '%s\n' "${sizes[@]}" | sort -n)
read -r -a prefix <<<"${BENCH_PREFIX:-}"
here=$(cd "$(dirname "$0")" && pwd)
bench_dir="$(cd "$(dirname "$pelk")/.." && pwd)/bench"
# The builds launched in each run: A is this one, B the other.
builds=("$pelk")
if [[ -n ${STARTUP_AGAINST:-} ]]; then
  [[ -x $STARTUP_AGAINST ]] || { echo "STARTUP_AGAINST: $STARTUP_AGAINST is not a program"; exit 1; }
  builds+=("$STARTUP_AGAINST")
fi
labels=(A B)
source "$here/../../tests/e2e/harness.bash"

e2e_bench_desktop "$pelk"

ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) * 1000 }'; }
# The watching forks nothing while pelk starts: a process made every
# millisecond slowed pelk's key derivation by a fifth on the machine that
# measured it. A fifo nobody writes makes `read -t` a sleep of the shell's
# own, and the tray items are counted into variables, not printed to a
# subshell.
mkfifo "$e2e_work/nap"
exec {nap_fd}<>"$e2e_work/nap"
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }
# Sets item_count to the watcher's items so far and item_at to the time the
# last one registered, as the watcher read it.
count_items() {
  local lines l
  mapfile -t lines <"$e2e_tray_out"
  item_count=0
  for l in "${lines[@]}"; do [[ $l == item\ * ]] && item_count=$((item_count + 1)) && item_at=${l##* }; done
  return 0
}
hud_shown() { [[ -n $(xdotool search --onlyvisible --name '^pelk HUD$' 2>/dev/null) ]]; }
# Sets load to the load average over the last minute.
read_load() { local rest; read -r load rest </proc/loadavg; }

# Ends pelk $1: SIGTERM, then SIGKILL after ten seconds. Sets stop_note to
# say so when SIGTERM was not enough.
stop_pelk() {
  local pid=$1 i
  stop_note=""
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    nap 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    stop_note="pelk did not end within 10 s of SIGTERM and was killed"
  fi
  wait "$pid" 2>/dev/null || true
}

# Names a failed launch with what pelk wrote to its standard error.
launch_failed() {
  local what="run $run, build $label ($1): $2"
  failures+=("$what")
  echo "FAILED: $what"
  if [[ -s $run_err ]]; then
    echo "--- pelk's standard error in run $run, build $label"
    tail -40 "$run_err"
    echo "---"
  fi
}

# One launch of pelk $1 (named $label), run number $run over the drawer as
# it is ($2 describes it). Sets ready_at, notified, faults, cpu, load, shown
# (empty when not reached) and start, key.
launch_once() {
  local binary=$1 what=$2
  sock="$e2e_work/notify-$run$label.sock" ready="$e2e_work/ready-$run$label" run_err="$e2e_work/pelk-$run$label.err"
  : >"$run_err"
  ready_at="" shown="" faults="" cpu=""
  # The service manager's side: the moment READY=1 arrives, and what its
  # sender (known by the socket's credentials) had spent by then: its page
  # faults and its CPU time, its threads' (those ended too) included.
  python3 - "$sock" >"$ready" <<'PY' &
import os, socket, struct, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
s.bind(sys.argv[1])
print("listening", flush=True)
while True:
    data, ancillary, _, _ = s.recvmsg(4096, socket.CMSG_SPACE(12))
    if b"READY=1" in data.split(b"\n"):
        break
at = time.time()
spent = "- -"
for level, kind, value in ancillary:
    if level == socket.SOL_SOCKET and kind == socket.SCM_CREDENTIALS:
        pid = struct.unpack("3i", value[:12])[0]
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            tick = os.sysconf("SC_CLK_TCK")
            spent = "%d %.0f" % (int(fields[7]) + int(fields[9]), (int(fields[11]) + int(fields[12])) * 1000 / tick)
        except (OSError, IndexError, ValueError):
            pass
print(at, spent, flush=True)
PY
  local reader=$!
  e2e_pids+=("$reader")
  if ! e2e_wait 50 test -S "$sock"; then
    launch_failed "$what" "the notice socket did not open"
    kill "$reader" 2>/dev/null || true
    return 1
  fi
  count_items
  local before=$item_count
  read_load
  start=$EPOCHREALTIME
  # As at login (--autostart): a launch by hand shows the panel by itself.
  NOTIFY_SOCKET=$sock "${prefix[@]}" "$binary" --autostart 2>"$run_err" &
  local pid=$!
  pelk_pids+=("$pid")
  local tray="" failed="" said
  SECONDS=0
  # Both moments are taken where they happen (the notice's reader and the
  # tray watcher print them), so this loop only waits for them.
  lines=()
  until [[ -n $tray && ${#lines[@]} -ge 2 ]]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      local status=0
      wait "$pid" || status=$?
      failed="pelk exited with status $status during start-up"
      break
    fi
    # A drawer that did not open leaves pelk waiting on its recovery
    # window: a failed launch now, not a minute later.
    if [[ -s $run_err ]]; then
      mapfile -t said <"$run_err"
      if [[ ${said[*]} == *"the drawer did not open"* ]]; then
        failed="the drawer did not open"
        break
      fi
    fi
    if ((SECONDS >= 60)); then
      failed="pelk did not say it was ready within a minute"
      [[ -z $tray ]] && failed+=" (no tray item)"
      ((${#lines[@]} < 2)) && failed+=" (no READY=1)"
      break
    fi
    if [[ -z $tray ]]; then count_items; ((item_count > before)) && tray=$item_at; fi
    mapfile -t lines <"$ready"
    nap 0.005
  done
  if [[ -z $failed ]]; then
    read -r notified faults cpu <<<"${lines[1]}"
    [[ $faults == - ]] && faults="" cpu=""
    ready_at=$(awk -v a="$tray" -v b="$notified" 'BEGIN { print (a > b) ? a : b }')
    key=$EPOCHREALTIME
    xdotool key alt+space
    until hud_shown; do
      if ((SECONDS >= 90)); then failed="the hot key did not show the panel"; break; fi
      kill -0 "$pid" 2>/dev/null || { failed="pelk exited after it was ready, before the panel showed"; break; }
    done
    [[ -z $failed ]] && shown=$EPOCHREALTIME
  fi
  kill "$reader" 2>/dev/null || true
  stop_pelk "$pid"
  if [[ -n $stop_note ]]; then
    if [[ -n $failed ]]; then failed+="; then $stop_note"; else failed=$stop_note; fi
  fi
  cat "$run_err" >>"$e2e_err"
  if [[ -n $failed ]]; then
    launch_failed "$what" "$failed"
    return 1
  fi
  return 0
}

filler=$bench_dir/pelk_bench_StartupDrawerBench
# Fills the drawer to $1 cards (nothing to add when it holds them) and sets
# unlock to the same drawer opened and loaded in that program's process (the
# median of five opens), held to the cards it holds; both empty on failure.
in_process() {
  local json="$e2e_work/drawer-$1.json"
  unlock="" held=""
  PELK_BENCH_FILL_CARDS=$1 QT_QPA_PLATFORM=offscreen "${prefix[@]}" "$filler" \
    --benchmark_filter=FillAndOpenUsersDrawer --benchmark_format=json >"$json" 2>>"$e2e_err" || return 1
  read -r unlock held < <(python3 -c 'import json, sys; b = json.load(open(sys.argv[1]))["benchmarks"][0]; print("%.1f %d" % (b["unlock_ms"], b["cards"]))' "$json")
}

# Per size and build, the figures of every run, space-separated: ready
# (exec -> unlocked), key (exec -> panel), shown (hot key -> panel),
# faults, cpu, and the ratio of its start to the in-process figure of the
# same run; per size, that figure, the load averages, and whether A was the
# slower of a pair (slower) and by how much (gap).
declare -A got
add() { got[$1]+="${got[$1]:+ }$2"; }

# Starts each build $2 times (run numbers from $1) over a drawer of $3 cards
# and times the in-process open and load after each run; a failed launch adds
# to failures and adds no time it did not reach.
start_runs() {
  local first=$1 count=$2 cards=$3 b order row a_ready b_ready
  for run in $(seq "$first" $((first + count - 1))); do
    order=(0)
    ((${#builds[@]} == 2)) && { ((run % 2)) && order=(1 0) || order=(0 1); }
    # The first run makes the drawer, with its sample cards: this build only.
    ((run > 0)) || order=(0)
    row="  run $run:" a_ready="" b_ready=""
    for b in "${order[@]}"; do
      label=${labels[$b]}
      launches=$((launches + 1))
      launch_once "${builds[$b]}" "$cards" || true
      ((run > 0)) || continue
      add "load $cards" "$load"
      row+=" $label"
      if [[ -n $ready_at ]]; then
        local r; r=$(ms "$start" "$ready_at")
        add "ready $cards $b" "$r"
        [[ -n $faults ]] && add "faults $cards $b" "$faults" && add "cpu $cards $b" "$cpu"
        if ((b == 0)); then a_ready=$r; else b_ready=$r; fi
        row+=" $r ms (load $load, ${faults:--} faults, ${cpu:--} ms CPU)"
      else
        row+=" failed (load $load)"
      fi
      if [[ -n $shown ]]; then
        add "key $cards $b" "$(ms "$start" "$shown")"
        add "shown $cards $b" "$(ms "$key" "$shown")"
      fi
      row+=","
    done
    ((run > 0)) || continue
    if [[ -n $a_ready && -n $b_ready ]]; then
      add "slower $cards" "$(awk -v a="$a_ready" -v b="$b_ready" 'BEGIN { print (a > b) ? 1 : 0 }')"
      add "gap $cards" "$(awk -v a="$a_ready" -v b="$b_ready" 'BEGIN { printf "%.1f", a - b }')"
    fi
    read_load
    add "load $cards" "$load"
    if in_process "$cards"; then
      add "unlock $cards" "$unlock"
      row+=" in-process $unlock ms (load $load)"
      if [[ -n $a_ready ]]; then
        add "ratio $cards 0" "$(ratio "$a_ready" "$unlock")"
        row+=", A over it $(ratio "$a_ready" "$unlock")"
      fi
      if [[ -n $b_ready ]]; then
        add "ratio $cards 1" "$(ratio "$b_ready" "$unlock")"
        row+=", B over it $(ratio "$b_ready" "$unlock")"
      fi
    else
      row+=" in-process failed (load $load)"
      failures+=("run $run: the drawer could not be opened and loaded in the drawer program")
    fi
    echo "$row"
  done
  return 0
}

median() {
  (($#)) || { echo "-"; return; }
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
least() { (($#)) && printf '%s\n' "$@" | sort -n | head -1 || echo "-"; }
most() { (($#)) && printf '%s\n' "$@" | sort -n | tail -1 || echo "-"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b > 0) printf "%.2f", a / b; else printf "-" }'; }
# The median of the figures under key $1, with their least and most.
spread() {
  local -a v
  read -r -a v <<<"${got[$1]:-}"
  if ((${#v[@]})); then echo "$(median "${v[@]}") ($(least "${v[@]}")-$(most "${v[@]}"))"; else echo "-"; fi
}
count() { local -a v; read -r -a v <<<"${got[$1]:-}"; echo "${#v[@]}"; }
failures=() missing=() launches=0
run=0
echo "each run: build, exec -> drawer unlocked and tray item shown (the load average when it began, page faults and CPU time by then); the in-process open and load after"
for ((b = 0; b < ${#builds[@]}; b++)); do echo "  build ${labels[$b]}: ${builds[$b]}"; done
start_runs 0 1 "the first launch, which makes the drawer"
[[ -x $filler ]] || { echo "$filler is missing: build pelk_bench_StartupDrawerBench"; exit 1; }
declare -A report
ready_10k=""
next_run=1
for cards in "${sizes[@]}"; do
  count=$other_runs
  ((cards == 10000)) && count=$runs
  if ! in_process "$cards"; then
    echo "FAILED: the drawer could not be filled to $cards cards"; tail -5 "$e2e_err"
    failures+=("the drawer could not be filled to $cards cards")
    missing+=("$cards")
    report[$cards]="  $cards cards: no figure (the drawer could not be filled)"
    continue
  fi
  echo "$held cards:"
  start_runs "$next_run" "$count" "$cards"
  next_run=$((next_run + count))
  text="  $held cards, $count runs, load $(spread "load $cards"):"
  for ((b = 0; b < ${#builds[@]}; b++)); do
    n_ready=$(count "ready $cards $b")
    ((b == 0 && cards == 10000)) && ready_10k=$(spread "ready $cards 0" | cut -d' ' -f1)
    ((n_ready && $(count "key $cards $b"))) || missing+=("$cards (${labels[$b]})")
    text+="
    ${labels[$b]} ($n_ready of $count ready, $(count "key $cards $b") with the panel shown): exec -> drawer unlocked and tray item shown $(spread "ready $cards $b") ms; by then $(spread "faults $cards $b") page faults and $(spread "cpu $cards $b") ms of CPU; exec -> panel shown on the first hot key $(spread "key $cards $b") ms (hot key -> panel $(spread "shown $cards $b") ms)"
  done
  if ((${#builds[@]} == 2)); then
    text+="
    A slower than B in $(awk -v s="${got[slower $cards]:-}" 'BEGIN { n = split(s, v, " "); k = 0; for (i = 1; i <= n; i++) k += v[i]; printf "%d of %d", k, n }') runs, A minus B run by run $(spread "gap $cards") ms"
  fi
  text+="
    the drawer opened and loaded in one process $(spread "unlock $cards") ms; start-up to unlocked over it, run by run: A $(spread "ratio $cards 0")"
  ((${#builds[@]} == 2)) && text+=", B $(spread "ratio $cards 1")"
  report[$cards]=$text
done

kdf=""
if [[ -x $bench_dir/pelk_bench_SessionBench ]]; then
  kdf=$(QT_QPA_PLATFORM=offscreen "${prefix[@]}" "$bench_dir/pelk_bench_SessionBench" --benchmark_filter='^BM_KeyDerivation/' --benchmark_format=json 2>/dev/null \
    | python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["benchmarks"][0]["kdf_ms"])') || kdf=""
fi
read_load
echo "pelk start-up (medians, least-most; the drawer made by a run before them, then filled; the key pressed when ready):"
for cards in 10000 1000 100000 "${sizes[@]}"; do
  [[ -n ${report[$cards]:-} ]] || continue
  echo "${report[$cards]}"
  unset "report[$cards]"
done
if [[ -n $kdf && -n $ready_10k && $ready_10k != - ]]; then
  echo "  key derivation: ${kdf} ms (load $load), $(ratio "$kdf" "$ready_10k") of A's start-up to unlocked at 10,000 cards"
fi
if ((${#failures[@]})); then
  echo "${#failures[@]} failure(s) in $launches launches:"
  printf '  %s\n' "${failures[@]}"
fi
if ((${#missing[@]})); then
  echo "no figure at ${missing[*]} cards"
  exit 1
fi
((${#failures[@]} == 0))
