#!/bin/sh
# Items picked up are counted, for the level and for the player who found
# them, and the status screen's tally shows them, with no display and no
# sound card on freedoom2's MAP01:
#   single  a health bonus summoned before the player and walked over: the
#           level's count and the player's rise by one, the Doom status
#           screen shows that share of the level's items, and MAP02 starts
#           counting from none;
#   coop    two engine processes in a co-operative game over 127.0.0.1, each
#           player walking over a bonus of their own: both worlds count both
#           finds, each for its finder, and both status screens show them.
#   item_tally_run.sh <velmor_probe> single|coop
# Exit 77 (skipped) without freedoom2.wad or, for coop, without an OpenGL
# context.
program=$(realpath "$1")
case="$2"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/headless_setup.sh"

# The bonus appears before the player, who walks over it; the exit to MAP02
# goes by way of the status screen.
# (Arguments quoted for eval.)
walk="+'attime 10 \"summon HealthBonus\"' +'attime 20 \"+forward\"' +'attime 45 \"-forward\"'"
# tally_line <log> <text>: whether the log has the tally line.
tally_line() { grep -Fqx "tally $2" "$1"; }
# total <log>: the level's item total that the first tally printed.
total() { sed -n 's/^tally level items [0-9]* of \([0-9]*\)$/\1/p' "$1" | head -n 1; }

case "$case" in
single)
	out="$scratch/run.txt"
	fail() { cat "$out"; echo "FAILED: $*"; exit 1; }
	# One tic per command built (fastticks); the status screen's steps are
	# timed by the console's wait: the first press ends the counting, the
	# next two leave the screen.
	leave="tally; changemap MAP02; wait 40; tally; +use; wait 5; -use; wait 70; tally;"
	leave="$leave +use; wait 5; -use; wait 10; +attack; wait 5; -attack; wait 150; gameflow; tally; quit"
	eval "timeout 500 \"\$program\" -iwad \"\$iwad\" -nosound -nodraw +map MAP01 +fastticks $walk" \
		"+'attime 60 \"$leave\"'" > "$out" 2>&1 || fail "exit status $?, expected 0"
	grep -Fqx "Got a 1% health bonus." "$out" || fail "the bonus was not picked up"
	all=$(total "$out")
	[ -n "$all" ] || fail "no tally in MAP01"
	tally_line "$out" "level items 1 of $all" || fail "the level did not count the item"
	tally_line "$out" "player 0 items 1" || fail "the player did not count the item"
	tally_line "$out" "screen DoomStatusScreen player 0 items 1 of $all" || fail "the status screen has not the item"
	tally_line "$out" "screen counted $((100 / all))" || fail "the status screen does not show $((100 / all))% of the items"
	grep -q "^gameflow state level map MAP02 " "$out" || fail "MAP02 did not start"
	grep -Eqx "tally level items 0 of [0-9]+" "$out" || fail "MAP02 did not start counting from none"
	tally_line "$out" "player 0 items 0" || fail "the player's count went into MAP02"
	;;

coop)
	. "$here/net_coop_host.sh"
	# Both run the same commands; only the host may change the map. Each
	# side quits on its own once the status screen has been shown.
	start_coop_game "+sv_cheats 1 $walk +'attime 80 \"tally; changemap MAP02; wait 105; tally; quit\"'"
	wait_for "$hostpid" 400
	wait_for "$guestpid" 120
	for side in host guest; do
		log="$scratch/$side.txt"
		grep -Fqx "Got a 1% health bonus." "$log" || fail "the $side's player did not pick up its bonus"
		all=$(total "$log")
		[ -n "$all" ] || fail "no tally on the $side in MAP01"
		tally_line "$log" "level items 2 of $all" || fail "the $side's level did not count both finds"
		for player in 0 1; do
			tally_line "$log" "player $player items 1" || fail "the $side did not count player $player's find"
			tally_line "$log" "screen CoopStatusScreen player $player items 1 of $all" ||
				fail "the $side's status screen has not player $player's find"
		done
	done
	;;

*)
	echo "unknown case: $case"; exit 2 ;;
esac
echo "passed"
