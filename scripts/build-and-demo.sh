#!/usr/bin/env bash
# Installs the dependencies, builds Release, installs Orvane.clap into ~/.clap/ and the LV2 bundle
# Orvane.lv2 into ~/.lv2/, and renders a demo:
# a drum-bus-like test signal through the plug-in with GLUE settings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
jobs="$(nproc 2>/dev/null || echo 2)"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target Orvane OrvaneLV2 orvane-host orvane-demo-signal

mkdir -p "$HOME/.clap"
install -m 0755 "$build/Orvane.clap" "$HOME/.clap/Orvane.clap"
echo "Installed: $HOME/.clap/Orvane.clap"
# The bundle is replaced whole, so that no file of an older build stays beside the new ones.
mkdir -p "$HOME/.lv2"
rm -rf "$HOME/.lv2/Orvane.lv2"
cp -R "$build/Orvane.lv2" "$HOME/.lv2/Orvane.lv2"
echo "Installed: $HOME/.lv2/Orvane.lv2"

demo="$root/out/demo"
mkdir -p "$demo"
"$build/tools/demo-signal/orvane-demo-signal" "$demo/drum-bus-in.wav"
"$build/tools/orvane-host/orvane-host" process "$HOME/.clap/Orvane.clap" \
  "$demo/drum-bus-in.wav" "$demo/drum-bus-glue-out.wav" \
  --set Mode=GLUE --set Threshold=-24 --set Ratio=4 --set Attack=10 --set Release=300 --set "Level Match=on" --set Output=-1.5
echo "Demo input:  $demo/drum-bus-in.wav"
echo "Demo output: $demo/drum-bus-glue-out.wav"
