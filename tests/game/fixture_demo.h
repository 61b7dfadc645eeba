#pragma once
// A demo in the engine's own format, written with the engine's packing
// writers, for the headless timed runs and their tests: MAP01, one player
// named Bench who runs forward and turns at a fixed rate for the given number
// of tics. The base game's own demo lumps are of the old format, which the
// engine refuses, so the runs bring their own.

#include <cstdint>
#include <vector>

struct FFixtureDemo
{
	int tics = 70;
	uint32_t seed = 0x5EED;
	// Added to the FORM length: a form that claims more than the file holds.
	uint32_t formLengthExcess = 0;
};

// The bytes of the file; the same settings always give the same bytes.
std::vector<uint8_t> WriteFixtureDemo(const FFixtureDemo& demo);

// The command of every tic: forward move at running speed and a fixed turn,
// so that a drawn run sees the map from all sides.
constexpr int16_t FixtureDemoForwardMove = 12800;
constexpr int16_t FixtureDemoYaw = 256;
