# Helpers sourced by the run command's tests: a failure count and the processes of a run.
# The caller sets sim_folder to the installation folder its simulators serve.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
alive() { local s; s=$(awk '{print $3}' "/proc/$1/stat" 2> /dev/null) && [ -n "$s" ] && [ "$s" != Z ]; }
children() {  # parent pid, program name: the pids of its children of that name
  local f line rest
  for f in /proc/[0-9]*/stat; do
    read -r line 2> /dev/null < "$f" || continue
    rest=${line##*) }
    rest=${rest#* }
    [ "${rest%% *}" = "$1" ] || continue
    rest=${line#* (}
    [ "${rest%%) *}" = "$2" ] && echo "${line%% *}"
  done
  return 0
}
sims() {  # the simulators serving sim_folder (each runs in a session of its own)
  local f pid
  for f in /proc/[0-9]*/comm; do
    [ "$(cat "$f" 2> /dev/null)" = zorn-sim ] || continue
    pid=${f#/proc/}
    pid=${pid%/comm}
    tr '\0' '\n' < "/proc/$pid/cmdline" 2> /dev/null | grep -qxF "$sim_folder/zorn-sim.sock" && echo "$pid"
  done
  return 0
}
# Waits up to 30 s for the run's console and the audio server that console started; sets keldra
# and orvex (orvex empty when they did not both start).
wait_console_and_server() {  # run pid
  keldra="" orvex=""
  for _ in $(seq 300); do
    keldra=$(children "$1" Keldra | head -n 1)
    [ -n "$keldra" ] && orvex=$(children "$keldra" Orvex | head -n 1)
    [ -n "$orvex" ] && return 0
    sleep 0.1
  done
  return 1
}
