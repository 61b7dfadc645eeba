// Voxel models drawn by the software renderer: the scale and nearness
// limits, single-voxel slabs, the batching of blocks and the measuring run
// that decides whether a voxel is kept for the translucent pass.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "models/voxels.h"
#include "render/software/level_fixture.h"
#include "render/software/palette_drawers.h"
#include "render/software/render_voxel.h"
#include "render/software/visible_sprite_list.h"

namespace
{

using namespace swrenderer;

// The palette drawers, with every batch of voxel blocks noted before it is
// drawn.
class NotingDrawers : public SWPalDrawers
{
public:
	using SWPalDrawers::SWPalDrawers;
	void DrawVoxelBlocks(const SpriteDrawerArgs& args, const VoxelBlock* blocks, int count) override
	{
		batches.push_back(count);
		this->blocks.insert(this->blocks.end(), blocks, blocks + count);
		SWPalDrawers::DrawVoxelBlocks(args, blocks, count);
	}
	std::vector<int> batches;
	std::vector<VoxelBlock> blocks;
};

// A model of sizeX × sizeY columns, each one slab of `height` voxels of
// one colour with every face visible, pivot at its centre bottom.
void BuildModel(FVoxel& voxel, int sizeX, int sizeY, int height, uint8_t color)
{
	voxel.NumMips = 1;
	FVoxelMipLevel& mip = voxel.Mips[0];
	mip.SizeX = sizeX;
	mip.SizeY = sizeY;
	mip.SizeZ = height;
	mip.Pivot = TVector3<double>(sizeX / 2.0, sizeY / 2.0, height);
	const int slabBytes = 3 + height;
	mip.OffsetXStorage.Resize(unsigned(sizeX + 1));
	mip.OffsetXYStorage.Resize(unsigned(sizeX * (sizeY + 1)));
	mip.SlabStorage.Resize(unsigned(sizeX * sizeY * slabBytes));
	for (int x = 0; x <= sizeX; x++)
		mip.OffsetXStorage[unsigned(x)] = x * sizeY * slabBytes;
	for (int x = 0; x < sizeX; x++)
		for (int y = 0; y <= sizeY; y++)
			mip.OffsetXYStorage[unsigned(x * (sizeY + 1) + y)] = short(y * slabBytes);
	for (int cell = 0; cell < sizeX * sizeY; cell++)
	{
		uint8_t* slab = &mip.SlabStorage[unsigned(cell * slabBytes)];
		slab[0] = 0;
		slab[1] = uint8_t(height);
		slab[2] = 0x3F;
		std::fill(slab + 3, slab + 3 + height, color);
	}
	mip.OffsetX = mip.OffsetXStorage.Data();
	mip.OffsetXY = mip.OffsetXYStorage.Data();
	mip.SlabData = mip.SlabStorage.Data();
}

class VoxelTest : public swtest::WalkTest
{
protected:
	void SetUp() override
	{
		WalkTest::SetUp();
		auto drawers = std::make_unique<NotingDrawers>(&thread);
		noting = drawers.get();
		thread.palDrawers = std::move(drawers);
		room = swtest::SquareRoom();
		room.Build(level);
		LookFrom(&level, 0, 128, 32, 0);
		std::fill(std::begin(thread.spriteClipTop), std::end(thread.spriteClipTop), int16_t(0));
		std::fill(std::begin(thread.spriteClipBottom), std::end(thread.spriteClipBottom), int16_t(400));
	}

	// A voxel record at distance ahead of the view, its window the view.
	RenderVoxel* Voxel(FVoxel* model, double distance, int scale = 65536)
	{
		auto* sprite = thread.frameMemory->NewObject<RenderVoxel>();
		sprite->voxelModel = model;
		sprite->voxelXScale = scale;
		sprite->screenYScale = float(scale / 65536.0);
		sprite->worldPos = TVector3<float>(float(distance), 128, 0);
		sprite->voxelViewPos = TVector3<float>(0, 128, 32);
		sprite->voxelViewYaw = 0;
		sprite->voxelAngle = 90;
		sprite->firstColumn = 0;
		sprite->endColumn = 640;
		return sprite;
	}

	// Measures the voxel and returns whether any column was found.
	bool Measure(RenderVoxel* sprite, int xScale, int yScale)
	{
		SpriteDrawerArgs args;
		sprite->DrawVoxel(&thread, args, sprite->voxelViewPos, sprite->voxelViewYaw, sprite->worldPos,
			sprite->voxelAngle, xScale, yScale, sprite->voxelModel, nullptr, nullptr, 0, 0, RenderVoxel::DVF_FIND_X1X2);
		return sprite->firstColumn < sprite->endColumn;
	}

	void Draw(RenderVoxel* sprite)
	{
		SpriteDrawerArgs args;
		ColormapLight light;
		light.baseColormap = &normalColormap;
		ASSERT_TRUE(args.SetStyle(thread.viewport.get(), LegacyRenderStyles[STYLE_Normal], 1.0f, FTranslationID(), 0, light));
		sprite->DrawVoxel(&thread, args, sprite->voxelViewPos, sprite->voxelViewYaw, sprite->worldPos,
			sprite->voxelAngle, sprite->voxelXScale, int(sprite->screenYScale * 65536), sprite->voxelModel,
			thread.spriteClipTop, thread.spriteClipBottom, 0, 1 << 30, 0);
	}

	FLevelLocals level;
	swtest::CodeLevel room;
	NotingDrawers* noting = nullptr;
};

TEST_F(VoxelTest, ScalesBelowTheLimitDrawNothing)
{
	FVoxel model;
	BuildModel(model, 4, 4, 8, 9);
	struct Case
	{
		int xScale, yScale;
		bool measured;
	};
	for (const Case& c : { Case{ 767, 65536, false }, Case{ 65536, 767, false }, Case{ 65536, 65536, true } })
	{
		RenderVoxel* sprite = Voxel(&model, 128);
		const bool found = Measure(sprite, c.xScale, c.yScale);
		if (!c.measured)
		{
			// The measuring run ends before it starts: the window stays.
			EXPECT_EQ(sprite->firstColumn, 0) << c.xScale << " " << c.yScale;
			EXPECT_EQ(sprite->endColumn, 640) << c.xScale << " " << c.yScale;
		}
		else
		{
			EXPECT_TRUE(found);
			EXPECT_LT(sprite->endColumn - sprite->firstColumn, 640);
		}
	}
	RenderVoxel* sprite = Voxel(&model, 128, 700);
	Draw(sprite);
	EXPECT_TRUE(noting->batches.empty());
}

TEST_F(VoxelTest, AVoxelIsAsWideAsTheWorldAroundItOnAWideScreen)
{
	// A 16:9 window of the same 90 degrees: its centre column stays half
	// the view, the wide centre column (R_SetWindow's) is three quarters of
	// it and the focal tangent widens by as much, so the world and a voxel
	// in it are three quarters as wide as in the 4:3 view. Scaled by the
	// centre column, the voxel stayed as wide as there.
	FVoxel model;
	BuildModel(model, 8, 8, 8, 9);
	RenderVoxel* narrow = Voxel(&model, 128, 4 * 65536);
	ASSERT_TRUE(Measure(narrow, narrow->voxelXScale, int(narrow->screenYScale * 65536)));
	const int narrowWidth = narrow->endColumn - narrow->firstColumn;
	ASSERT_GT(narrowWidth, 40);
	ASSERT_GT(narrow->firstColumn, 0) << "the whole voxel lies within the view";

	thread.viewport->viewWindow.CenterXScaled = 240;
	thread.viewport->viewWindow.FocalTangent = 320.0 / 240;
	RenderVoxel* wide = Voxel(&model, 128, 4 * 65536);
	ASSERT_TRUE(Measure(wide, wide->voxelXScale, int(wide->screenYScale * 65536)));
	EXPECT_NEAR(wide->endColumn - wide->firstColumn, narrowWidth * 0.75, 2);
	EXPECT_NEAR(wide->firstColumn + wide->endColumn, narrow->firstColumn + narrow->endColumn, 2) << "centred alike";
}

TEST_F(VoxelTest, AOneVoxelSlabShowsItsSingleColour)
{
	FVoxel model;
	BuildModel(model, 1, 1, 1, 42);
	Draw(Voxel(&model, 64, 8 * 65536));
	ASSERT_FALSE(noting->blocks.empty());
	for (const VoxelBlock& block : noting->blocks)
	{
		EXPECT_EQ(block.vStep, 0);
		EXPECT_EQ(block.voxelCount, 1);
		EXPECT_EQ(block.vPos, 0);
		EXPECT_EQ(block.voxels[0], 42);
		for (int row = block.y; row < block.y + block.height; row++)
			EXPECT_EQ(Pixel8(block.x, row), fixtureColormap.maps[42]);
	}
}

TEST_F(VoxelTest, BlocksAreDrawnInBatchesOfAHundred)
{
	FVoxel model;
	BuildModel(model, 24, 24, 12, 17);
	Draw(Voxel(&model, 96, 4 * 65536));
	ASSERT_GE(noting->batches.size(), 2u);
	int total = 0;
	for (size_t i = 0; i + 1 < noting->batches.size(); i++)
		EXPECT_EQ(noting->batches[i], RenderVoxel::BlockBatch);
	EXPECT_GT(noting->batches.back(), 0);
	EXPECT_LE(noting->batches.back(), RenderVoxel::BlockBatch);
	for (int count : noting->batches)
		total += count;
	EXPECT_EQ(total, int(noting->blocks.size()));
	EXPECT_GT(total, RenderVoxel::BlockBatch);
}

TEST_F(VoxelTest, CellsTooNearTheViewAreNotDrawn)
{
	FVoxel model;
	BuildModel(model, 2, 2, 4, 5);
	// Far enough: drawn. Within the near limit: nothing measured.
	RenderVoxel* far = Voxel(&model, 64);
	EXPECT_TRUE(Measure(far, 65536, 65536));
	RenderVoxel* nearby = Voxel(&model, 0.5);
	EXPECT_FALSE(Measure(nearby, 65536, 65536));
}

TEST_F(VoxelTest, AVoxelCoveringNoColumnOfTheWindowIsNotPushed)
{
	FVoxel model;
	BuildModel(model, 2, 2, 4, 5);
	FVoxelDef definition;
	definition.Voxel = &model;
	definition.AngleOffset = 90;
	for (const auto& window : { std::pair<int, int>{ 0, 640 }, std::pair<int, int>{ 0, 40 } })
	{
		thread.spriteList->Clear();
		thread.portal->windowLeft = window.first;
		thread.portal->windowRight = window.second;
		RenderVoxel::Project(&thread, nullptr, TVector3<double>(128, 128, 0), &definition, TVector2<double>(1, 1), 0,
			WaterFakeSide::Center, nullptr, nullptr, &level.sectors[0], 160, false, &normalColormap);
		EXPECT_EQ(thread.spriteList->collected.Size(), window.second == 640 ? 1u : 0u) << window.second;
	}
}

TEST_F(VoxelTest, AModelsConversionsAreMadeOnceWhenThreadsAskTogether)
{
	// A model with a palette of its own: every slab colour is remapped to
	// the game palette, and a 32-bit copy is made.
	auto build = [](FVoxel& model) {
		BuildModel(model, 6, 6, 8, 3);
		model.Palette.Resize(768);
		for (int i = 0; i < 768; i++)
			model.Palette[unsigned(i)] = uint8_t((i * 7) % 64);
	};
	FVoxel alone;
	build(alone);
	PrepareVoxelPalette(&alone);
	PrepareVoxelBgra(&alone);

	FVoxel shared;
	build(shared);
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++)
		threads.emplace_back([&shared, i] {
			if (i % 2 == 0)
				PrepareVoxelPalette(&shared);
			else
				PrepareVoxelBgra(&shared);
			PrepareVoxelPalette(&shared);
			PrepareVoxelBgra(&shared);
		});
	for (std::thread& t : threads)
		t.join();

	const FVoxelMipLevel& expected = alone.Mips[0];
	const FVoxelMipLevel& made = shared.Mips[0];
	ASSERT_EQ(made.RemappedSlabs.Size(), expected.RemappedSlabs.Size());
	ASSERT_GT(made.RemappedSlabs.Size(), 0u);
	for (unsigned i = 0; i < made.RemappedSlabs.Size(); i++)
		ASSERT_EQ(made.RemappedSlabs[i], expected.RemappedSlabs[i]) << i;
	ASSERT_EQ(made.BgraSlabs.Size(), expected.BgraSlabs.Size());
	for (unsigned i = 0; i < made.BgraSlabs.Size(); i++)
		ASSERT_EQ(made.BgraSlabs[i], expected.BgraSlabs[i]) << i;
}

}
