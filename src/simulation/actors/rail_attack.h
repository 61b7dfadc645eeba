#pragma once
// Rail attacks: an instant beam through actors that strikes each one it
// passes, up to a limit, and ends at a wall, a plane or an actor that stops
// rails.

struct FRailParams;

// Rail flags read here; the trail reads others.
enum : int
{
	RAF_NOPIERCE = 0x2,
	RAF_CENTERZ = 0x10,
	RAF_NORANDOMPUFFZ = 0x20,
};

// params.source must be set.
void P_RailAttack(FRailParams* params);
