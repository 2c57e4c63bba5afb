#!/usr/bin/env bash
# The run command on the built programs, headless, in a demo folder, runtime folder and loopback
# address of its own: a second run while one runs says so, exits non-zero and leaves the first
# alone, and so does a run of another folder, whose console gives way to the running one; Ctrl+C
# (SIGINT to the run's process group, as a terminal sends it) ends everything the run started
# within a few seconds, in order, with the console's exit status; a console that
# crashes makes the run say so and exit with its status, the audio server and simulator stopped.
# The runs go as on a PC without a sound card (no KELDRA_AUDIO_SINK): a clip the console asks the
# audio server to play reaches the sound output, which falls back to the recording sink (it writes
# what plays into a file here), and the terminal carries none of the sound system's own messages.
# Where the PC has a sound card those audio checks are skipped, the sound going to the recording
# sink alone.
# Argument: the build folder.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/keldra-run-test-XXXXXX")
mkdir -m 700 "$tmp/runtime"
export KELDRA_BUILD_DIR="$build" KELDRA_DEMO_DIR="$tmp/demo" KELDRA_RUN_NO_BUILD=1
export KELDRA_PRESENT=headless KELDRA_RUNTIME_DIR="$tmp/runtime"
unset KELDRA_AUDIO_SINK KELDRA_AUDIO_RECORD_SPEED
sound_card=""
if compgen -G "/dev/snd/pcmC*D*p" > /dev/null; then
  sound_card=1
  export KELDRA_AUDIO_SINK=record
else
  export KELDRA_AUDIO_RECORD_FILE="$tmp/heard.raw"
fi
export KELDRA_LOOPBACK="127.$((RANDOM % 254 + 1)).$((RANDOM % 256)).$((RANDOM % 254 + 1))"
unset DISPLAY WAYLAND_DISPLAY
# Under the sanitizers the console's crash below stays a death by SIGSEGV, not their report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}handle_segv=0"

sim_folder=$tmp/demo
. "$top/scripts/tests/run_helpers.sh"
now_ms() { date +%s%3N; }
demo_audio_servers() {  # the running audio servers started from the demo folder
  local f line pid
  for f in /proc/[0-9]*/stat; do
    read -r line 2> /dev/null < "$f" || continue
    case $line in *" (Orvex) "[!Z]*) ;; *) continue ;; esac
    pid=${line%% *}
    [ "$(tr '\0' '\n' < "/proc/$pid/cmdline" 2> /dev/null | head -n 1)" = "$tmp/demo/Orvex" ] && echo "$pid"
  done
  return 0
}
startups_done() {  # how many times a console of the demo noted the end of its start-up
  cat "$tmp/demo/"debug_*.log 2> /dev/null | grep -c "^Start-up done\." || true
}
runs=()
cleanup() {  # whatever a failed check left running
  local pid
  for pid in "${runs[@]}"; do kill -KILL -- "-$pid" 2> /dev/null; done
  for pid in $(sims); do kill -KILL "$pid" 2> /dev/null; done
  for pid in $(demo_audio_servers); do kill -KILL "$pid" 2> /dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Starts a run in a process group of its own with Ctrl+C not ignored, as a terminal starts a job
# (a background job of this script would start with SIGINT ignored); sets run_pid.
start_run() {  # log file
  done_before=$(startups_done)
  setsid env --default-signal=INT bash "$top/scripts/run" > "$1" 2>&1 < /dev/null &
  run_pid=$!
  runs+=("$run_pid")
}
# Waits until the run's console and the audio server that console started run and the console's
# start-up is over (Ctrl+C during the start-up waits for it: slow builds start slowly); sets keldra,
# orvex, sim.
wait_up() {  # log file
  if ! wait_console_and_server "$run_pid"; then
    fail "the run did not start the console and the audio server"; cat "$1"; return 1
  fi
  sim=$(sims | head -n 1)
  for _ in $(seq 600); do
    [ "$(startups_done)" -gt "$done_before" ] && return 0
    alive "$keldra" || break
    sleep 0.1
  done
  fail "the console did not note the end of its start-up"; cat "$1"; return 1
}
# Waits for a run to end within the time; sets ended to its exit status, or "running".
wait_end() {  # pid, tenths of a second
  for _ in $(seq "$2"); do
    alive "$1" || break
    sleep 0.1
  done
  if alive "$1"; then ended=running; else wait "$1"; ended=$?; fi
}

# ---- a second run while one runs --------------------------------------------------------------
start_run "$tmp/run1.log"
first=$run_pid
wait_up "$tmp/run1.log" || exit 1
keldra1=$keldra orvex1=$orvex sim1=$sim
[ "$(demo_audio_servers)" = "$orvex1" ] || fail "the demo's audio server is not found as the checks below look for it"

# ---- audio without a sound card ------------------------------------------------------------------
# The console's request to play a clip on the PC player (FRAME_AUDIO_COMMAND, code 18, the path in
# UTF-16LE), sent as the console sends it, from the local-link address.
play_clip() {  # path
  local text n hex
  text=$(printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -d ' \n')
  n=$((${#text} / 2))
  hex=$(printf '900000000000%04x0012%04x%s' $((n + 4)) "$n" "$text")
  # shellcheck disable=SC2059
  printf "$(printf '%s' "$hex" | sed 's/../\\x&/g')" | socat -u STDIN "UDP-SENDTO:$KELDRA_LOOPBACK:4100,bind=$KELDRA_LOOPBACK"
}
sounding() { [ "$(tr -d '\0' < "$tmp/heard.raw" 2> /dev/null | head -c 1 | wc -c)" = 1 ]; }
if [ -n "$sound_card" ]; then
  echo "skipped: the audio checks (this PC has a sound card, a playback device in /dev/snd; they are for a PC without one)"
else
  play_clip "$tmp/demo/MP3 Source/Morning.mp3"
  for _ in $(seq 150); do
    sounding && break
    sleep 0.1
  done
  sounding || { fail "the clip did not play into the recording sink"; cat "$tmp/run1.log"; }
  grep -q "playing into the recording sink" "$tmp/run1.log" || fail "the audio server did not say where its sound goes"
  ! grep -q "ALSA lib" "$tmp/run1.log" || fail "the terminal shows the sound system's messages: $(grep "ALSA lib" "$tmp/run1.log")"
fi

# The second run, while the first runs.
start_run "$tmp/run2.log"
wait_end "$run_pid" 300
[ "$ended" != running ] && [ "$ended" != 0 ] || fail "a second run exited with '$ended', not non-zero"
grep -q "another run is using $tmp/demo (process $first)" "$tmp/run2.log" || { fail "the second run did not say so"; cat "$tmp/run2.log"; }
for p in "$first" "$keldra1" "$orvex1" "$sim1"; do alive "$p" || fail "the second run ended process $p of the first"; done

# ---- a run of another folder while one runs: one console at a time -------------------------------
setsid env --default-signal=INT KELDRA_DEMO_DIR="$tmp/other" bash "$top/scripts/run" > "$tmp/run-other.log" 2>&1 < /dev/null &
run_pid=$!
runs+=("$run_pid")
wait_end "$run_pid" 900  # it lays out its folder first
[ "$ended" = 1 ] || { fail "a run of another folder exited with '$ended', not 1"; cat "$tmp/run-other.log"; }
grep -q "another console is running" "$tmp/run-other.log" || { fail "the run of another folder did not say another console runs"; cat "$tmp/run-other.log"; }
for p in "$first" "$keldra1" "$orvex1" "$sim1"; do alive "$p" || fail "the run of another folder ended process $p of the first"; done
[ -z "$(sim_folder=$tmp/other sims)" ] || fail "the simulator of the run of another folder still runs"

# ---- Ctrl+C --------------------------------------------------------------------------------------
before=$(now_ms)
kill -INT -- "-$first"
wait_end "$first" 300
status=$ended
took=$(($(now_ms) - before))
echo "Ctrl+C: the run ended in $took ms with status $status"
[ "$status" = 0 ] || { fail "after Ctrl+C the run exited with '$status', not the console's 0"; cat "$tmp/run1.log"; }
[ "$took" -le 10000 ] || fail "Ctrl+C took $took ms"
for p in "$keldra1" "$orvex1" "$sim1"; do ! alive "$p" || fail "process $p still runs after Ctrl+C"; done
[ -s "$tmp/demo/Last.cfg" ] || fail "the console's state (Last.cfg) was not saved"
grep -q "System close!" "$tmp/demo/Log/"*.log 2> /dev/null || fail "no \"System close!\" in the operation log"

# ---- a console that crashes ------------------------------------------------------------------------
start_run "$tmp/run3.log"
wait_up "$tmp/run3.log" || exit 1
kill -SEGV "$keldra"
wait_end "$run_pid" 300
status=$ended
[ "$status" = 139 ] || fail "after the console's crash the run exited with '$status', not the console's 139"
grep -q "the console ended unexpectedly (killed by SIGSEGV)" "$tmp/run3.log" || { fail "the run did not say the console ended unexpectedly"; cat "$tmp/run3.log"; }
for p in "$orvex" "$sim"; do ! alive "$p" || fail "process $p still runs after the console's crash"; done
[ -z "$(demo_audio_servers)" ] || fail "an audio server of the demo still runs"

if [ "$failures" = 0 ]; then echo "4 passed, 0 failed"; exit 0; fi
echo "run command: $failures failures"
exit 1
