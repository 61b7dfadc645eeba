#!/bin/sh
# A small mod made here, played on freedoom2's MAP01 with no display and no
# sound card, as a modder tries it:
#   keyconf   its KEYCONF's alias, default binding and weapon slot are there
#             (the alias typed and run by its key), a command KEYCONF may not
#             run is refused;
#   weapons   weapons written with the generic attack functions (a missile
#             by its old and new function name, bullets, a blow, a rail)
#             each fire, spend their ammunition and hurt a target that
#             stands before the player;
#   messages  a DeHackEd Thing key that means nothing is named whatever its
#             length, a known one still applies, and a goto to a state label
#             that does not exist is named with its file and line at load;
#   flags     a weapon and items written with their class's flags
#             (+WEAPON.NOAUTOFIRE, -INVENTORY.INVBAR, ...) load and do what
#             the flags say: a held trigger fires a weapon that does not fire
#             on its own once, the inventory bar holds only the items that
#             belong on it, and an item that acts at once is used as it is
#             picked up;
#   inventory items made of state sequences (CustomInventory), walked over
#             by a hurt player: a kit's Pickup states heal him and spend it,
#             a sealed kit whose Pickup states fail without the red key stays
#             where it lies, a charm's brings up the fist, and ammunition
#             cases with Use states join the inventory bar, where the use key
#             spends one for 20 bullets, and none while the bullets are full;
#             with a backpack, bullets given pass the class's own maximum;
#   missing_map  the mod's MAPINFO sends MAP01's exit to a map it describes
#             but does not hold: the exit switch ends at the console with the
#             map named, a new game starts from there, and the program quits
#             cleanly (the travelling pawn outlived its classes and the
#             sanitizer stopped the quit).
#   mod_road_run.sh <velmor_probe> keyconf|restart|weapons|messages|flags|inventory|missing_map
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
case="$2"
. "$(dirname "$0")/headless_setup.sh"
out="$scratch/run.txt"
fail() { cat "$out"; echo "FAILED: $*"; exit 1; }
# The mod is a folder, which the engine reads as it reads a PK3.
run() {
	timeout 500 "$program" -iwad "$iwad" -file mod -nosound -nodraw "$@" > "$out" 2>&1 ||
		fail "exit status $?, expected 0"
}
# held <mark line> <item>: the amount of the item held in the first printinv
# after the mark line, as printinv shows it.
held() {
	awk -v mark="$1" -v item="$2" '$0 == mark { on = 1; next } on && $1 == item {
		sub(/^\(/, "", $3); sub(/\/.*/, "", $3); print $3; exit }' "$out"
}
mkdir mod

case "$case" in
keyconf|restart)
	cat > mod/KEYCONF.txt <<'KEYCONF'
alias myhello2 "echo Hello from the mod"
alias myhello "myhello2" // a comment after the command
defaultbind h myhello
setslot 9 BFG9000
echo refused
KEYCONF
	# "setslot" alone lists the console player's slots; the key press goes
	# through the platform's input adapter, as a keyboard's does.
	checks="myhello2; bind h; setslot; keydown h; keyup h; wait 5; quit"
	if [ "$case" = keyconf ]; then
		# One tic per command built (fastticks): a loaded machine otherwise
		# runs the waits in one pass and quits before the posted key has been
		# handled.
		run +map MAP01 +fastticks +"wait 10; $checks"
		starts=1
		checked="$out"
	else
		# The command line's commands run again in every pass, a new game
		# aside (+map is taken by the first); the variable set before the
		# restart outlives it and tells the passes apart. One tic per command
		# built (fastticks): the slots the new pawn sends arrive within the
		# wait on a loaded machine too.
		run +map MAP01 +fastticks +"wait 5; test \$restarted \"echo second pass; map MAP01; wait 10; $checks\" \"set restarted 1; debug_restart -iwad $iwad -file mod\""
		starts=2
		checked="$scratch/second.txt"
		sed -n '/^second pass$/,$p' "$out" > "$checked"
		grep -q "^MAP01 - " "$checked" || fail "the second pass did not start MAP01"
	fi
	[ "$(grep -Fcx "Invalid command for KEYCONF: echo refused" "$out")" -eq "$starts" ] ||
		fail "a command KEYCONF may not run was not refused at each of $starts start-ups"
	[ "$(grep -Fcx "Hello from the mod" "$checked")" -eq 2 ] || fail "the mod's alias did not run, typed and by its key"
	grep -Fqx '"h" = "myhello"' "$checked" || fail "the mod's default binding of h is missing"
	grep -Eq "^Slot\[9\]=BFG9000 *$" "$checked" || fail "the mod's weapon slot 9 is missing"
	grep -q "Unknown command" "$out" && fail "a command of the mod was unknown"
	;;

weapons)
	cat > mod/ZOVAVIVO.txt <<'ZOVAVIVO'
// Stands still, is never pushed and lives long: what hits it shows in its
// health. The flags follow a number, as they so often do.
actor TestTarget
{
  Health 100000
  Radius 20
  Height 56
  Mass 10000000
  +SHOOTABLE
  +SOLID +DONTTHRUST
  +NOBLOOD
  States
  {
  Spawn:
    POSS A -1
    Stop
  }
}

actor GreenBolt : PlasmaBall
{
  Damage 5
}

// The other weapons take their frames from this one and fire their own
// way.
actor BoltCaster : DoomWeapon
{
  Weapon.AmmoType "Cell"
  Weapon.AmmoUse 1
  Weapon.AmmoGive 40
  Weapon.SlotNumber 6
  States
  {
  Ready:
    PLSG A 1 A_WeaponReady
    Loop
  Deselect:
    PLSG A 1 A_Lower
    Loop
  Select:
    PLSG A 1 A_Raise
    Loop
  Fire:
    PLSG A 3 A_FireCustomMissile("GreenBolt")
    PLSG B 20 A_ReFire
    Goto Ready
  }
}

actor BoltThrower : BoltCaster
{
  States
  {
  Fire:
    PLSG A 3 A_FireProjectile("GreenBolt", 0, true, 8)
    PLSG B 20 A_ReFire
    Goto Ready
  }
}

actor TestRifle : BoltCaster
{
  Weapon.AmmoType "Clip"
  Weapon.AmmoGive 20
  AttackSound "weapons/pistol"
  States
  {
  Fire:
    PLSG A 4 A_FireBullets(5.6, 0, 3, 10, "BulletPuff")
    PLSG B 4 A_GunFlash
    PLSG B 10 A_ReFire
    Goto Ready
  Flash:
    PLSF A 7 Bright A_Light1
    Goto LightDone
  }
}

actor TestFist : BoltCaster
{
  Weapon.AmmoType "Clip"
  Weapon.AmmoUse 2
  Weapon.AmmoGive 20
  States
  {
  Fire:
    PLSG A 8 A_CustomPunch(10, true, CPF_USEAMMO, "BulletPuff", 0, 0.5)
    PLSG B 10 A_ReFire
    Goto Ready
  }
}

actor TestRail : BoltCaster
{
  Weapon.AmmoUse 10
  States
  {
  Fire:
    PLSG A 3 A_RailAttack(100, 0, true, "ff 00 00", "00 00 ff")
    PLSG B 20 A_ReFire
    Goto Ready
  }
}
ZOVAVIVO
	# Each weapon in turn: given, taken in hand, the inventory and the
	# target's health noted, the trigger held for four tics, noted again.
	# The game runs one tic per command it builds (fastticks), so a loaded
	# machine presses the trigger as long as an idle one.
	set -- +map MAP01 +fastticks +'attime 5 "summon TestTarget"'
	time=10
	weapons="BoltCaster BoltThrower TestRifle TestFist TestRail"
	for weapon in $weapons; do
		set -- "$@" +"attime $time \"give $weapon; wait 2; use $weapon\"" \
			+"attime $((time + 30)) \"echo before $weapon; printinv; statehash dump\"" \
			+"attime $((time + 31)) \"+attack\"" +"attime $((time + 35)) \"-attack\"" \
			+"attime $((time + 65)) \"echo after $weapon; printinv; statehash dump\""
		time=$((time + 70))
	done
	run "$@" +"attime $time quit"
	# health <before|after> <weapon>
	health() {
		awk -v mark="$1 $2" '$0 == mark { on = 1; next } on && $3 == "TestTarget" {
			for (i = 1; i < NF; i++) if ($i == "health") { print $(i + 1); exit } }' "$out"
	}
	for entry in BoltCaster:Cell:1 BoltThrower:Cell:1 TestRifle:Clip:1 TestFist:Clip:2 TestRail:Cell:10; do
		weapon=${entry%%:*}; rest=${entry#*:}; type=${rest%%:*}; use=${rest#*:}
		before=$(held "before $weapon" "$type"); after=$(held "after $weapon" "$type")
		[ -n "$before" ] && [ -n "$after" ] || fail "$weapon: no $type in the inventory"
		spent=$((before - after))
		[ "$spent" -ge "$use" ] && [ $((spent % use)) -eq 0 ] ||
			fail "$weapon spent $spent $type, expected shots of $use"
		hurt=$(( $(health before "$weapon") - $(health after "$weapon") ))
		[ "$hurt" -gt 0 ] || fail "$weapon did not hurt the target"
		echo "$weapon: $spent $type spent, $hurt damage dealt"
	done
	;;

messages)
	cat > mod/DEHACKED.txt <<'DEHACKED'
Patch File for DeHackEd v3.0
Doom version = 21
Patch format = 6

Thing 2 (Trooper)
Hit pointz = 77
Helth = 77
Hit points = 55
DEHACKED
	cat > mod/ZOVAVIVO.txt <<'ZOVAVIVO'
actor LostZombie : ZombieMan
{
  States
  {
  See:
    POSS AABBCCDD 4 A_Chase
    Goto Sea
  }
}
ZOVAVIVO
	run +map MAP01 +"wait 5; statehash dump; quit"
	for key in "Hit pointz" "Helth"; do
		grep -Fqx "Unknown key $key encountered in Thing 2." "$out" || fail "the unknown key '$key' was not named"
	done
	grep -Fq "Unknown key Hit points" "$out" && fail "a known key was called unknown"
	grep -Eq "^statehash line: ZombieMan .* health 55 " "$out" || fail "the known key 'Hit points' did not apply"
	grep -Fqx "Script warning, \"$scratch/mod/:zovavivo.txt\" line 7:" "$out" ||
		fail "the goto to a missing label was not named with its file and line"
	grep -Fqx "Attempt to get invalid state Sea from actor LostZombie." "$out" || fail "the warning's text is missing"
	grep -Fqx "1 warnings while parsing scripts" "$out" || fail "the warning was not counted with the script warnings"
	;;

flags)
	cat > mod/ZOVAVIVO.txt <<'ZOVAVIVO'
actor TapRifle : DoomWeapon
{
  +WEAPON.NOAUTOFIRE
  Weapon.AmmoType "Clip"
  Weapon.AmmoUse 1
  Weapon.AmmoGive 50
  States
  {
  Ready:
    PISG A 1 A_WeaponReady
    Loop
  Deselect:
    PISG A 1 A_Lower
    Loop
  Select:
    PISG A 1 A_Raise
    Loop
  Fire:
    PISG A 4 A_FireBullets(0, 0, 1, 5, "BulletPuff")
    PISG B 4
    Goto Ready
  }
}

actor HoldRifle : TapRifle
{
  -WEAPON.NOAUTOFIRE
}

// Old-style definitions may leave the class out.
actor OldTapRifle : HoldRifle
{
  +NOAUTOFIRE
}

actor BarCharm : Inventory
{
  +INVENTORY.INVBAR
  Inventory.MaxAmount 5
  Tag "Bar charm"
}

actor HiddenCharm : BarCharm
{
  -INVENTORY.INVBAR
  Tag "Hidden charm"
}

// Used as it is picked up: a puzzle piece with nothing to fit tells so.
actor WakingCharm : PuzzleItem
{
  +INVENTORY.AUTOACTIVATE
  PuzzleItem.Number 9
  PuzzleItem.FailMessage "The charm stirs"
  States
  {
  Spawn:
    BON1 A -1
    Stop
  }
}
ZOVAVIVO
	# Each rifle in turn taken in hand and its trigger held for 60 tics,
	# long enough for seven shots; then the items: the bar walked round
	# three times, and the waking charm summoned before the player and
	# walked over. One tic per command built (fastticks).
	set -- +map MAP01 +fastticks
	time=5
	for weapon in TapRifle HoldRifle OldTapRifle; do
		set -- "$@" +"attime $time \"give $weapon; wait 2; use $weapon\"" \
			+"attime $((time + 35)) \"echo before $weapon; printinv\"" \
			+"attime $((time + 36)) \"+attack\"" +"attime $((time + 96)) \"-attack\"" \
			+"attime $((time + 110)) \"echo after $weapon; printinv\""
		time=$((time + 120))
	done
	set -- "$@" +"attime $time \"give BarCharm; give HiddenCharm\"" \
		+"attime $((time + 5)) \"echo bar; invnext; wait 2; invquery; invnext; wait 2; invquery; invnext; wait 2; invquery\"" \
		+"attime $((time + 20)) \"echo pickup; summon WakingCharm\"" +"attime $((time + 25)) \"+forward\"" \
		+"attime $((time + 45)) \"-forward\"" +"attime $((time + 50)) \"printinv; quit\""
	run "$@"
	# weapon:fewest:most shots
	for entry in TapRifle:1:1 HoldRifle:5:8 OldTapRifle:1:1; do
		weapon=${entry%%:*}; range=${entry#*:}; fewest=${range%:*}; most=${range#*:}
		spent=$(( $(held "before $weapon" Clip) - $(held "after $weapon" Clip) ))
		[ "$spent" -ge "$fewest" ] && [ "$spent" -le "$most" ] ||
			fail "$weapon fired $spent shots with the trigger held, expected $fewest to $most"
		echo "$weapon: $spent shots"
	done
	bar=$(sed -n '/^bar$/,/^pickup$/p' "$out" | grep -c "charm (")
	[ "$bar" -eq 3 ] || fail "the inventory bar showed $bar items in three steps"
	[ "$(sed -n '/^bar$/,/^pickup$/p' "$out" | grep -cx "Bar charm (1x)")" -eq 3 ] ||
		fail "the inventory bar holds more than the item that belongs on it"
	sed -n '/^pickup$/,$p' "$out" | grep -Fqx "The charm stirs" || fail "the waking charm was not used as it was picked up"
	sed -n '/^pickup$/,$p' "$out" | grep -q "^    WakingCharm " || fail "the waking charm was not picked up"
	;;

inventory)
	cat > mod/ZOVAVIVO.txt <<'ZOVAVIVO'
actor MedicalKit : CustomInventory
{
  Inventory.PickupMessage "Picked up a medical kit."
  States
  {
  Spawn:
    MEDI A -1
    Stop
  Pickup:
    TNT1 A 0 HealThing(25)
    Stop
  }
}

actor SealedKit : CustomInventory
{
  States
  {
  Spawn:
    STIM A -1
    Stop
  Pickup:
    TNT1 A 0 A_JumpIfInventory("RedCard", 1, "Open")
    Fail
  Open:
    TNT1 A 0 A_GiveInventory("Shell", 4)
    Stop
  }
}

actor FistCharm : CustomInventory
{
  States
  {
  Spawn:
    BON2 A -1
    Stop
  Pickup:
    TNT1 A 0 A_SelectWeapon("Fist")
    Stop
  }
}

actor AmmoCase : CustomInventory
{
  +INVENTORY.INVBAR
  Inventory.MaxAmount 5
  Inventory.PickupMessage "Picked up an ammunition case."
  States
  {
  Spawn:
    AMMO A -1
    Stop
  Use:
    TNT1 A 0 A_GiveInventory("Clip", 20)
    Stop
  }
}
ZOVAVIVO
	# Hurt, the kits and two cases summoned before the player and walked
	# over; then the use key, and again with the bullets full.
	run +map MAP01 +fastticks \
		+'attime 5 "special DamageThing 40; summon MedicalKit; summon SealedKit; summon FistCharm; summon AmmoCase; summon AmmoCase"' \
		+'attime 10 "+forward"' +'attime 30 "-forward"' +'attime 35 "echo picked; printinv; statehash dump"' \
		+'attime 40 invuse' +'attime 45 "echo used; printinv; give Clip 200"' \
		+'attime 50 invuse' +'attime 55 "echo full; printinv; readyweapon"' \
		+'attime 60 "give Backpack; take Clip 190"' +'attime 65 "echo backpack; printinv; give Clip 300"' \
		+'attime 70 "echo given; printinv; quit"'
	health=$(sed -n 's/^statehash line: DoomPlayer .* health \([0-9]*\) .*/\1/p' "$out")
	[ "$health" = 85 ] || fail "the hurt player's health is '$health' after the medical kit, expected 60 + 25"
	grep -q "^statehash line: MedicalKit " "$out" && fail "the medical kit is still lying in the world"
	grep -q "^statehash line: SealedKit " "$out" || fail "the sealed kit was taken without the red key"
	[ "$(held picked MedicalKit)" = "" ] || fail "the medical kit went into the inventory"
	[ "$(held picked AmmoCase)" = 2 ] || fail "the player holds '$(held picked AmmoCase)' ammunition cases, expected 2"
	[ "$(held used Clip)" = 70 ] && [ "$(held used AmmoCase)" = 1 ] ||
		fail "using a case left $(held used Clip) bullets and $(held used AmmoCase) cases, expected 70 and 1"
	[ "$(held full Clip)" = 200 ] && [ "$(held full AmmoCase)" = 1 ] ||
		fail "with the bullets full the use left $(held full AmmoCase) cases, expected 1 kept"
	# A backpack's maximum holds for bullets given past the class's own.
	backpack=$(held backpack Clip)
	[ -n "$backpack" ] && [ "$(held given Clip)" = $((backpack + 300)) ] ||
		fail "300 bullets given to '$backpack' with a backpack left $(held given Clip)"
	grep -Eq "^readyweapon (Fist pending none|.* pending Fist)$" "$out" ||
		fail "the fist charm did not bring up the fist: $(grep "^readyweapon" "$out")"
	;;

missing_map)
	cat > mod/MAPINFO.txt <<'MAPINFO'
map MAP01 "Entryway" { next = "MAP40" nointermission }
map MAP40 "Nowhere" { }
MAPINFO
	# At the exit switch (its line runs east-west at y -616, pressed from
	# the south), then a new game from the console.
	run +map MAP01 +fastticks +'attime 10 "warp 216 -650"' +'attime 30 "face 90"' \
		+'attime 35 "+use;wait 10;-use;wait 60;gameflow;map MAP02;wait 20;gameflow;printinv;quit"'
	grep -Fqx "Unable to open map 'MAP40'" "$out" || fail "the missing map was not named"
	grep -q "^gameflow state fullconsole map MAP40 " "$out" || fail "the failed load did not end at the console"
	grep -q "^gameflow state level map MAP02 " "$out" || fail "no new game started after the failed load"
	grep -q "^    Pistol " "$out" || fail "the new game's player has no pistol"
	;;

*)
	echo "unknown case: $case"; exit 2 ;;
esac
echo "passed"
