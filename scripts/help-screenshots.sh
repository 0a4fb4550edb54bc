#!/usr/bin/env bash
# Retakes the screenshots of the manual (help/images/) from the real windows, on a sample
# calendar set, on a private X server.
#   scripts/help-screenshots.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d /tmp/oravel-screens.XXXXXX)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb; rm -rf "$scratch"' EXIT
sleep 1
# A home of its own, so no path of the person running it shows in the pictures.
export HOME=$scratch/home ORAVEL_CONFIG_DIR=$scratch/home/.config/oravel
export XDG_RUNTIME_DIR=$scratch/run LANG=en_US.UTF-8
mkdir -p "$ORAVEL_CONFIG_DIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
set=$HOME/Calendar
"$build/src/app/oravel_sample_set" "$set" 60 >/dev/null
# Two colleagues in the same office directory, for the time bar.
for colleague in Ann Bob; do "$build/src/app/oravel_sample_set" "$HOME/$colleague" 5 >/dev/null; done
DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/desktop/oravel_help_screens" "$set" "$root/help/images" "$HOME/Ann" "$HOME/Bob"
