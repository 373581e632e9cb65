#!/usr/bin/env bash
# scripts/check-macos fails on a source that uses an API newer than the
# deployment target outside an @available check, and passes it inside one;
# it fails an app extension's source that calls an API app extensions may not,
# and passes the same call in an application's.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../../scripts/check-macos"
status=0

if output=$("$check" --deployment-target=13.0 "$here/unguarded_api.mm" 2>&1); then
  echo "FAIL: an unguarded macOS 14 API passed the check for macOS 13" >&2
  status=1
elif ! grep -q "only available on macOS 14.0 or newer" <<<"$output"; then
  echo "FAIL: the check failed for another reason:" >&2
  echo "$output" >&2
  status=1
fi

for target in 13.0 14.0; do
  if ! output=$("$check" --deployment-target=$target "$here/guarded_api.mm" 2>&1); then
    echo "FAIL: a guarded API failed the check for macOS $target:" >&2
    echo "$output" >&2
    status=1
  fi
done
extension="$here/extension_unavailable_api.mm"
if ! output=$("$check" "$extension" 2>&1); then
  echo "FAIL: an application's call of an API unavailable to extensions failed the check:" >&2
  echo "$output" >&2
  status=1
fi
if output=$("$check" --app-extension "$extension" 2>&1); then
  echo "FAIL: an app extension's call of an API unavailable to extensions passed the check" >&2
  status=1
elif ! grep -q "unavailable: not available on macOS (App Extension)" <<<"$output"; then
  echo "FAIL: the app extension's check failed for another reason:" >&2
  echo "$output" >&2
  status=1
fi
exit $status
