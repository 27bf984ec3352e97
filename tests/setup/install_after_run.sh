#!/usr/bin/env bash
# The README's install right after its run command: tools/run.sh's own
# configure and build lines (not its set-up, nor the program's start), into a
# fresh build folder, then `cmake --install` of that folder into a prefix
# with everything desktop/check_install.sh checks.
#   install_after_run.sh SOURCE_DIR APP_ID "ICON SIZES"
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t steps < <(grep -E '^cmake ' "$source_dir/tools/run.sh")
if [ ${#steps[@]} -lt 2 ]; then
  echo "FAILED: tools/run.sh has no cmake lines to configure and build"
  exit 1
fi
for step in "${steps[@]}"; do
  # run.sh's build folder, moved into the work folder.
  step=${step//-B build/-B $work/build}
  step=${step//--build build/--build $work/build}
  if ! (cd "$source_dir" && eval "$step") >"$work/build.log" 2>&1; then
    tail -n 30 "$work/build.log"
    echo "FAILED: $step"
    exit 1
  fi
done
bash "$source_dir/desktop/check_install.sh" "$work/build" "$2" "$3"
