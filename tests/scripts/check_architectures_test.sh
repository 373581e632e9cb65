#!/usr/bin/env bash
# scripts/check-architectures against bundles of stand-in executables, with a
# stand-in lipo on PATH that answers what each file says it holds.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-architectures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/lipo" <<'LIPO'
#!/bin/sh
# lipo -archs FILE: the file's first line, as lipo prints a fat file's
# architectures; a file without one is not Mach-O.
[ "$1" = -archs ] && [ -s "$2" ] || { echo "lipo: can't figure out the architecture type of: $2" >&2; exit 1; }
head -n 1 "$2"
LIPO
chmod +x "$work/bin/lipo"
status=0

# bundle NAME APP EXTENSION HELPER: Floatmere.app's three executables holding
# those architectures ("" for a file that is not Mach-O).
bundle() {
  local app="$work/$1/Floatmere.app/Contents"
  mkdir -p "$app/MacOS" "$app/PlugIns/Floatmere Extension.appex/Contents/MacOS" \
           "$app/Helpers/floatmere-extension.app/Contents/MacOS" "$app/Resources"
  printf '%s' "$2" >"$app/MacOS/Floatmere"
  printf '%s' "$3" >"$app/PlugIns/Floatmere Extension.appex/Contents/MacOS/Floatmere Extension"
  printf '%s' "$4" >"$app/Helpers/floatmere-extension.app/Contents/MacOS/floatmere-extension"
  echo "x86_64" >"$app/Resources/notes.txt"  # not an executable: never asked about
}

# expect NAME STATUS PATTERN: the exit status and an extended regular
# expression the output must match.
expect() {
  local got out
  out=$(PATH="$work/bin:$PATH" "$check" "$work/$1/Floatmere.app" 2>&1)
  got=$?
  if [[ $got != "$2" ]]; then
    echo "FAIL: $1: exit status $got, expected $2; it said: $out" >&2
    status=1
  elif ! grep -qE -- "$3" <<<"$out"; then
    echo "FAIL: $1: expected /$3/, got: $out" >&2
    status=1
  fi
}

bundle universal "x86_64 arm64" "x86_64 arm64" "arm64 x86_64"
expect universal 0 "3 executables hold arm64 x86_64"
bundle helper-arm64-only "x86_64 arm64" "x86_64 arm64" "arm64"
expect helper-arm64-only 1 "Helpers/floatmere-extension.app/Contents/MacOS/floatmere-extension holds arm64 but not x86_64"
bundle extension-intel-only "x86_64 arm64" "x86_64" "x86_64 arm64"
expect extension-intel-only 1 "Floatmere Extension holds x86_64 but not arm64"
bundle app-arm64e "arm64e x86_64" "x86_64 arm64" "x86_64 arm64"
expect app-arm64e 1 "MacOS/Floatmere holds arm64e x86_64 but not arm64"
bundle not-mach-o "x86_64 arm64" "" "x86_64 arm64"
expect not-mach-o 1 "not a Mach-O executable"
# What to do is said once, after every executable found wanting.
out=$(PATH="$work/bin:$PATH" "$check" "$work/helper-arm64-only/Floatmere.app" 2>&1)
grep -qF 'CMAKE_OSX_ARCHITECTURES="arm64;x86_64"' <<<"$out" || { echo "FAIL: no remedy: $out" >&2; status=1; }
mkdir -p "$work/empty/Floatmere.app/Contents"
expect empty 1 "holds no executable"
exit $status
