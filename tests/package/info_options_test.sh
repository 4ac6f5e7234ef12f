#!/usr/bin/env bash
# --help and --version of okulon and okulon-replay, in a copy that runs from
# its own folder and in an installed one: printed on standard output, exit
# code 0, without an X server, and nothing written: no lock, no profile, no
# log, no user folder.
#   usage: info_options_test.sh OKULON OKULON_REPLAY VERSION
set -uo pipefail
okulon=$1
replay=$2
version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$tmp/portable" "$tmp/root/usr/bin" "$tmp/root/usr/share/okulon" "$tmp/home"
mkdir -m 700 "$tmp/run"
for folder in "$tmp/portable" "$tmp/root/usr/bin"; do
  cp "$okulon" "$replay" "$folder/"
done
before=$(cd "$tmp" && find portable root home run | sort)

for program in portable/okulon root/usr/bin/okulon portable/okulon-replay root/usr/bin/okulon-replay; do
  name=$(basename "$program")
  for args in "--help" "--version" "-profile=other.ini --help" "--version --demo"; do
    # No display and no Qt platform: anything that starts the program fails.
    # shellcheck disable=SC2086
    out=$(env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" \
          timeout 20 "$tmp/$program" $args 2>"$tmp/err")
    rc=$?
    [ "$rc" = 0 ] || fail "$program $args ended with $rc: $(head -c 500 "$tmp/err")"
    [ -s "$tmp/err" ] && fail "$program $args wrote to standard error: $(cat "$tmp/err")"
    case "$args" in
      *--help*) expected="Usage: $name " ;;
      *) expected="$name $version
" ;;
    esac
    [[ "$out" == "$expected"* ]] || fail "$program $args printed: $out"
  done
  echo "$program: --help and --version answered"
done

after=$(cd "$tmp" && find portable root home run | sort)
[ "$before" = "$after" ] || fail "files appeared: $(diff <(echo "$before") <(echo "$after") | grep '^>')"
echo "PASSED"
