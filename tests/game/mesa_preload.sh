# Sourced by the test scripts that run the engine on SDL's offscreen driver.
# Mesa's driver libraries are unloaded when the context goes, and the
# allocations they never free then show as leaks without a module to name.
# Loaded from the start they stay, and what they hold stays reachable.
preload=""
for library in /usr/lib/*/dri/swrast_dri.so /usr/lib/*/libEGL_mesa.so.0; do
	[ -f "$library" ] && preload="${preload:+$preload:}$library"
done
if [ -n "$preload" ]; then
	export LD_PRELOAD="$preload"
	export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi
