#!/usr/bin/env bash
# The lay-out of installations (scripts/lay-out-demo) in folders of the test's own: the demo
# building with its MP3 audio; the empty installation of the default settings alone; a folder that
# holds another building, real programs and a skin of its own, which keeps all of them and hears
# why; the skin drawn again when the installation's language changes and only then; the remote
# client's installation in the language of the console's folder; the system manual, a PDF whose
# text holds every chapter of both languages, made once and laid out again only when its sources
# change.
# Argument: the build folder (its keldra-skingen draws the skin).
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/keldra-lay-out-test-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export KELDRA_BUILD_DIR="$build"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
lay_out() {  # folder, arguments...: the script's messages in $said
  local folder=$1
  shift
  said=$(KELDRA_DEMO_DIR="$folder" bash "$top/scripts/lay-out-demo" "$@" 2>&1) || fail "lay-out-demo $* in $folder: status $?: $said"
}
utf8() { iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r'; }
set_language() {  # language file, KOR or ENG
  { printf '\377\376'; utf8 "$1" | sed "s/^Type=.*/Type=$2/" | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } > "$1.new" &&
    mv "$1.new" "$1"
}
is_mp3() {  # an MPEG audio frame or an ID3 tag first
  local head
  head=$(head -c 3 "$1" | od -An -tx1 | tr -d ' \n')
  [ "${head:0:6}" = 494433 ] || { [ "${head:0:2}" = ff ] && [ $((0x${head:2:2} & 0xe0)) = 224 ]; }
}
manual=Keldra_System_manual.pdf
chapters() {  # the chapter titles of the manual's sources, one a line
  sed -n 's/.*<h1[^>]*>\([^<]*\)<\/h1>.*/\1/p' "$top/data/manual/ko.html" "$top/data/manual/en.html"
}
check_manual() {  # folder: its manual is a PDF whose text holds every chapter title
  local text title
  [ "$(head -c 5 "$1/$manual" 2> /dev/null)" = %PDF- ] || { fail "$1 has no PDF manual"; return; }
  text=$(pdftotext -enc UTF-8 "$1/$manual" - 2>&1 | tr '\n' ' ') || { fail "pdftotext cannot read $1/$manual: $text"; return; }
  [ "$(chapters | wc -l)" -ge 18 ] || fail "the manual's sources have $(chapters | wc -l) chapters"
  while IFS= read -r title; do
    grep -qF "$title" <<< "$text" || fail "the manual of $1 lacks the chapter \"$title\""
  done < <(chapters)
}

# ---- the demo building ------------------------------------------------------------------------------
demo="$tmp/demo"
lay_out "$demo"
for f in Zone_Cfg Group_Cfg Login_Cfg Preset_Cfg Sch_mp3_Cfg Scheduler_MON System_Cfg Language; do
  [ -e "$demo/INI/$f.INI" ] || [ -e "$demo/INI/$f.QXF" ] || fail "the demo has no INI/$f"
done
for f in startchime.mp3 endchime.mp3 "MP3 Source/Lobby_Tune_1.mp3" "MP3 Source/Lobby_Tune_2.mp3" \
         "MP3 Source/Morning.mp3"; do
  is_mp3 "$demo/$f" || fail "the demo's $f is no MP3 file"
done
utf8 "$demo/INI/System_Cfg.INI" | grep -qx "START_CHIME=$demo/startchime.mp3" || fail "START_CHIME does not name the demo's startchime.mp3"
[ "$(readlink "$demo/Keldra")" = "$build/console/shell/Keldra" ] || fail "the demo's Keldra is not the link to the build"
[ "$(cat "$demo/ImageData/.lay-out-demo" 2> /dev/null)" = KOR ] || fail "the demo's skin is not marked as drawn in Korean"
[ -n "$(find "$demo/ImageData" -name '*.bmp' -print -quit)" ] || fail "the demo has no skin"
check_manual "$demo"

# ---- the empty installation ------------------------------------------------------------------------
empty="$tmp/empty"
lay_out "$empty" empty
[ "$(cd "$empty/INI" && ls | sort | tr '\n' ' ')" = "Language.QXF System_Cfg.INI " ] ||
  fail "the empty installation's settings: $(ls "$empty/INI" | tr '\n' ' ')"
is_mp3 "$empty/startchime.mp3" && is_mp3 "$empty/endchime.mp3" || fail "the empty installation has no chimes"
[ -z "$(ls "$empty/MP3 Source")" ] || fail "the empty installation has music: $(ls "$empty/MP3 Source")"
[ -L "$empty/Keldra" ] && [ -n "$(find "$empty/ImageData" -name '*.bmp' -print -quit)" ] || fail "the empty installation cannot run"
check_manual "$empty"
cmp -s "$demo/$manual" "$empty/$manual" || fail "the empty installation's manual is not the one the demo got"

# ---- a folder with a building, programs and a skin of its own ---------------------------------------
other="$tmp/other"
mkdir -p "$other/INI" "$other/ImageData"
printf 'zones of another building\n' > "$other/INI/Zone_Cfg.QXF"
printf 'a real program\n' > "$other/Keldra"
ln -s /bin/true "$other/Orvex"
printf 'a picture\n' > "$other/ImageData/top.bmp"
printf 'a manual of its own\n' > "$other/$manual"
lay_out "$other"
[ "$(cat "$other/$manual")" = "a manual of its own" ] || fail "a manual of its own was replaced"
[ "$(ls "$other/INI")" = Zone_Cfg.QXF ] || fail "settings laid out beside another building: $(ls "$other/INI" | tr '\n' ' ')"
[ "$(cat "$other/Keldra")" = "a real program" ] && [ ! -L "$other/Keldra" ] || fail "a real program was replaced"
[ "$(readlink "$other/Orvex")" = /bin/true ] || fail "another link was replaced"
[ "$(ls "$other/ImageData")" = top.bmp ] && [ "$(cat "$other/ImageData/top.bmp")" = "a picture" ] ||
  fail "a skin of its own was drawn over"
for text in "holds a building already (INI/Zone_Cfg.QXF)" "$other/Keldra is not a link this script laid out" \
            "$other/Orvex is a link this script did not lay out (to /bin/true)" \
            "$other/ImageData holds pictures this script did not draw" \
            "$other/$manual is a manual this script did not lay out"; do
  grep -qF "$text" <<< "$said" || fail "the refusal does not say \"$text\": $said"
done

# ---- the skin follows the language, and is drawn again only then --------------------------------------
touch -d '2001-01-01' "$demo/ImageData/lock.bmp" "$demo/$manual" "$build/manual/$manual"
lay_out "$demo"
[ "$(stat -c %Y "$demo/ImageData/lock.bmp")" = "$(date -d 2001-01-01 +%s)" ] || fail "the skin was drawn again with the language unchanged"
[ "$(stat -c %Y "$demo/$manual")" = "$(date -d 2001-01-01 +%s)" ] &&
  [ "$(stat -c %Y "$build/manual/$manual")" = "$(date -d 2001-01-01 +%s)" ] || fail "the manual was made or laid out again from the same sources"
[ -z "$said" ] || fail "a second lay-out of the demo says: $said"
set_language "$demo/INI/Language.QXF" ENG
lay_out "$demo"
[ "$(stat -c %Y "$demo/ImageData/lock.bmp")" != "$(date -d 2001-01-01 +%s)" ] || fail "the skin was not drawn again in English"
[ "$(cat "$demo/ImageData/.lay-out-demo")" = ENG ] || fail "the skin is not marked as drawn in English"
# A manual laid out from other sources (an older release's) is laid out again.
printf 'an older manual\n' > "$demo/$manual"
echo 0000 > "$demo/.$manual.lay-out-demo"
lay_out "$demo"
cmp -s "$demo/$manual" "$build/manual/$manual" || fail "a manual laid out from older sources was not laid out again"

# ---- the remote client's installation takes the console's language -------------------------------------
remote="$tmp/demo-remote"
lay_out "$remote" remote "$demo"
[ "$(utf8 "$remote/Language.ini" | grep -m1 '^Type=')" = Type=ENG ] || fail "the remote client is not in the console's English"
[ "$(cat "$remote/Monitor_img/.lay-out-demo" 2> /dev/null)" = ENG ] || fail "the remote client's skin is not the English one"
cmp -s "$remote/Monitor_img/top_info_bk.bmp" "$demo/Monitor_img/top_info_bk.bmp" || fail "the remote client's skin is not the console's"
[ "$(readlink "$remote/Norrin-Monitor")" = "$build/remoteclient/Norrin-Monitor" ] || fail "no remote client program"
for batch in Reg_DumpM Reg_ZrmFilter RegLAME_DS; do  # run quietly, not reported as missing
  sh "$remote/$batch.sh" > /dev/null 2>&1 || fail "no script for the client's $batch.bat"
done
set_language "$demo/INI/Language.QXF" KOR
lay_out "$demo"
lay_out "$remote" remote "$demo"
[ "$(utf8 "$remote/Language.ini" | grep -m1 '^Type=')" = Type=KOR ] || fail "the remote client did not follow the console back to Korean"
utf8 "$remote/Language.ini" | grep -q '^\[ENG\]' || fail "the remote client's language file lost its texts"

if [ "$failures" = 0 ]; then echo "5 passed, 0 failed"; exit 0; fi
echo "lay-out: $failures failures"
exit 1
