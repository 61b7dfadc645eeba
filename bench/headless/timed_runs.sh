#!/usr/bin/env bash
# Timed runs of the engine itself on Freedoom's MAP01, with no display and no
# sound card (SDL's offscreen driver, Mesa's llvmpipe), each the median of
# several runs:
#   - the simulation: a 2100-tic demo with -nodraw, pinned to one core
#     (target >= 5000 tics/s, 0.2 ms per tic), and the same run and turn on
#     freedoom2's crowded MAP27 (over 700 actors; target >= 12000 tics/s);
#   - the frames: the same demo drawn at 640x400 and at 1280x720 without
#     waiting for the display, llvmpipe on every core and on two
#     (LP_NUM_THREADS=2) (targets on 8 cores: >= 35 frames/s at 640x400,
#     >= 60 at 1280x720; the two-thread figures are reported).
#   bench/headless/timed_runs.sh [runs]      (default 3)
# The drawn runs are windowed: a full-screen window would take the size of
# the offscreen driver's display, not VELMOR_SCREEN's.
# A timed demo draws one frame per tic, so its frames/s are its tics per
# second, taken from the run's time in milliseconds (its line in real tics
# of 1/35 s is too coarse for a run of a fraction of a second).
set -euo pipefail
. "$(dirname "$0")/timed_setup.sh"
"$build/bench/fixture_demo_writer" --map MAP27 crowd.lmp 2100
export VELMOR_HOME="$scratch/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
mkdir -p "$VELMOR_HOME"
core="${VELMOR_BENCH_CORE:-$(( $(nproc) - 1 ))}"

# One run; prints "<gametics> <milliseconds>" of its timed line.
timed_run() {
	timeout 600 "$@" > "$run_log" 2>&1 || stop_run "the run failed: $*"
	sed -n 's/^timed \([0-9][0-9]*\) gametics in \([0-9.][0-9.]*\) ms .*/\1 \2/p' "$run_log"
}

# Runs a configuration the given number of times and prints its line.
measure() {
	local label="$1" target="$2" results; shift 2
	repeat_runs "$@"
	python3 - "$label" "$target" $results <<'PYTHON'
import statistics, sys
label, target = sys.argv[1], float(sys.argv[2])
values = sys.argv[3:]
pairs = [(int(t), float(ms)) for t, ms in zip(values[0::2], values[1::2])]
rates = [tics * 1000.0 / ms for tics, ms in pairs]
median = statistics.median(rates)
verdict = "met" if median >= target else "MISSED"
goal = f"target >= {target:g}/s: {verdict}" if target > 0 else "no target of its own"
runs = ", ".join(f"{t}/{ms:.1f}" for t, ms in pairs)
print(f"{label:38} median {median:9.1f}/s ({1000.0 / median:.3f} ms each)"
      f"  {goal}   [gametics/ms: {runs}]")
PYTHON
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
measure "simulation, -nodraw, core $core (tics)" 5000 \
	taskset -c "$core" "$program" -iwad "$iwad" -nosound -timedemo bench -nodraw
measure "crowded MAP27, -nodraw, core $core (tics)" 12000 \
	taskset -c "$core" "$program" -iwad "$iwad" -nosound -timedemo crowd -nodraw
measure "frames 640x400, llvmpipe $(nproc) threads" 35 \
	env VELMOR_SCREEN=640x400 LP_NUM_THREADS="$(nproc)" "$program" -iwad "$iwad" -nosound -timedemo bench +vid_vsync 0 +vid_fullscreen 0
measure "frames 640x400, llvmpipe 2 threads" 0 \
	env VELMOR_SCREEN=640x400 LP_NUM_THREADS=2 "$program" -iwad "$iwad" -nosound -timedemo bench +vid_vsync 0 +vid_fullscreen 0
measure "frames 1280x720, llvmpipe $(nproc) threads" 60 \
	env VELMOR_SCREEN=1280x720 LP_NUM_THREADS="$(nproc)" "$program" -iwad "$iwad" -nosound -timedemo bench +vid_vsync 0 +vid_fullscreen 0
measure "frames 1280x720, llvmpipe 2 threads" 0 \
	env VELMOR_SCREEN=1280x720 LP_NUM_THREADS=2 "$program" -iwad "$iwad" -nosound -timedemo bench +vid_vsync 0 +vid_fullscreen 0
echo "load $(cut -d' ' -f1-3 /proc/loadavg) after the runs"
