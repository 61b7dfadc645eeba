#!/bin/sh
# The engine program on the Vulkan backend: started over the freedoom base
# game with vid_preferbackend 1 on a window of the private X server this
# script runs under (xvfb-run) and lavapipe, with the validation layer on,
# it prints the device's start-up log, runs its main loop (every frame
# presented through the swap chain) and quits with status 0; with
# vid_preferbackend 0 it opens OpenGL and makes no Vulkan device.
# Exit 77 (skipped) without the freedoom package.
program="$1"
iwad=/usr/share/games/doom/freedoom2.wad
[ -f "$iwad" ] || { echo "skipped: no $iwad (Debian package freedoom)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
# SDL's X11 driver starts D-Bus, whose library keeps one connection buffer
# for the process's life; lavapipe keeps the vertex-shader variants its draw
# module JIT-compiles for a pipeline's first draws.
printf 'leak:libdbus-1.so\nleak:libvulkan_lvp.so\nleak:libLLVM\n' > "$scratch/leaks.txt"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$scratch/leaks.txt"
mkdir -p "$HOME"
cd "$scratch" || exit 1
fail() { echo "FAILED: $*"; exit 1; }

# Thirty tics of the title loop, each a presented frame, then the list of
# devices and quit.
echo "wait 30; vk_listdevices; quit" > leave.cfg
# Lavapipe stays loaded for the process's life, so that what it keeps is
# named by its module.
run_vulkan() {
	(
		lavapipe=$(ls /usr/lib/*/libvulkan_lvp.so 2>/dev/null | head -n 1)
		if [ -n "$lavapipe" ]; then
			export LD_PRELOAD="$lavapipe"
			export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
		fi
		exec "$program" -iwad "$iwad" +vid_preferbackend 1 "$@"
	)
}
run_vulkan +vk_debug 1 -exec leave.cfg > vulkan.txt 2>&1
status=$?
cat vulkan.txt
[ "$status" -eq 0 ] || fail "the Vulkan run gave exit status $status"
# The terminal gets the lines without their colour escapes.
device=$(sed -n 's/^Vulkan device: \(.*\)$/\1/p' vulkan.txt)
[ -n "$device" ] || fail "no \"Vulkan device: \" line with the device name"
for line in "Vulkan device type: cpu" "Vulkan version: 1.3.230 (api) 0.0.1 (driver)" "Max. texture size: 16384" \
	"Max. uniform buffer range: 65536" "Min. uniform buffer offset alignment: 16" "#0 - $device"; do
	grep -Fqx "$line" vulkan.txt || fail "no line \"$line\""
done
# The extensions go to the log file only.
grep -Fq "Vulkan extensions:" vulkan.txt && fail "the extension list reached the console"
grep -Fq "Initialization of Vulkan failed" vulkan.txt && fail "Vulkan fell back to OpenGL"
grep -Fq "GL_VENDOR" vulkan.txt && fail "OpenGL was opened on the Vulkan run"
# The validation layer's errors are printed as "[vulkan error] ...", what it
# finds wrong with the instance itself as "Validation Error".
grep -Eq "\[vulkan error\]|Validation Error" vulkan.txt && fail "the validation layer reported an error"
# The pipeline cache is written at shutdown: Vulkan's own header (version
# 1, lavapipe's vendor 0x10005) first; no temporary file is left.
cache="$XDG_CACHE_HOME/velmor/pipelinecache.qvpc"
[ -f "$cache" ] || fail "no pipeline cache at $cache"
[ -e "$cache.tmp" ] && fail "the pipeline cache's temporary file was left"
header=$(od -An -tu4 -j4 -N8 "$cache" | tr -s ' ')
[ "$header" = " 1 65541" ] || fail "pipeline cache header version and vendor are \"$header\""

# The SPIR-V of the programs compiled is kept too. A damaged file is
# refused with a console line, the start goes on and the file is written
# again whole.
spirv="$XDG_CACHE_HOME/velmor/spirvcache.qvsv"
[ "$(head -c 4 "$spirv" 2>/dev/null)" = "QVSV" ] || fail "no SPIR-V cache at $spirv"
head -c 100 "$spirv" > damaged && mv damaged "$spirv"
# The pipeline cache likewise.
printf 'QVPC' > "$cache"
echo "wait 5; quit" > quick.cfg
run_vulkan -exec quick.cfg > again.txt 2>&1
status=$?
[ "$status" -eq 0 ] || { cat again.txt; fail "the run over a damaged SPIR-V cache gave exit status $status"; }
grep -Fq "The SPIR-V cache $spirv is refused (cut short); its programs are compiled again." again.txt ||
	{ cat again.txt; fail "no console line refusing the damaged SPIR-V cache"; }
[ "$(head -c 4 "$spirv")" = "QVSV" ] && [ "$(wc -c < "$spirv")" -gt 100 ] || fail "the SPIR-V cache was not written again"
grep -Fq "The pipeline cache $cache is refused (shorter than its header); its pipelines are built again." again.txt ||
	fail "no console line refusing the damaged pipeline cache"
[ "$(od -An -tu4 -j4 -N8 "$cache" | tr -s ' ')" = " 1 65541" ] || fail "the pipeline cache was not written again"

# OpenGL's program binaries likewise, where the driver offers a format.
printf 'QVSC\377\377\377\377' > "$XDG_CACHE_HOME/velmor/shadercache.qvsc"
# Mesa's OpenGL driver stays loaded for the process's life, as in the
# engine's other runs (tests/game/mesa_preload.sh).
(
	. "$(dirname "$0")/../../game/mesa_preload.sh"
	exec "$program" -iwad "$iwad" +vid_preferbackend 0 -exec quick.cfg
) > opengl.txt 2>&1
status=$?
cat opengl.txt
[ "$status" -eq 0 ] || fail "the OpenGL run gave exit status $status"
grep -Fq "GL_VENDOR" opengl.txt || fail "vid_preferbackend 0 did not open OpenGL"
grep -Fq "Vulkan" opengl.txt && fail "vid_preferbackend 0 made a Vulkan device or window"
grep -Fq "The program cache $XDG_CACHE_HOME/velmor/shadercache.qvsc is refused (Too many shaders cached)" opengl.txt ||
	fail "no console line refusing the damaged program cache"
[ "$(od -An -tu4 -j4 -N4 "$XDG_CACHE_HOME/velmor/shadercache.qvsc" | tr -d ' ')" -gt 0 ] ||
	fail "the program cache was not written again with the programs linked"
echo "passed"
