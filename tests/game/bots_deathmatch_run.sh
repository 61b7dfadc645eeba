#!/bin/sh
# A deathmatch of the player and three bots on MAP01 of FreeDM (Debian's
# freedm; freedoom2's MAP01 without it), five minutes of game time played by
# the test program with no display, sound or drawing as fast as the machine
# allows (fastticks), on a fresh home: the bots come from the roster the
# engine archive ships. They fight, die and respawn, and so does the player
# (thinkerwatch presses use while it is dead); after every new body every
# thinker list is walked both ways, and every minute each bot has moved on.
# A respawn that cut a ring out of a list made the game tick that ring for
# ever at the first death.
#   bots_deathmatch_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
wad=/usr/share/games/doom/freedm.wad
if [ ! -f "$wad" ]; then
	echo "note: $wad is missing (Debian's freedm package): playing freedoom2's MAP01"
	wad="$iwad"
fi
out="$scratch/run.txt"

timeout 1200 "$program" -iwad "$wad" -deathmatch -nosound -nodraw -skill 3 -rngseed 1234 +map MAP01 +fastticks \
	+thinkerwatch +'attime 5 "addbot;addbot;addbot"' +'attime 2100 botreport' +'attime 4200 botreport' \
	+'attime 6300 botreport' +'attime 8400 botreport' +'attime 10500 "botreport;listbots;quit"' > "$out" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -40 "$out"; echo "FAILED: exit status $status, expected 0 (124: the game stopped ticking)"; exit 1; }

python3 - "$out" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
problems = []
watch = re.findall(r"^thinkerwatch (\S+) body (\d+) at (\d+): (\d+) thinkers, rings whole$", text, re.M)
bodies = {}
for name, body, _, _ in watch:
    bodies[name] = max(bodies.get(name, 0), int(body))
if "7 bots read from bots.cfg" not in text:
    problems.append("the shipped roster of seven bots was not read")
bots = re.findall(r"^(\S+) joined the game$", text, re.M)
if len(bots) != 3:
    problems.append("%d bots joined, expected 3" % len(bots))
for name in bots:
    if "%s (active)" % name not in text:
        problems.append("listbots does not show %s as active at the end" % name)
respawns = sum(count - 1 for count in bodies.values())
if respawns < 6:
    problems.append("%d respawns in five minutes, expected at least 6" % respawns)
player = [name for name in bodies if name not in bots]
if not player or bodies[player[0]] < 2:
    problems.append("the player never respawned")
# A bot stuck for a whole minute (a body that never slid along walls stood
# against the first one it met) stops the fight.
reports = {}
for name, x, y in re.findall(r"^botreport (\S+) pos (-?\d+) (-?\d+) ", text, re.M):
    reports.setdefault(name, []).append((int(x), int(y)))
for name, spots in sorted(reports.items()):
    if len(spots) < 5:
        problems.append("%d reports of %s, expected 5" % (len(spots), name))
    elif any(a == b for a, b in zip(spots, spots[1:])):
        problems.append("%s stood on one spot for a minute: %s" % (name, spots))
if "broken" in text:
    problems.append("a thinker ring was cut")
print("bodies per player:", bodies, "deaths:", len(re.findall(r" died\.$|killed|was ", text, re.M)))
if problems:
    print(text[-6000:])
for problem in problems:
    print("FAILED:", problem)
sys.exit(1 if problems else 0)
PY
