#!/usr/bin/env bash
# Fails when a folder reaches into a program's folder it does not belong to. Each program
# (console/, audioserver/, remoteclient/, linksetup/) includes only platform/, common/ and itself;
# its tests may also start the simulators under sim/ and make skins with data/skingen. common/ sits
# below the programs and includes only platform/ and itself; the simulators include only platform/, common/ and sim/.
# Usage: include_rooms.sh SOURCE_DIR
set -euo pipefail
top="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$top"

programs=(console audioserver remoteclient linksetup)
status=0

# check FOLDER ALLOWED_PREFIXES...: every quoted include of a project folder must start with one of
# the allowed prefixes.
check() {
  local folder=$1 allowed_re
  shift
  allowed_re="^($(IFS='|'; echo "$*"))/"
  local hits
  # Quoted or angled includes naming one of the project's top folders.
  hits=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](console|audioserver|remoteclient|linksetup|common|sim|data|bench)/' \
           "$folder" || true)
  while IFS= read -r hit; do
    [[ -z "$hit" ]] && continue
    local file=${hit%%:*} target=
    [[ "$hit" =~ include[[:space:]]*[\"\<]([^\"\>]*) ]] && target=${BASH_REMATCH[1]}
    local ok=$allowed_re rooms="$*"
    # A program's tests may start the simulators and make skins.
    if [[ "$file" == */tests/* && " ${programs[*]} " == *" ${folder%%/*} "* ]]; then
      ok="^($(IFS='|'; echo "$*")|sim|data)/"
      rooms="$rooms sim data"
    fi
    if ! [[ "$target" =~ $ok ]]; then
      echo "$hit: $file may include only $rooms" >&2
      status=1
    fi
  done <<<"$hits"
}

for p in "${programs[@]}"; do
  [[ -d "$p" ]] && check "$p" platform common "$p"
done
[[ -d common ]] && check common platform common
[[ -d sim ]] && check sim platform common sim

if [[ $status -ne 0 ]]; then
  echo "include_rooms: a folder includes another program's folder (move what they share to common/)" >&2
fi
exit $status
