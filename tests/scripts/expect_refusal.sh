# Sourced by the packaging and signing scripts' refusal tests. The caller sets
# `command` (what to run, as an array), `hidden` (the caller's variables the
# run must not see), `work` (a folder whose build/ and dist/ must stay absent),
# `status` (0) and `environment` (variables for the next expectation only). A
# caller whose refusals must leave something else unmade redefines `made`.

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
