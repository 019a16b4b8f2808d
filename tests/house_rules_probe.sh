#!/usr/bin/env bash
# The layer check refuses an include that runs upward and a ui/ folder inside an engine, and accepts
# one that runs downward: each probe is a file the check reads as though it stood in the tree.
set -uo pipefail
cd "$(dirname "$0")/.."
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
fail=0
expect() { # expect <exit status> <pretended path> <include>
  printf '#include "%s"\n' "$3" >"$probe"
  out=$(scripts/check-layers --pretend "$2" "$probe")
  status=$?
  if [ "$status" -ne "$1" ]; then
    echo "$2 including $3: the check answered $status, not $1"; echo "$out"; fail=1
  fi
}
expect 1 view/layer_probe.cpp shell/main_frame.h
expect 1 uikit/layer_probe.cpp view/renderer.h
expect 1 edit/layer_probe.cpp ui/output/aperture_library_dialog.h
expect 1 ui/netlist/layer_probe.cpp ui/output/output_commands.h
expect 1 netlist/layer_probe.cpp uikit/dialog_base.h
expect 1 shell/layer_probe.cpp app/command_table.h
expect 1 netlist/ui/layer_probe.cpp netlist/netlist.h
expect 0 shell/layer_probe.cpp ui/netlist/netlist_load_commands.h
expect 0 ui/output/layer_probe.cpp edit/change_commands.h
expect 0 view/layer_probe.cpp uikit/dialog_base.h
exit $fail
