#pragma once
// A demo in the engine's own format, written with the engine's packing
// writers, for the headless timed runs and their tests: MAP01 unless another
// map is named, one player
// named Bench who, for the given number of tics, either runs forward and
// turns at a fixed rate or walks the route below. The base game's own demo
// lumps are of the old format, which the engine refuses, so the runs bring
// their own.

#include <cstdint>
#include <vector>

#include "game/cheats/cheats.h"
#include "world/tic_command.h"

struct FFixtureDemo
{
	int tics = 70;
	uint32_t seed = 0x5EED;
	// Added to the FORM length: a form that claims more than the file holds.
	uint32_t formLengthExcess = 0;
	// The route's commands rather than the fixed run and turn.
	bool route = false;
	// The map the recording starts on.
	const char* map = "MAP01";
	// At this tic (never when negative) the player's command carries the
	// changemap cheat's network command to exitMap, and a second later the
	// command that ends the status screen, as a recording holds it where the
	// screen ended: the rest of the demo plays on the next map.
	int exitTic = -1;
	const char* exitMap = "MAP02";
};

// The bytes of the file; the same settings always give the same bytes.
std::vector<uint8_t> WriteFixtureDemo(const FFixtureDemo& demo);

// The command of every tic: forward move at running speed and a fixed turn,
// so that a drawn run sees the map from all sides.
constexpr int16_t FixtureDemoForwardMove = 12800;
constexpr int16_t FixtureDemoYaw = 256;

// The stored command's button bits the route presses.
constexpr uint32_t FixtureAttackButton = 0x1;
constexpr uint32_t FixtureUseButton = 0x2;

// The route on freedoom2's MAP01, from player 1's start: it fires, runs east
// to the door south of the start room's hall, opens it, walks through and
// fires again, then stands and turns. Tics past its end repeat its last
// command. The end-state runs drive a loaded game with the same commands.
usercmd_t FixtureRouteCommand(int tic);

// The cheat the route's first tic sends: god mode, which keeps the player
// alive among the monsters his shots woke.
constexpr int FixtureRouteCheat = CHT_GOD;
