#!/bin/sh
# A bot added with the console's addbot on MAP01 of the second game, played
# by the test program with no display, sound or drawing, one tic after
# another as fast as the machine allows (fastticks): it joins, walks
# away from its start and fires at what it meets; removebots takes it out
# again.
#   bots_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
roster="$VELMOR_HOME/.local/share/velmor/Velmor/ocajun"
mkdir -p "$roster"
cat > "$roster/bots.cfg" <<'CFG'
{
	name "Sparrow"
	aiming 90
	perfection 50
	reaction 90
	isp 40
	color "40 cf 00"
}
CFG
out="$scratch/run.txt"

# The player stands still and is not hurt; the bot plays on its own, and
# two zombies summoned in front of the player give it something to fight.
timeout 500 "$program" -iwad "$iwad" -nosound -nodraw -skill 3 -rngseed 4711 +map MAP01 +fastticks +'attime 3 god' \
	+'attime 5 "addbot Sparrow"' +'attime 40 "botreport;listbots"' +'attime 100 "summon ZombieMan"' \
	+'attime 700 "summon ZombieMan"' +'attime 1500 botreport' +'attime 2990 "botreport;removebots"' \
	+'attime 3000 "listbots;quit"' > "$out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$out"; echo "FAILED: exit status $status, expected 0"; exit 1; }

python3 - "$out" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
problems = []
if "Sparrow joined the game" not in text:
    problems.append("no line 'Sparrow joined the game'")
if "Sparrow (active)" not in text:
    problems.append("listbots does not show Sparrow as active")
if "Removed all bots" not in text or "\nSparrow\n> 1 bots" not in text:
    problems.append("removebots did not free Sparrow's entry")
reports = [tuple(map(int, m.groups())) for m in
           re.finditer(r"^botreport Sparrow pos (-?\d+) (-?\d+) health (-?\d+) kills (\d+) fired (\d+)$", text, re.M)]
if len(reports) < 2:
    problems.append("%d bot reports, expected 3" % len(reports))
else:
    first = reports[0]
    farthest = max(((r[0] - first[0]) ** 2 + (r[1] - first[1]) ** 2) ** 0.5 for r in reports[1:])
    if farthest < 128:
        problems.append("the bot moved at most %.0f units from where it joined" % farthest)
    fired = reports[-1][4]
    if fired == 0:
        problems.append("the bot never fired")
print("\n".join(line for line in text.splitlines() if line.startswith("botreport") or "joined" in line))
if problems:
    print(text)
for problem in problems:
    print("FAILED:", problem)
sys.exit(1 if problems else 0)
PY
