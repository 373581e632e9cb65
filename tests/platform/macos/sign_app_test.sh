#!/usr/bin/env bash
# platform/macos/sign-app off a Mac: which application a bundle is, and its
# refusals, each before anything is signed, of what cannot make a signature
# Safari or the App Store accepts.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/expect_refusal.sh
source "$here/../../scripts/expect_refusal.sh"
sign_app="$here/../../../platform/macos/sign-app"

host_app="$work/Floatmere.app"
safari_app="$work/Floatmere for Safari.app"
both_app="$work/Both.app"
mkdir -p "$host_app/Contents/Helpers/floatmere-extension.app" "$work/Empty.app/Contents" \
         "$safari_app/Contents/PlugIns/Floatmere Extension.appex" \
         "$both_app/Contents/Helpers/floatmere-extension.app" "$both_app/Contents/PlugIns/Floatmere Extension.appex"
touch "$work/app.provisionprofile" "$work/extension.provisionprofile"
profiles=(--profile "$work/app.provisionprofile" --extension-profile "$work/extension.provisionprofile")
identity="Apple Distribution: Quenwick (QX4TR8WM2K)"

command=(env PATH=/usr/bin:/bin "$sign_app")
hidden=(FLOATMERE_SIGN_IDENTITY FLOATMERE_TEAM_ID)
# Nothing is signed before a refusal, so no profile is embedded either.
made() { find "$work" -name embedded.provisionprofile; }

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
