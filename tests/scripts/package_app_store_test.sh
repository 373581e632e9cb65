#!/usr/bin/env bash
# scripts/package --app-store off a Mac: its arguments, and its refusal,
# before anything is built or signed, to go on without what App Store Connect
# takes.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=expect_refusal.sh
source "$here/expect_refusal.sh"
package="$here/../../scripts/package"
touch "$work/app.provisionprofile" "$work/extension.provisionprofile"
identity="Apple Distribution: Quenwick (QX4TR8WM2K)"
installer="3rd Party Mac Developer Installer: Quenwick (QX4TR8WM2K)"
places=(--build-dir "$work/build" --output "$work/dist")
given=(--identity "$identity" --installer-identity "$installer" --team QX4TR8WM2K
       --profile "$work/app.provisionprofile" --extension-profile "$work/extension.provisionprofile")
command=("$package" --app-store)
hidden=(FLOATMERE_APP_STORE_SIGN_IDENTITY FLOATMERE_APP_STORE_INSTALLER_IDENTITY FLOATMERE_TEAM_ID
        FLOATMERE_APP_STORE_PROFILE FLOATMERE_APP_STORE_EXTENSION_PROFILE)

# Each missing item is named with where it comes from, and only those.
expect "nothing given" 2 "cannot make an installer package for the App Store" "${places[@]}"
for item in '--identity "Apple Distribution' '--installer-identity "3rd Party Mac Developer Installer' \
            "--team TEAM or FLOATMERE_TEAM_ID" "--profile FILE or FLOATMERE_APP_STORE_PROFILE" \
            "--extension-profile FILE or FLOATMERE_APP_STORE_EXTENSION_PROFILE"; do
  grep -qF -- "$item" <<<"$err" || { echo "FAIL: nothing given: $item is not named: $err" >&2; status=1; }
done
expect "the extension's profile missing" 2 "extension's provisioning profile" "${given[@]:0:8}" "${places[@]}"
[[ $(grep -c "^  - " <<<"$err") == 1 ]] || { echo "FAIL: what was given is named as missing: $err" >&2; status=1; }

# What App Store Connect does not take, and what does not apply.
expect "ad hoc" 2 "ad hoc signature" "${given[@]}" --identity - "${places[@]}"
expect "a Developer ID identity" 2 "outside the App Store; the App Store takes an Apple Distribution" \
  "${given[@]}" --identity "Developer ID Application: Quenwick (QX4TR8WM2K)" "${places[@]}"
expect "a Developer ID installer identity" 2 "3rd Party Mac Developer Installer \(Mac Installer Distribution\)" \
  "${given[@]}" --installer-identity "Developer ID Installer: Quenwick (QX4TR8WM2K)" "${places[@]}"
expect "a profile that does not exist" 2 "profile $work/none.provisionprofile does not exist" \
  "${given[@]}" --profile "$work/none.provisionprofile" "${places[@]}"
expect "another team than the group's" 2 "belongs to team QX4TR8WM2K, not AB12CD34EF" \
  "${given[@]}" --team AB12CD34EF "${places[@]}"
expect "notarisation credentials" 2 "--notary-profile is for the Developer ID disk image" \
  "${given[@]}" --notary-profile p "${places[@]}"
expect "a disk image format" 2 "--format is for the Developer ID disk image" "${given[@]}" --format=dmg "${places[@]}"
expect "an unknown argument" 2 "unknown argument --upload" "${given[@]}" --upload "${places[@]}"
expect "an option without its value" 2 "--output needs a value" "${given[@]}" --build-dir "$work/build" --output

if [[ $(uname -s) != Darwin ]]; then
  expect "everything given, off a Mac" 1 "needs a Mac.*nothing was built or signed" "${given[@]}" "${places[@]}"
  environment=(FLOATMERE_APP_STORE_SIGN_IDENTITY="$identity" FLOATMERE_APP_STORE_INSTALLER_IDENTITY="$installer"
               FLOATMERE_TEAM_ID=QX4TR8WM2K FLOATMERE_APP_STORE_PROFILE="$work/app.provisionprofile"
               FLOATMERE_APP_STORE_EXTENSION_PROFILE="$work/extension.provisionprofile")
  expect "everything given in the environment, off a Mac" 1 "needs a Mac" "${places[@]}"
fi

"$package" --app-store --help | grep -q -- "--installer-identity INSTALLER" ||
  { echo "FAIL: --help shows no usage" >&2; status=1; }
exit $status
