#pragma once
// The voxel definitions of the game data and the names of voxel lumps that
// bind themselves to sprite frames.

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
