"""The touch overlay in the engine's own frames: the program is started
twice on Freedoom's MAP01 in a 1280 x 720 window (the first run records the
factory layout), and on the second a screenshot shows the eight buttons and
the D-pad at the factory frames, each pixel the control's gray blended over
the scene at the layout's opacity 0.8. The X server has no touch screen,
where the overlay waits for a first touch: SDL reports the mouse as a
finger (SDL_MOUSE_TOUCH_EVENTS), and a click on the aim area, the right
half, shows it. A key press then hides the overlay; the second screenshot
gives the scene below it. Each step waits for a state, never for a time:
the test touches once the engine says the level runs; a screenshot shows
the frame drawn last, so each is taken (by the mouse wheel, bound to it and
no key for the overlay) only once the X server's screen shows the overlay
up, or hidden after Scroll Lock; and the engine quits once both are on disk.

Usage: touch_overlay_screenshot.py <velmor> <folder>; runs inside an Xvfb
server that keeps its screen in <folder> (-fbdir: the CTest entry starts
one). Exit 77 (skipped) without Freedoom or xdotool."""

import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_image import pixel, read_png  # noqa: E402

WAD = "/usr/share/games/doom/freedoom2.wad"
WIDTH, HEIGHT = 1280, 720
# The factory layout's frames on a 1280 x 720 window (x, y, side).
BUTTONS = [(1140, 500, 80), (1140, 420, 80), (1064, 480, 80), (988, 468, 80), (1036, 392, 80),
           (48, 484, 80), (144, 484, 80), (206, 392, 80)]
DPAD = (60, 342, 150)
OPACITY = 0.8
GRAY = 0.5 * 255

SHOTS = ".local/share/velmor/Screenshots"
# Only a failure takes this long; every wait ends at the state it waits for.
PATIENCE = 400


def screenshots(home):
    return sorted(glob.glob(os.path.join(home, SHOTS, "*.png")))


def wait_for(process, condition, what):
    deadline = time.time() + PATIENCE
    while not condition():
        if process.poll() is not None or time.time() > deadline:
            raise RuntimeError(f"the engine {'ended' if process.poll() is not None else 'went on'} before {what}")
        time.sleep(0.1)


def start(program, home, commands):
    env = dict(os.environ, HOME=home, VELMOR_SCREEN=f"{WIDTH}x{HEIGHT}", ASAN_OPTIONS="detect_leaks=0",
               SDL_MOUSE_TOUCH_EVENTS="1")
    args = [program, "-iwad", WAD, "-nosound", "-warp", "1", "+" + commands]
    log = open(os.path.join(home, "run.log"), "w")
    return subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT)


def stop(process):
    # Whatever failed, no engine outlives the test.
    if process.poll() is None:
        process.kill()
        process.wait()


def xdotool(*words):
    return subprocess.run(["xdotool", *words], capture_output=True, text=True).stdout.split()


def read_xwd(path):
    """The screen of an Xvfb server started with -fbdir: an XWD image of 32-bit
    pixels, returned as a pixel function over (x, y)."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, byte_order, bits, line = fields[0], fields[7], fields[11], fields[12]
    masks, colours = fields[14:17], fields[19]
    assert bits == 32, bits
    start = header_size + 12 * colours
    order = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]

    def at(x, y):
        offset = start + y * line + 4 * x
        value = int.from_bytes(data[offset:offset + 4], order)
        return tuple((value & mask) >> shift for mask, shift in zip(masks, shifts))
    return at


def control_points():
    # Below each label, inside the circle; the D-pad's upper arm.
    points = [(x + side // 2, y + side // 2 + 26) for x, y, side in BUTTONS]
    points.append((DPAD[0] + DPAD[2] // 2, DPAD[1] + DPAD[2] // 6))
    return points


def close(a, b):
    return all(abs(p - q) <= 8 for p, q in zip(a, b))


def looks_like_a_control(colour):
    # The controls' gray at 0.8 over the dark floor of MAP01's start: light,
    # and nearly without hue, which the floor below is not.
    return all(95 <= channel <= 160 for channel in colour) and max(colour) - min(colour) <= 16


def run_driven(program, home, fbdir):
    # The left mouse button of the touch's click fires no shot, whose flash
    # would light one picture and not the other.
    process = start(program, home, "unbind mouse1; bind mwheeldown screenshot; bind pause quit; wait 35; "
                    "echo touch test: the level runs")
    screen = os.path.join(fbdir, "Xvfb_screen0")
    points = control_points()

    def controls_on_screen(origin):
        at = read_xwd(screen)
        return sum(looks_like_a_control(at(origin[0] + x, origin[1] + y)) for x, y in points)

    try:
        log = os.path.join(home, "run.log")
        wait_for(process, lambda: "touch test: the level runs" in open(log).read(), "the level ran")
        found = xdotool("search", "--onlyvisible", "--name", "Velmor")
        if not found:
            raise RuntimeError("no visible engine window")
        window = found[-1]
        geometry = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
        position = geometry.split("Position:")[1].split()[0].split(",")
        origin = (int(position[0]), int(position[1]))
        # The first touch, on the aim area. Most of the controls, not all, are
        # looked for: the scene below one may happen to be gray too.
        xdotool("mousemove", "--window", window, str(WIDTH * 3 // 4), str(HEIGHT // 2), "click", "1")
        wait_for(process, lambda: controls_on_screen(origin) > len(points) * 3 // 4, "the overlay showed on the screen")
        # One wheel step may reach the engine as more than one event, and take
        # more than one picture: the first and the last are compared.
        xdotool("click", "5")
        wait_for(process, lambda: len(screenshots(home)) >= 1, "the first screenshot")
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "--window", window, "Scroll_Lock")
        wait_for(process, lambda: controls_on_screen(origin) < len(points) // 4, "the overlay was hidden on the screen")
        taken = len(screenshots(home))
        xdotool("click", "5")
        wait_for(process, lambda: len(screenshots(home)) > taken, "the second screenshot")
        xdotool("key", "--window", window, "Pause")
        return process.wait(timeout=PATIENCE)
    except RuntimeError as error:
        print(error)
        return 1
    finally:
        stop(process)


def without_guide(home):
    """The stored control options with the move and aim guide off: it fades
    in over the halves four seconds after the last touch, a time a loaded
    machine's start-up can pass. The options file is the application's own
    (a signature, then one dictionary of keyed values)."""
    key = b"controlOptions_enableTouchControlsGuideOverlay"
    folder = os.path.join(home, ".config", "velmor")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "mirel-defaults"), "wb") as out:
        out.write(b"mirel-defaults 1\n" + b"O" + struct.pack("<I", 1) + struct.pack("<I", len(key)) + key + b"F")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if not os.path.exists(WAD) or shutil.which("xdotool") is None:
        print("skipped: needs Freedoom's freedoom2.wad and xdotool")
        return 77
    home = tempfile.mkdtemp(prefix="touch-overlay-")
    try:
        without_guide(home)
        first = start(sys.argv[1], home, "wait 35; quit")
        try:
            first_code = first.wait(timeout=PATIENCE)
        finally:
            stop(first)
        if first_code != 0:
            print("the first run failed")
            return 1
        code = run_driven(sys.argv[1], home, sys.argv[2])
        shots = screenshots(home)
        if code != 0 or len(shots) < 2:
            print(f"the second run ended with {code} and {len(shots)} screenshots")
            print(open(os.path.join(home, "run.log")).read()[-1500:])
            return 1
        overlay, scene = read_png(shots[0]), read_png(shots[-1])
        if overlay[:2] != (WIDTH, HEIGHT):
            print(f"screenshot of {overlay[:2]}, not {WIDTH} x {HEIGHT}")
            return 1
        points = control_points()
        failures = 0
        # With the overlay still there after the key, both pictures would
        # agree at the controls.
        same = sum(close(pixel(overlay, x, y), pixel(scene, x, y)) for x, y in points)
        if same > len(points) // 2:
            print(f"the overlay still shows after a key press ({same} of {len(points)} controls unchanged)")
            return 1
        for x, y in points:
            shown, below = pixel(overlay, x, y), pixel(scene, x, y)
            expected = tuple(OPACITY * GRAY + (1 - OPACITY) * channel for channel in below)
            if not close(shown, expected):
                print(f"at {x},{y}: {shown}, expected about {tuple(round(e) for e in expected)} over {below}")
                failures += 1
        if failures:
            return 1
        print(f"{len(points)} controls blend at {OPACITY} over the scene; hidden after a key press")
        return 0
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
