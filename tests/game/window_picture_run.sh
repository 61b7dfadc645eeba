#!/bin/sh
# The picture fills the window the engine has, at the default settings (a
# new user folder: vid_fullscreen on), in a private X server with no window
# manager (xvfb-run): the full-screen request is not honoured there, so the
# window keeps the size it was made at, not the display's that SDL assumes.
# On OpenGL (llvmpipe), Vulkan (lavapipe) and the true-colour software
# renderer over OpenGL, MAP01's first frames are compared with the engine's
# own screenshot: the window's pixels read back from the X server
# (window_picture_compare) must be the screenshot's, at the screenshot's
# size, and the start-up log's "Resolution:" the window's size. A picture
# drawn at the display's size into the smaller window shows only a part of
# it, and its screenshot has the display's size. Where Debian's
# matchbox-window-manager is installed, OpenGL and Vulkan are checked again
# under it: it honours the request, and the window covers the screen.
#   window_picture_run.sh <velmor_probe> <window_picture_compare>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
compare=$(realpath "$2")
. "$(dirname "$0")/x11_play.sh"
shots="$VELMOR_HOME/.local/share/velmor/Screenshots"
failed=""

# The screenshot is taken a second in; the program then stays on the map
# for four more seconds while the window is read back.
cat > shot.cfg <<'CFG'
wait 35; screenshot; wait 140; quit
CFG

# check <name> <window size> <settings...>: one run with the settings on the
# command line, in a window that should have the size ("<w> x <h>").
check() {
	name=$1
	size=$2
	shift 2
	rm -rf "$VELMOR_HOME"
	mkdir -p "$VELMOR_HOME"
	timeout 500 "$program" -iwad "$iwad" -nosound -warp 1 -skill 3 "$@" -exec shot.cfg > "$name.txt" 2>&1 &
	pid=$!
	# "Captured <file>" is printed once the file is written.
	tries=0
	while ! grep -q "^Captured " "$name.txt" && kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 4000 ]; do
		sleep 0.1
		tries=$((tries + 1))
	done
	shot=$(ls "$shots"/*.png 2>/dev/null | head -n 1)
	echo "$name ($*): $(grep '^Resolution: ' "$name.txt")"
	if [ -z "$shot" ]; then
		echo "  no screenshot"
		result=1
	else
		"$compare" "$shot" "$name.ppm" > "$name.compared" 2>&1
		result=$?
		sed 's/^/  /' "$name.compared"
		if ! grep -q "^window $size," "$name.compared"; then
			echo "  the window is not $size"
			result=1
		fi
		if ! grep -q "^Resolution: $size\$" "$name.txt"; then
			echo "  the log does not give the size drawn at, $size"
			result=1
		fi
	fi
	wait "$pid"
	status=$?
	if [ "$status" -ne 0 ]; then
		echo "  exit status $status, expected 0"
		result=1
	fi
	if [ "$result" -ne 0 ]; then
		tail -n 40 "$name.txt"
		failed="$failed $name"
	fi
}

check opengl "640 x 480" +vid_preferbackend 0
# Lavapipe keeps the vertex-shader variants its draw module JIT-compiles for
# a pipeline's first draws; loaded from the start, it stays for the
# process's life, so that what it keeps is named by its module.
printf 'leak:libvulkan_lvp.so\nleak:libLLVM\n' >> leaks.txt
vulkan_preload="$LD_PRELOAD"
for library in /usr/lib/*/libvulkan_lvp.so; do
	[ -f "$library" ] && vulkan_preload="${vulkan_preload:+$vulkan_preload:}$library"
done
LD_PRELOAD="$vulkan_preload" check vulkan "640 x 480" +vid_preferbackend 1
check software "640 x 480" +vid_preferbackend 0 +vid_rendermode 1
if command -v matchbox-window-manager > /dev/null; then
	matchbox-window-manager -use_titlebar no > manager.txt 2>&1 &
	manager=$!
	sleep 1
	check opengl-managed "1280 x 720" +vid_preferbackend 0
	LD_PRELOAD="$vulkan_preload" check vulkan-managed "1280 x 720" +vid_preferbackend 1
	kill "$manager"
else
	echo "skipped the cases under a window manager: matchbox-window-manager is not installed"
fi
if [ -n "$failed" ]; then
	echo "FAILED:$failed"
	exit 1
fi
echo "passed"
