#!/usr/bin/env bash
# scripts/package off a Mac: its arguments, and its refusal, before anything
# is built, to go on without what a package users can open needs.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=expect_refusal.sh
source "$here/expect_refusal.sh"
package="$here/../../scripts/package"
identity="Developer ID Application: Quenwick (QX4TR8WM2K)"
places=(--build-dir "$work/build" --output "$work/dist")
command=("$package")
hidden=(FLOATMERE_SIGN_IDENTITY FLOATMERE_TEAM_ID FLOATMERE_NOTARY_PROFILE)

# Each missing item is named with where it comes from, and only those.
expect "nothing given" 2 "cannot make a package" "${places[@]}"
for item in "--identity \"Developer ID Application" "--team TEAM or FLOATMERE_TEAM_ID" \
            "--notary-profile PROFILE or FLOATMERE_NOTARY_PROFILE"; do
  grep -qF -- "$item" <<<"$err" || { echo "FAIL: nothing given: $item is not named: $err" >&2; status=1; }
done
expect "the identity missing" 2 "signing identity" --team QX4TR8WM2K --notary-profile p "${places[@]}"
[[ $(grep -c "^  - " <<<"$err") == 1 ]] || { echo "FAIL: what was given is named as missing: $err" >&2; status=1; }

expect "ad hoc cannot be notarised" 2 "ad hoc" --identity - --team QX4TR8WM2K --notary-profile p "${places[@]}"
expect "an unknown format" 2 "dmg or zip, not tar" --identity "$identity" --team QX4TR8WM2K --notary-profile p \
  --format tar "${places[@]}"
expect "an unknown argument" 2 "unknown argument --sign" --sign x "${places[@]}"
expect "an option without its value" 2 "--output needs a value" --identity "$identity" --build-dir "$work/build" --output
expect "another team than the group's" 2 "belongs to team QX4TR8WM2K, not AB12CD34EF" \
  --identity "Developer ID Application: Other (AB12CD34EF)" --team AB12CD34EF --notary-profile p "${places[@]}"

if [[ $(uname -s) != Darwin ]]; then
  expect "everything given, off a Mac" 1 "needs a Mac" --identity "$identity" --team QX4TR8WM2K \
    --notary-profile p "${places[@]}"
  expect "everything given as --option=value, off a Mac" 1 "needs a Mac" "--identity=$identity" --team=QX4TR8WM2K \
    --notary-profile=p --format=zip "--build-dir=$work/build" "--output=$work/dist"
  environment=(FLOATMERE_SIGN_IDENTITY="$identity" FLOATMERE_TEAM_ID=QX4TR8WM2K FLOATMERE_NOTARY_PROFILE=p)
  expect "everything given in the environment, off a Mac" 1 "needs a Mac" "${places[@]}"
fi

"$package" --help | grep -q -- "--notary-profile PROFILE" || { echo "FAIL: --help shows no usage" >&2; status=1; }
exit $status
