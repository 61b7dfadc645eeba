#pragma once
// A thing drawn as a voxel model: projected during the opaque walk (the
// drawer measures the columns it covers), drawn by the translucent pass with
// the fixed-point slab renderer.

#include <cstdint>

#include "render/software/visible_sprite.h"

class AActor;
struct FDynamicColormap;
struct FVoxel;
struct FVoxelDef;

namespace swrenderer
{

class SpriteDrawerArgs;

class RenderVoxel : public VisibleSprite
{
public:
	static void Project(RenderThread* thread, AActor* thing, TVector3<double> pos, FVoxelDef* voxel,
		const TVector2<double>& spriteScale, int renderflags, WaterFakeSide fakeside, F3DFloor* fakefloor,
		F3DFloor* fakeceiling, sector_t* current_sector, int lightlevel, bool foggy, FDynamicColormap* basecolormap);

	bool IsVoxelKind() const override { return true; }
	void Render(RenderThread* thread, int16_t* clipBottom, int16_t* clipTop, int minZ, int maxZ,
		Fake3DTranslucent clip3DFloor) override;

	// The drawer's flags.
	enum
	{
		DVF_MIRRORED = 0x4,
		// Draw nothing; set firstColumn and endColumn to the columns covered.
		DVF_FIND_X1X2 = 0x8,
	};
	// Voxels are drawn in batches of this many blocks.
	static constexpr int BlockBatch = 100;

	// Draws (or measures) the model at modelPos turned by modelYaw degrees,
	// scaled by xScale and yScale (16.16), inside the rows the two clip
	// arrays leave per column and the mip-0 voxel rows [minZ, maxZ).
	void DrawVoxel(RenderThread* thread, SpriteDrawerArgs& drawerargs, const TVector3<float>& viewPos, float viewYaw,
		const TVector3<float>& modelPos, double modelYaw, int xScale, int yScale, FVoxel* voxel,
		const int16_t* clipTop, const int16_t* clipBottom, int minZ, int maxZ, int flags);

	TVector3<float> voxelViewPos = { 0, 0, 0 };
	float voxelViewYaw = 0;
	double voxelAngle = 0;
	int32_t voxelXScale = 0;
	FVoxel* voxelModel = nullptr;
	bool voxelMirrored = false;
	uint32_t voxelTranslation = 0;
	uint32_t voxelFillColor = 0;
};

// The one-time conversions of a model that the drawers read: its colours in
// the game palette and its 32-bit copy, each made once by whichever thread
// asks first and complete before any thread returns from here.
void PrepareVoxelPalette(FVoxel* voxel);
void PrepareVoxelBgra(FVoxel* voxel);

}
