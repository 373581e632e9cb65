#!/usr/bin/env bash
# platform/macos/sign-app off a Mac: which application a bundle is, and its
# refusals, each before anything is signed, of what cannot make a signature
# Safari or the App Store accepts.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sign_app="$here/../../../platform/macos/sign-app"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

host_app="$work/Floatmere.app"
safari_app="$work/Floatmere for Safari.app"
both_app="$work/Both.app"
mkdir -p "$host_app/Contents/Helpers/floatmere-extension.app" "$work/Empty.app/Contents" \
         "$safari_app/Contents/PlugIns/Floatmere Extension.appex" \
         "$both_app/Contents/Helpers/floatmere-extension.app" "$both_app/Contents/PlugIns/Floatmere Extension.appex"
touch "$work/app.provisionprofile" "$work/extension.provisionprofile"
profiles=(--profile "$work/app.provisionprofile" --extension-profile "$work/extension.provisionprofile")
identity="Apple Distribution: Quenwick (QX4TR8WM2K)"

# expect NAME STATUS PATTERN ARGUMENTS...: the exit status, an extended
# regular expression its standard error must match, and no profile embedded.
expect() {
  local name=$1 want=$2 pattern=$3
  shift 3
  local err got
  err=$(env -u FLOATMERE_SIGN_IDENTITY -u FLOATMERE_TEAM_ID PATH=/usr/bin:/bin "$sign_app" "$@" 2>&1 >/dev/null)
  got=$?
  if [[ $got != "$want" ]]; then
    echo "FAIL: $name: exit status $got, expected $want; it said: $err" >&2
    status=1
  elif ! grep -qE -- "$pattern" <<<"$err"; then
    echo "FAIL: $name: expected /$pattern/ on standard error, got: $err" >&2
    status=1
  fi
  if [[ -n $(find "$work" -name embedded.provisionprofile) ]]; then
    echo "FAIL: $name: a profile was embedded" >&2
    status=1
  fi
}

expect "no bundle" 2 "no application bundle" --identity -
expect "an unknown option" 2 "unknown option --deep" --deep "$safari_app"
expect "a bundle that is neither application" 2 "carries neither" "$work/Empty.app"
expect "a bundle with both the host and the extension" 2 "carries both" "$both_app"
expect "profiles for the Developer ID application" 2 "profiles are for Floatmere for Safari.app" \
  --identity "$identity" --team QX4TR8WM2K "${profiles[@]}" "$host_app"
expect "only the app's profile" 2 "give both --profile" \
  --identity "$identity" --team QX4TR8WM2K --profile "$work/app.provisionprofile" "$safari_app"
expect "only the extension's profile" 2 "give both --profile" \
  --identity "$identity" --team QX4TR8WM2K "--extension-profile=$work/extension.provisionprofile" "$safari_app"
expect "a profile that does not exist" 2 "profile $work/none.provisionprofile does not exist" \
  --identity "$identity" --team QX4TR8WM2K --profile "$work/none.provisionprofile" \
  --extension-profile "$work/extension.provisionprofile" "$safari_app"
expect "profiles with an ad hoc signature" 2 "ad hoc signature \(-\) has none" "${profiles[@]}" "$safari_app"
expect "profiles without the team" 2 "give --team" --identity "$identity" "${profiles[@]}" "$safari_app"

if ! PATH=/usr/bin:/bin command -v codesign >/dev/null; then
  expect "the App Store app, off a Mac" 1 "codesign is missing.*nothing was signed" \
    --identity "$identity" --team QX4TR8WM2K "${profiles[@]}" "$safari_app"
  expect "the Developer ID app, off a Mac" 1 "codesign is missing" "$host_app"
fi
exit $status
