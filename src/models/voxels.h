#pragma once
// Voxel models and the definitions that bind them to sprite frames: those
// named after a sprite in the voxels namespace, and those VOXELDEF lists.

#include <cstdint>
#include <memory>
#include <mutex>

#include "utility/palette_entry.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

// One level of detail of a voxel: columns of slabs, each slab a vertical
// run of voxels: ztop, zleng, the visible-face bits (1 -x, 2 +x, 4 -y,
// 8 +y, 16 top, 32 bottom) and zleng colours, top to bottom.
struct FVoxelMipLevel
{
	FVoxelMipLevel() = default;
	FVoxelMipLevel(const FVoxelMipLevel&) = delete;
	FVoxelMipLevel& operator=(const FVoxelMipLevel&) = delete;

	// The remapped slabs when asked for and made, else the slabs as read.
	const uint8_t* GetSlabData(bool wantRemapped) const;

	int SizeX = 0;
	int SizeY = 0;
	int SizeZ = 0;
	TVector3<double> Pivot = {0, 0, 0};
	// SizeX + 1 starts of the x columns in SlabData; the last is its size.
	int* OffsetX = nullptr;
	// SizeX * (SizeY + 1) starts of the (x, y) columns relative to their
	// x column's start; entry y + 1 ends column y.
	short* OffsetXY = nullptr;
	uint8_t* SlabData = nullptr;
	TArray<uint8_t> RemappedSlabs;
	TArray<uint32_t> BgraSlabs;

	// Null pointers above until the level has slab data.
	TArray<int> OffsetXStorage;
	TArray<short> OffsetXYStorage;
	TArray<uint8_t> SlabStorage;

	int SlabDataSize() const { return OffsetX != nullptr ? OffsetX[SizeX] : 0; }
};

// A loaded voxel model (a KVX file): up to five levels of detail and the
// file's own palette.
struct FVoxel
{
	static constexpr int MAXMIPS = 5;

	// The file's 768-byte palette (6-bit components), empty when the game's
	// palette is used.
	TArray<uint8_t> Palette;
	int LumpNum = -1;
	int NumMips = 0;
	// The voxel's number in the model list once models are set up.
	int ModelIndex = -1;
	FVoxelMipLevel Mips[MAXMIPS];
	bool Remapped = false;
	bool BgraMade = false;
	// Render threads drawing the model at once make each form through
	// these, so it is built once and complete before any thread reads it.
	std::once_flag remapOnce;
	std::once_flag bgraOnce;

	void RemovePalette() { Palette.Reset(); }
	// Colour i of the voxel's palette widened to 8 bits, or of the game
	// palette when the voxel has none; alpha 255.
	PalEntry PaletteColor(int i) const;
	// Once: copies of the slabs with the colours matched to the game palette.
	void Remap();
	// Once: one 32-bit value per slab byte, the colours as 0xFFRRGGBB.
	void CreateBgraSlabData();
};

// Every voxel loaded by lump, owned; deleted by VOX_ClearVoxels.
extern TArray<FVoxel*> LoadedVoxels;

// The voxel of a KVX lump, new and owned by the caller; null when the lump
// holds no valid KVX data.
FVoxel* R_LoadKVX(int lump);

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
	// The first of the definition's model-frame records (a second one
	// follows when the dropped spin differs); -1 before the models exist.
	int VoxeldefIndex = -1;
};

// Every voxel definition made, in order; they live until the program ends.
extern TArray<std::unique_ptr<FVoxelDef>> VoxelDefinitions;

// The voxel model of a lump (a KVX file), loaded on first use and kept;
// null when the lump holds no model this engine reads.
FVoxel* VOX_GetVoxel(int lump);
// A new definition for the lump's model, loaded anew, with both spins set
// to spin; null, after saying so, when the lump holds no model.
FVoxelDef* R_LoadVoxelDef(int lump, int spin);

// Forgets every definition and loaded model.
void VOX_ClearVoxels();
