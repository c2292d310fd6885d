#!/bin/sh
# Makes the pictures of 自分の文章で練習 in docs/: the window with a text of
# five lines read in it (docs/own-text-window.png), a run on that text while
# its second phrase is typed (docs/own-text-run.png) and the run's result
# (docs/own-text-result.png), with the runner of a build folder:
#
#   tools/make_own_text_pictures.sh build/me
#
# Keys are struck two a second, a tick of the course's clock after every
# second key, so that the figures are those of a learner at about 60 kana a
# minute.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
runner=$(cd "${1:?a build folder}" && pwd)/tools/zorvanta-replay
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
printf '[nobody]\nStep=5\n' >"$work/config/ZORVAN.INI"
cat >"$work/mail.txt" <<'TEXT'
今日は雨が降っています。駅まで歩いて行きました。
新しい本を買いたいです。
友達と一緒に映画を見ました。
会議は10時30分からです！
Wi-Fiのパスワードを教えてください。
TEXT

# Each character of the romaji as a `type` line, half a second apart.
keys() {
  printf '%s' "$1" | fold -w1 | awk '{ print "type " $0; print "wait 500"; if (NR % 2 == 0) print "tick 1" }'
}
{
  printf 'smooth on\nclock 1766228400\n'
  printf 'textwindow %s %s 960 640\n' "$work/mail.txt" "$here/docs/own-text-window.png"
  printf 'show 640 480\nowntext %s romaji\n' "$work/mail.txt"
  keys "kyouhaamegafutteimasu."
  keys "ekimadea"
  printf 'window %s\n' "$here/docs/own-text-run.png"
  keys "ruiteikimasita."
  keys "atarasiihonwokaitaidesu."
  printf 'window %s\n' "$here/docs/own-text-result.png"
} >"$work/script.txt"
(cd "$work" && LANG=ja_JP.UTF-8 QT_QPA_PLATFORM=offscreen "$runner" --config-dir "$work/config" script.txt)
