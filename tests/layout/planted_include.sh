#!/usr/bin/env bash
# The floor check on a small tree of its own: a downward include passes, one
# planted upward include fails and is named, also through a relative path.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/foundation" "$tree/model" "$tree/detection" "$tree/tests/support"
printf '#pragma once\n' >"$tree/foundation/Log.h"
printf '#pragma once\n' >"$tree/tests/support/TempDir.h"
printf '#include "foundation/Log.h"\n#include "Local.h"\n' >"$tree/detection/Uses.cpp"
printf '#pragma once\n' >"$tree/detection/Local.h"
printf '#include "support/TempDir.h"\n#include "<vector>"\n' >"$tree/tests/Case.cpp"

"$check" "$tree" >/dev/null || { echo "a tree with downward includes only was refused"; exit 1; }

printf '#include "foundation/Log.h"\n#include "detection/Local.h"\n' >"$tree/model/Record.cpp"
set +e
out="$("$check" "$tree" 2>&1)"
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "an upward include gave exit code $rc, not 1"; exit 1; }
grep -q 'model/Record.cpp:2: .*detection/' <<<"$out" || { echo "the upward include was not named: $out"; exit 1; }

rm "$tree/model/Record.cpp"
printf '#include "../detection/Local.h"\n' >"$tree/model/Relative.cpp"
set +e
"$check" "$tree" >/dev/null 2>&1
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "an upward include through ../ gave exit code $rc, not 1"; exit 1; }
echo "planted upward includes are caught"
