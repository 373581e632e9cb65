#!/usr/bin/env bash
# scripts/check-macos fails on a source that uses an API newer than the
# deployment target outside an @available check, and passes it inside one;
# it fails an app extension's source that calls an API app extensions may not,
# and passes the same call in an application's.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../../scripts/check-macos"
status=0

# passes WHAT ARGUMENTS...: the check passes with those arguments.
passes() {
  local what=$1 output
  shift
  if ! output=$("$check" "$@" 2>&1); then
    echo "FAIL: $what failed the check:" >&2
    echo "$output" >&2
    status=1
  fi
}

# fails WHAT REASON ARGUMENTS...: the check fails with those arguments, and
# its output names the reason.
fails() {
  local what=$1 reason=$2 output
  shift 2
  if output=$("$check" "$@" 2>&1); then
    echo "FAIL: $what passed the check" >&2
    status=1
  elif ! grep -q "$reason" <<<"$output"; then
    echo "FAIL: $what failed the check for another reason:" >&2
    echo "$output" >&2
    status=1
  fi
}

fails "an unguarded macOS 14 API, for macOS 13," "only available on macOS 14.0 or newer" \
  --deployment-target=13.0 "$here/unguarded_api.mm"
for target in 13.0 14.0; do
  passes "a guarded API, for macOS $target," --deployment-target=$target "$here/guarded_api.mm"
done
extension="$here/extension_unavailable_api.mm"
passes "an application's call of an API unavailable to extensions" "$extension"
fails "an app extension's call of an API unavailable to extensions" \
  "unavailable: not available on macOS (App Extension)" --app-extension "$extension"
exit $status
