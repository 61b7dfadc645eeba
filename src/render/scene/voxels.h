#pragma once
// Voxel models and the definitions that bind them to sprite frames: those
// named after a sprite in the voxels namespace, and those VOXELDEF lists.

#include <cstdint>
#include <memory>

#include "utility/tarray.h"

// A loaded voxel model.
struct FVoxel
{
	int LumpNum = -1;
	// The model's own palette (768 bytes), empty when it uses the game's.
	TArray<uint8_t> Palette;

	void RemovePalette() { Palette.Clear(); }
};

// How one voxel model is drawn in place of a sprite frame.
struct FVoxelDef
{
	FVoxel* Voxel = nullptr;
	// Degrees per tic the model turns by itself, for placed things and for
	// dropped items.
	int PlacedSpin = 0;
	int DroppedSpin = 0;
	double Scale = 1.0;
	// Degrees; the model files face a quarter turn off the game's zero.
	double AngleOffset = 90.0;
	double xoffset = 0;
	double yoffset = 0;
	double zoffset = 0;
	bool PitchFromMomentum = false;
	bool UseActorPitch = false;
	bool UseActorRoll = false;
};

// Every voxel definition made, in order; they live until the program ends.
extern TArray<std::unique_ptr<FVoxelDef>> VoxelDefs;

// The voxel model of a lump (a KVX file), loaded on first use and kept;
// null when the lump holds no model this engine reads.
FVoxel* VOX_GetVoxel(int lump);
// A new definition for the lump's model with both spins set to spin;
// null, after saying so, when the lump holds no model.
FVoxelDef* R_LoadVoxelDef(int lump, int spin);
// Reads every VOXELDEF lump and attaches its definitions to sprite frames.
void R_InitVoxels();

// The parts of a lump name in the voxels namespace that bind the model to a
// sprite: the first four characters, then a frame letter ("A".."]", or a
// space or nothing for every frame), then an optional "-" and digits giving
// the spin. False for a name that binds nothing.
struct FVoxelLumpName
{
	char Sprite[5] = {};
	// The frame letter; 0 for every frame.
	char Frame = 0;
	int Spin = 0;
};
bool ParseVoxelLumpName(const char* name, FVoxelLumpName& parsed);

// Forgets every definition and loaded model.
void VOX_ClearVoxels();
