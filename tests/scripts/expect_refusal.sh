# Sourced by the packaging and signing scripts' refusal tests. It makes `work`,
# a folder removed on exit whose build/ and dist/ must stay absent, and sets
# `status` (0, 1 once an expectation fails) and `environment` (variables the
# caller sets for the next expectation only). The caller sets `command` (what
# to run, as an array) and `hidden` (the caller's variables the run must not
# see). A caller whose refusals must leave something else unmade redefines
# `made`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
environment=()

# made: what a refused run made, one path a line; nothing when it made nothing.
made() {
  local path
  for path in "$work/build" "$work/dist"; do
    if [[ -e $path ]]; then echo "$path"; fi
  done
}

# expect NAME STATUS PATTERN [ARGUMENTS...]: the exit status, an extended
# regular expression its standard error must match, and nothing made.
expect() {
  local name=$1 want=$2 pattern=$3 unset=() variable
  shift 3
  for variable in "${hidden[@]}"; do unset+=(-u "$variable"); done
  err=$(env "${unset[@]}" "${environment[@]}" "${command[@]}" "$@" 2>&1 >/dev/null)
  local got=$?
  environment=()
  if [[ $got != "$want" ]]; then
    echo "FAIL: $name: exit status $got, expected $want; it said: $err" >&2
    status=1
  elif ! grep -qE -- "$pattern" <<<"$err"; then
    echo "FAIL: $name: expected /$pattern/ on standard error, got: $err" >&2
    status=1
  fi
  if [[ -n $(made) ]]; then
    echo "FAIL: $name: it made $(made)" >&2
    status=1
  fi
}
