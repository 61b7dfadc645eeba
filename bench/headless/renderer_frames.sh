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
#     OpenGL the picture's copy to the X server as it costs Vulkan;
#   - the software renderer in 8-bit and in true colour, one render thread
#     per core, its picture shown through OpenGL on llvmpipe (offscreen)
#     and through Vulkan on lavapipe (in the X server's window);
# (target on 8 cores: the software renderer >= 60 frames/s; the others are
# reported beside it). The configurations that are compared run in turn, one
# run of each in every round, so that a change of the machine's load falls
# on all of them alike; each ratio is the median of the rounds' own ratios
# (paired), printed beside the ratio of the medians. Every run's picture
# size is checked (the log's "Resolution:" line and a screenshot taken 70
# tics in), so a window that kept another size fails the run instead of
# giving a figure. The window is VELMOR_SCREEN's size, windowed: full
# screen, it would take the offscreen driver's display size; the screen of
# the X server is VELMOR_SCREEN's size too.
# Then drawn starts of MAP12 to the first frame and quit, on OpenGL and on
# Vulkan, each with its CPU time (user and system): the first start, with an
# empty cache folder (and Mesa's); the second, with the caches the first
# left (Mesa's cache still grows then: the first frame's programs are
# written at the second start too); and the warm start, the median of [runs]
# starts after those (targets: first <= 1 s, second <= 0.5 s).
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

# Each configuration is an array of this script holding its command; a
# group names them as label=array pairs.

# measure_group <label=array>...: runs every configuration of the group once
# a round, runs rounds, and prints a line for each: the median frames/s
# and, for the run of that median, its split. The rounds' rates stay in
# rates_<array> for the ratios.
measure_group() {
	local pair label name index
	declare -ga group_names=()
	for pair in "$@"; do
		group_names+=("${pair#*=}")
		eval "rates_${pair#*=}=''; rows_${pair#*=}=''"
	done
	for _ in $(seq 1 "$runs"); do
		for name in "${group_names[@]}"; do
			local -n command="$name"
			local row
			row="$(timed_run "${command[@]}")"
			eval "rows_$name=\"\${rows_$name} $row\""
			unset -n command
		done
	done
	for pair in "$@"; do
		label="${pair%%=*}"
		name="${pair#*=}"
		eval "local rows=\"\${rows_$name}\""
		python3 - "$label" "$(target_of "$name")" $rows <<'PYTHON'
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
	done
}

# paired_ratio <label> <target> <array a> <array b>: a's rate over b's, the
# median of the rounds' ratios (each round ran both), and the ratio of the
# medians beside it.
paired_ratio() {
	local label="$1" target="$2"
	eval "local rows_a=\"\${rows_$3}\" rows_b=\"\${rows_$4}\""
	python3 - "$label" "$target" "$rows_a" "$rows_b" <<'PYTHON'
import statistics, sys
label, target = sys.argv[1], float(sys.argv[2])
def rates(text):
    values = text.split()
    return [int(values[i]) * 1000.0 / float(values[i + 1]) for i in range(0, len(values), 6)]
a, b = rates(sys.argv[3]), rates(sys.argv[4])
paired = statistics.median(x / y for x, y in zip(a, b))
of_medians = statistics.median(a) / statistics.median(b)
goal = f"target >= {target:g}: {'met' if paired >= target else 'MISSED'}" if target > 0 else "reported"
print(f"{label:40} {paired:7.2f} paired (ratio of the medians {of_medians:.2f})  {goal}   [rounds: "
      + ", ".join(f"{x / y:.2f}" for x, y in zip(a, b)) + "]")
PYTHON
}

software="+r_multithreaded 1 +r_scene_multithreaded 1"
software_8bit_gl=("${offscreen[@]}" "$program" +vid_preferbackend 0 +vid_rendermode 0 $software)
software_truecolour_gl=("${offscreen[@]}" "$program" +vid_preferbackend 0 +vid_rendermode 1 $software)
opengl=("${offscreen[@]}" "$program" +vid_preferbackend 0 +vid_rendermode 4)
software_8bit_vulkan=("${xserver[@]}" "$program" +vid_preferbackend 1 +vid_rendermode 0 $software)
software_truecolour_vulkan=("${xserver[@]}" "$program" +vid_preferbackend 1 +vid_rendermode 1 $software)
vulkan=("${xserver[@]}" "$program" +vid_preferbackend 1 +vid_rendermode 4)
opengl_window=("${xserver[@]}" env LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe "$program" +vid_preferbackend 0
	+vid_rendermode 4)
# The software renderer's target; the others are reported.
target_of() {
	case "$1" in software_*) echo 60 ;; *) echo 0 ;; esac
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) before the runs; ${width}x${height}, $runs rounds"
measure_group "software 8-bit (OpenGL on llvmpipe)=software_8bit_gl" \
	"software true colour (OpenGL on llvmpipe)=software_truecolour_gl" "OpenGL (llvmpipe)=opengl"
paired_ratio "software 8-bit / OpenGL, offscreen" 0 software_8bit_gl opengl
if [ -n "$lavapipe" ] && command -v xvfb-run > /dev/null; then
	measure_group "software 8-bit (Vulkan on lavapipe, X server)=software_8bit_vulkan" \
		"software true colour (Vulkan, X server)=software_truecolour_vulkan" \
		"Vulkan (lavapipe, X server)=vulkan" "OpenGL (llvmpipe, X server)=opengl_window"
	# Target: Vulkan at least OpenGL's rate in the same kind of window.
	paired_ratio "Vulkan / OpenGL in an X window" 1 vulkan opengl_window
	paired_ratio "software 8-bit / Vulkan, X server" 0 software_8bit_vulkan vulkan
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

# The first start from empty caches, the second start after it, and the
# median of the warm starts that follow.
measure_start() {
	local label="$1" backend="$2" home="$scratch/start-$2" first second seconds=""; shift 2
	first="$(start_run "$home" "$backend" "$@")"
	second="$(start_run "$home" "$backend" "$@")"
	for _ in $(seq 1 "$runs"); do
		seconds="$seconds $(start_run "$home" "$backend" "$@")"
	done
	python3 - "$label" "$first" "$second" $seconds <<'PYTHON'
import sys
label, first, second = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
warm = sorted(float(v) for v in sys.argv[4:])
median = warm[len(warm) // 2]
verdict = lambda value, target: "met" if value <= target else "MISSED"
print(f"{label:40} first start {first:5.2f} s of CPU (target <= 1 s: {verdict(first, 1.0)}), second start {second:5.2f} s"
      f" (target <= 0.5 s: {verdict(second, 0.5)}), warm start {median:5.2f} s   [warm starts: "
      + ", ".join(f"{v:.2f}" for v in warm) + "]")
PYTHON
}

measure_start "drawn start, OpenGL (llvmpipe)" 0 "${offscreen[@]}"
if [ -n "$lavapipe" ] && command -v xvfb-run > /dev/null; then
	measure_start "drawn start, Vulkan (lavapipe, X server)" 1 "${xserver[@]}"
fi
echo "load $(cut -d' ' -f1-3 /proc/loadavg) after the runs"
