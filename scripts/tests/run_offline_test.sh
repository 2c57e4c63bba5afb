#!/usr/bin/env bash
# The run command with the empty installation, headless, in a network of its own that has no
# adapter but loopback (so the loopback addresses are the test's alone): the installation comes up;
# the console's audio server is given the local-link address for its servers although the caller
# set none; the audio server's log (on the terminal) and the console's debug log say once why no
# remote PC can connect; a simulator that is killed is started again on the same device name, and
# the console's traffic reaches the new one; Ctrl+C stops the console before the simulator; the
# terminal carries none of the noise of a start (a batch file without its script, a missing
# system bus, the sound system's messages on a PC without a sound card) nor the port's loss at
# the end.
# Argument: the build folder. Skipped (status 77) where no network namespace can be made.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
if [ "${KELDRA_OFFLINE_TEST_INSIDE:-}" != 1 ]; then
  command -v ip > /dev/null || { echo "no ip command (iproute2): skipped"; exit 77; }
  flags=-n
  [ "$(id -u)" = 0 ] || flags=-rn
  unshare $flags true 2> /dev/null || { echo "no network namespace can be made here: skipped"; exit 77; }
  KELDRA_OFFLINE_TEST_INSIDE=1 exec unshare $flags bash "$0" "$build"
fi
ip link set lo up || { echo "FAIL: the loopback interface does not come up"; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/keldra-run-offline-test-XXXXXX")
mkdir -m 700 "$tmp/runtime"
app="$tmp/empty"
export KELDRA_BUILD_DIR="$build" KELDRA_DEMO_DIR="$app" KELDRA_RUN_NO_BUILD=1
export KELDRA_PRESENT=headless KELDRA_RUNTIME_DIR="$tmp/runtime"
# As on a PC without a sound card, where the PC has none; else the recording sink replaces it.
unset KELDRA_AUDIO_SINK KELDRA_AUDIO_RECORD_SPEED KELDRA_AUDIO_RECORD_FILE
compgen -G "/dev/snd/pcmC*D*p" > /dev/null && export KELDRA_AUDIO_SINK=record
unset DISPLAY WAYLAND_DISPLAY KELDRA_LOOPBACK

sim_folder=$app
. "$top/scripts/tests/run_helpers.sh"
count() {  # text, files...: the lines that hold it
  local text=$1
  shift
  cat "$@" 2> /dev/null | grep -cF -- "$text" || true
}
wait_for() {  # tenths of a second, command...: true once the command is
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
cleanup() {
  [ -z "${run_pid:-}" ] || kill -KILL -- "-$run_pid" 2> /dev/null
  local pid
  for pid in $(sims); do kill -KILL "$pid" 2> /dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
log="$tmp/run.log"

# The run, in a process group of its own with Ctrl+C not ignored, as a terminal starts it.
setsid env --default-signal=INT bash "$top/scripts/run" empty > "$log" 2>&1 < /dev/null &
run_pid=$!
wait_console_and_server "$run_pid" || { fail "the run did not start the console and the audio server"; cat "$log"; exit 1; }
started() { [ "$(count "Start-up done." "$app"/debug_*.log)" -gt 0 ]; }
wait_for 600 started || { fail "the console did not end its start-up"; cat "$log"; exit 1; }
[ ! -e "$app/INI/Zone_Cfg.QXF" ] && [ ! -e "$app/INI/Login_Cfg.QXF" ] || fail "the empty installation has a building"

# The servers for remote PCs take the local-link address alone.
tr '\0' '\n' < "/proc/$orvex/environ" | grep -qx KELDRA_LOOPBACK=127.0.0.1 ||
  fail "the audio server does not keep its servers to the local-link address"

# No network adapter: said once by the audio server and once in the console's debug log.
adapter() { [ "$(count "no network adapter (only the loopback interface)" "$log")" -ge 1 ]; }
wait_for 100 adapter || true
[ "$(count "no network adapter (only the loopback interface)" "$log")" = 1 ] ||
  fail "the audio server did not say once that there is no network adapter"
[ "$(count "No network adapter (only the loopback interface)" "$app"/debug_*.log)" = 1 ] ||
  fail "the console's debug log did not say once that there is no network adapter"

# The simulator killed: the run says so and starts it again behind the same name, which the
# console's retries find.
sim=$(sims | head -n 1)
[ -n "$sim" ] || fail "no simulator runs"
old_pty=$(readlink "$app/zorn-sim.tty")
[ -n "$old_pty" ] || fail "the console's port is not the link zorn-sim.tty"
received() { grep -c ' rx ' "$app/zorn-sim.log" 2> /dev/null || true; }
kill -KILL "$sim"
restarted() { grep -qF "the controller simulator ended (killed by SIGKILL); starting it again on $app/zorn-sim.tty" "$log"; }
wait_for 100 restarted || { fail "the run did not say the simulator ended"; cat "$log"; }
new_sim=""
again() { new_sim=$(sims | head -n 1); [ -n "$new_sim" ] && [ "$new_sim" != "$sim" ]; }
wait_for 100 again || fail "no simulator was started again"
new_pty() { [ "$(readlink "$app/zorn-sim.tty")" = "$(head -n 1 "$app/zorn-sim.out" 2> /dev/null)" ] && [ -c "$app/zorn-sim.tty" ]; }
wait_for 50 new_pty || fail "zorn-sim.tty does not name the new simulator's pty"
before=$(received)
reached() { [ "$(received)" -gt "$before" ]; }
wait_for 300 reached || fail "the console's traffic does not reach the simulator started again"

# Ctrl+C: the console ends before the simulator, so its port does not vanish under it.
ended_at=$(wc -l < "$log")
kill -INT -- "-$run_pid"
for _ in $(seq 300); do alive "$run_pid" || break; sleep 0.1; done
if alive "$run_pid"; then fail "the run did not end after Ctrl+C"; else wait "$run_pid"; status=$?; fi
[ "${status:-x}" = 0 ] || fail "after Ctrl+C the run exited with '${status:-running}'"
tail -n +"$((ended_at + 1))" "$log" | grep -q "vanished" && fail "the port vanished under the console at Ctrl+C: $(tail -n +"$((ended_at + 1))" "$log")"
for noise in "nothing run" "Failed to connect to bus" "ALSA lib"; do
  grep -qF "$noise" "$log" && fail "the terminal shows \"$noise\""
done
grep -q "ball_remove_64bit.bat: no script" "$app"/debug_*.log || fail "the batch file's line is not in the debug log"
[ -z "$(sims)" ] || fail "a simulator still runs after Ctrl+C: $(sims)"

if [ "$failures" = 0 ]; then echo "5 passed, 0 failed"; exit 0; fi
echo "--- terminal:"; cat "$log"
echo "run offline: $failures failures"
exit 1
