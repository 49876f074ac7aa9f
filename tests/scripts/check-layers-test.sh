#!/usr/bin/env bash
# The layer check on a small tree (fixtures/layers): clean as it is, and failing, with the right
# message, on each kind of break made to a copy of it.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../../scripts/check-layers.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect <exit status> <message> <description> <shell edit run inside the copy>
expect() {
  local status="$1" message="$2" what="$3" edit="$4"
  rm -rf "$work/tree" && cp -r "$here/fixtures/layers" "$work/tree"
  (cd "$work/tree" && eval "$edit") || { echo "FAIL $what: edit failed"; failures=$((failures + 1)); return; }
  out="$("$check" "$work/tree" 2>&1)"
  rc=$?
  if [[ $rc -ne $status ]] || ! grep -qF -- "$message" <<<"$out"; then
    echo "FAIL $what: exit $rc (expected $status), output:"; echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $what"
  fi
}

expect 0 "" "the fixture as it is" ":"
expect 1 'src/low/Low.h: includes "high/High.h" of src/high' "an include reaching up" \
  'echo "#include \"high/High.h\"" >> src/low/Low.h'
expect 1 'includes "side/Side.h" of src/side (kestrel_side), which src/high does not depend on' "an include reaching sideways" \
  'echo "#include \"side/Side.h\"" >> src/high/High.cpp'
expect 1 'src/high: depends on kestrel_low (src/low), which is not listed before it' "a library listed above what it uses" \
  'sed -i "/^  src\/low$/d; s/^  src\/high$/  src\/high\n  src\/low/" CMakeLists.txt'
expect 1 'src/high: declares kestrel_side but includes nothing of src/side' "a declared dependency nothing includes" \
  'sed -i "s/DEPS kestrel_low/DEPS kestrel_low kestrel_side/" src/high/CMakeLists.txt'
expect 1 'src/high/High.cpp: includes <SDL.h> but src/high does not declare SDL2::SDL2' "a package reached through a neighbour" \
  'sed -i "s/DEPS kestrel_low/DEPS kestrel_side/" src/high/CMakeLists.txt && echo "#include <SDL.h>" >> src/high/High.cpp && echo "#include \"side/Side.h\"" >> src/high/High.cpp'
expect 1 'src/high/High.cpp: src/side is for the programs only' "a library using a program-only library" \
  'sed -i "s/DEPS kestrel_low/DEPS kestrel_low kestrel_side/" src/high/CMakeLists.txt && echo "#include \"side/Side.h\"" >> src/high/High.cpp'
expect 1 'server/relay/Relay.cpp: a server may use only src/low of src/, not src/high' "a server using game code" \
  'sed -i "s/DEPS kestrel_low/DEPS kestrel_high/" server/relay/CMakeLists.txt && echo "#include \"high/High.h\"" >> server/relay/Relay.cpp'
expect 1 'tests/high/HighTest.cpp: includes "side/Side.h" of src/side (kestrel_side), which tests/high does not depend on' \
  "a test including what it does not link" 'echo "#include \"side/Side.h\"" >> tests/high/HighTest.cpp'
expect 2 'write the DEPS out, without variables' "dependencies hidden in a variable" \
  'sed -i "s/DEPS kestrel_low/DEPS \${high_deps}/" src/high/CMakeLists.txt'
expect 2 'src/gone: listed but has no CMakeLists.txt' "a listed directory that is missing" \
  'sed -i "s/^  src\/high$/  src\/high\n  src\/gone/" CMakeLists.txt'

[[ $failures -eq 0 ]]
