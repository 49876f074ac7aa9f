#!/usr/bin/env bash
# The spelling check with the project's allowlist on a small tree (fixtures/spelling): the
# inherited spellings pass, and each new misspelling of a known irregular word fails, named.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../../scripts/check-spelling.py"
allowlist="$here/../../scripts/spelling-allowlist.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect <exit status> <message> <line added to the fixture's header>
expect() {
  local status="$1" message="$2" line="$3"
  rm -rf "$work/tree" && cp -r "$here/fixtures/spelling" "$work/tree"
  [[ -n "$line" ]] && echo "$line" >> "$work/tree/src/combat/Fixture.h"
  out="$("$check" --allowlist "$allowlist" "$work/tree" 2>&1)"
  rc=$?
  if [[ $rc -ne $status ]] || ! grep -qF -- "$message" <<<"$out"; then
    echo "FAIL '$line': exit $rc (expected $status), output:"; echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   '${line:-the fixture as it is}'"
  fi
}

expect 0 "" ""
expect 0 "" "void CancelAim();"
expect 1 'Fixture.h:11: CancleAim: "Cancle" is not a known spelling of cancel' "void CancleAim();"
expect 1 'ShotGunBullet: "ShotGun" is not a known spelling of shortgun' "struct ShotGunBullet {};"
expect 1 'short_Gun_range: "short_Gun" is not a known spelling of shortgun' "int short_Gun_range = 0;"
expect 1 'MovermentStick: "Moverment" is not a known spelling of movement' "struct MovermentStick {};"
expect 1 'BullSkillHandle2: "SkillHandle" is not a known spelling of handler' "struct BullSkillHandle2 {};"
expect 1 'TagContant_: "Contant" is not a known spelling of constant' "struct TagConstant_ {}; struct TagContant_ {};"
expect 1 'BoomItem: "Boom" is not a known spelling of bomb' "struct BoomItem {};"
expect 1 'zoneDamageOutsize: "Outsize" is not a known spelling of outside' "int zoneDamageOutsize = 0;"
# A broken allowlist is an error of its own, not a pass.
out="$(printf 'correct Foo\n' > "$work/bad.txt"; "$check" --allowlist "$work/bad.txt" "$here/fixtures/spelling" 2>&1)"
rc=$?
if [[ $rc -eq 2 ]] && grep -qF "expected family" <<<"$out"; then echo "ok   a broken allowlist"; else
  echo "FAIL a broken allowlist: exit $rc: $out"; failures=$((failures + 1)); fi

[[ $failures -eq 0 ]]
