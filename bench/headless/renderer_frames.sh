#!/usr/bin/env bash
# Each renderer drawing Freedoom's MAP01 in a 2100-tic timed demo at
# 1280x720 without waiting for the display, on every core, each the median
# of several runs, with its frame time split (scene, back end, present and
# the rest: the play simulation, status bar and 2D lists) as the timed
# demo's summary gives it:
#   - OpenGL on Mesa's llvmpipe, on SDL's offscreen driver;
#   - Vulkan on Mesa's lavapipe, in a window of a private X server (SDL's
#     offscreen driver has no Vulkan); below OpenGL's rate, so its runs
#     take longest;
#   - OpenGL on llvmpipe in the same kind of X window, the measure Vulkan is
#     compared with: the offscreen driver shows nothing, an X window costs
#     OpenGL the picture's copy to the X server as it costs Vulkan (its
#     ratio to OpenGL in the window is printed);
#   - the software renderer in 8-bit and in true colour, one render thread
#     per core, its picture shown through OpenGL on llvmpipe (offscreen)
#     and through Vulkan on lavapipe (in the X server's window);
# (target on 8 cores: the software renderer >= 60 frames/s; the others are
# reported beside it). Every run's picture size is checked (the log's
# "Resolution:" line and a screenshot taken 70 tics in), so a window that
# kept another size fails the run instead of giving a figure. The window is
# VELMOR_SCREEN's size, windowed: full screen, it would take the offscreen
# driver's display size; the screen of the X server is VELMOR_SCREEN's size
# too.
# Then a drawn start of MAP12 to its first frame and quit, on OpenGL and on
# Vulkan: the CPU time (user and system) of a first start, with an empty
# cache folder (and Mesa's), and the median of [runs] second starts, with
# the caches the first one filled (targets: first <= 1 s, second <= 0.5 s).
#   bench/headless/renderer_frames.sh [runs]      (default 3)
set -euo pipefail
width=1280
height=720
. "$(dirname "$0")/timed_setup.sh"
lavapipe="$(ls /usr/share/vulkan/icd.d/lvp_icd.*.json 2>/dev/null | head -n 1 || true)"
export VELMOR_HOME="$scratch/home" SDL_AUDIODRIVER=dummy LP_NUM_THREADS="$(nproc)"
export VELMOR_SCREEN="${width}x${height}"
mkdir -p "$VELMOR_HOME"

offscreen=(env SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe)
xserver=(env SDL_VIDEODRIVER=x11 VK_ICD_FILENAMES="$lavapipe"
	xvfb-run -a -s "-screen 0 ${width}x${height}x24 -noreset")

# The run's screenshot, taken 70 tics in; its size is the size drawn at.
echo "wait 70; screenshot $scratch/shot.png" > "$scratch/shot.cfg"

# One run; prints "<gametics> <milliseconds> <scene> <back end> <present>
# <rest>" from its summary, after checking the size it drew at.
timed_run() {
	rm -f "$scratch/shot.png"
	timeout 1800 "$@" -iwad "$iwad" -nosound -timedemo bench +vid_vsync 0 +vid_fullscreen 0 \
		+vid_defwidth "$width" +vid_defheight "$height" -exec "$scratch/shot.cfg" > "$run_log" 2>&1 ||
		stop_run "the run failed: $*"
	local size
	size="$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
		"$scratch/shot.png" 2>/dev/null || echo none)"
	if ! grep -q "^Resolution: $width x $height" "$run_log" || [ "$size" != "${width}x${height}" ]; then
		grep -m1 "^Resolution:" "$run_log" >&2 || true
		echo "the run did not draw at ${width}x${height} (screenshot: $size): $*" >&2
		exit 1
	fi
	local timed split
	timed="$(sed -n 's/^timed \([0-9][0-9]*\) gametics in \([0-9.][0-9.]*\) ms .*/\1 \2/p' "$run_log")"
	split="$(sed -n 's/^frame time split over [0-9]* frames: scene \([0-9.-]*\) ms, back end \([0-9.-]*\) ms, present \([0-9.-]*\) ms, the rest \([0-9.-]*\) ms$/\1 \2 \3 \4/p' "$run_log")"
	[ -n "$timed" ] && [ -n "$split" ] || stop_run "the run printed no timed line or no split: $*"
	echo "$timed $split"
}

# Runs a configuration the given number of times and prints its line: the
# median frames/s and, for the run of that median, its split.
measure() {
	local label="$1" target="$2" results; shift 2
	repeat_runs "$@"
	python3 - "$label" "$target" $results <<'PYTHON'
import sys
label, target = sys.argv[1], float(sys.argv[2])
values = sys.argv[3:]
rows = [values[i:i + 6] for i in range(0, len(values), 6)]
runs = sorted(((int(r[0]) * 1000.0 / float(r[1]), r) for r in rows), key=lambda run: run[0])
rate, row = runs[len(runs) // 2]
verdict = "met" if rate >= target else "MISSED"
goal = f"target >= {target:g}/s: {verdict}" if target > 0 else "reported"
scene, back_end, present, rest = (float(v) for v in row[2:6])
print(f"{label:40} {rate:7.1f} frames/s ({1000.0 / rate:6.2f} ms): scene {scene:6.2f}, back end {back_end:6.2f},"
      f" present {present:6.2f}, rest {rest:6.2f} ms  {goal}   [frames/s: "
      + ", ".join(f"{r:.1f}" for r, _ in runs) + "]")
PYTHON
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) before the runs; ${width}x${height}, $runs runs each"
software="+r_multithreaded 1 +r_scene_multithreaded 1"
measure "software 8-bit (OpenGL on llvmpipe)" 60 "${offscreen[@]}" "$program" +vid_preferbackend 0 +vid_rendermode 0 $software
measure "software true colour (OpenGL on llvmpipe)" 60 "${offscreen[@]}" "$program" +vid_preferbackend 0 +vid_rendermode 1 $software
measure "OpenGL (llvmpipe)" 0 "${offscreen[@]}" "$program" +vid_preferbackend 0 +vid_rendermode 4
if [ -n "$lavapipe" ] && command -v xvfb-run > /dev/null; then
	measure "software 8-bit (Vulkan on lavapipe, X server)" 60 "${xserver[@]}" "$program" +vid_preferbackend 1 +vid_rendermode 0 $software
	measure "software true colour (Vulkan, X server)" 60 "${xserver[@]}" "$program" +vid_preferbackend 1 +vid_rendermode 1 $software
	vulkan="$(measure "Vulkan (lavapipe, X server)" 0 "${xserver[@]}" "$program" +vid_preferbackend 1 +vid_rendermode 4)"
	echo "$vulkan"
	window_gl="$(measure "OpenGL (llvmpipe, X server)" 0 "${xserver[@]}" env LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
		"$program" +vid_preferbackend 0 +vid_rendermode 4)"
	echo "$window_gl"
	# Target: Vulkan at least OpenGL's rate in the same kind of window.
	python3 - "$vulkan" "$window_gl" <<'PYTHON'
import sys
vulkan, opengl = (float(line.split("frames/s")[0].split()[-1]) for line in sys.argv[1:3])
ratio = vulkan / opengl
print(f"{'Vulkan / OpenGL in an X window':40} {ratio:7.2f}  target >= 1: {'met' if ratio >= 1 else 'MISSED'}")
PYTHON
else
	echo "Vulkan skipped: no lavapipe (mesa-vulkan-drivers) or no xvfb-run"
fi

# One start of MAP12 drawn, to its first frame and quit, in the given home
# (its cache folder and Mesa's) on the back end (vid_preferbackend) under
# the given wrapper; prints its CPU seconds (user + system).
start_run() {
	local home="$1" backend="$2"; shift 2
	mkdir -p "$home"
	# The CPU time is the engine's own, not the X server's beside it.
	VELMOR_HOME="$home" XDG_CACHE_HOME="$home/cache" timeout 600 "$@" /usr/bin/time -f "%U %S" -o "$home/time.txt" \
		"$program" -iwad "$iwad" -nosound +vid_preferbackend "$backend" +vid_rendermode 4 +vid_vsync 0 +vid_fullscreen 0 +vid_defwidth "$width" \
		+vid_defheight "$height" +map MAP12 +"wait 1;quit" > "$run_log" 2>&1 || stop_run "the start failed: $*"
	awk '{ printf "%.3f\n", $1 + $2 }' "$home/time.txt"
}

# A first start from empty caches, then the median of the second starts.
measure_start() {
	local label="$1" backend="$2" home="$scratch/start-$2" first seconds=""; shift 2
	first="$(start_run "$home" "$backend" "$@")"
	for _ in $(seq 1 "$runs"); do
		seconds="$seconds $(start_run "$home" "$backend" "$@")"
	done
	python3 - "$label" "$first" $seconds <<'PYTHON'
import sys
label, first = sys.argv[1], float(sys.argv[2])
again = sorted(float(v) for v in sys.argv[3:])
median = again[len(again) // 2]
verdict = lambda value, target: "met" if value <= target else "MISSED"
print(f"{label:40} first start {first:5.2f} s of CPU (target <= 1 s: {verdict(first, 1.0)}), second start {median:5.2f} s"
      f" (target <= 0.5 s: {verdict(median, 0.5)})   [second starts: " + ", ".join(f"{v:.2f}" for v in again) + "]")
PYTHON
}

measure_start "drawn start, OpenGL (llvmpipe)" 0 "${offscreen[@]}"
if [ -n "$lavapipe" ] && command -v xvfb-run > /dev/null; then
	measure_start "drawn start, Vulkan (lavapipe, X server)" 1 "${xserver[@]}"
fi
echo "load $(cut -d' ' -f1-3 /proc/loadavg) after the runs"
