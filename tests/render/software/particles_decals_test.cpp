// Particles, wall sprites and decals on levels built in code: which
// particles and wall sprites are projected, a particle drawn on the canvas,
// and the rows of a wall piece a decal lands on by its clip mode.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "../../objects/objects_support.h"
#include "level/particles.h"
#include "objects/class_registry.h"
#include "render/software/level_fixture.h"
#include "render/software/render_decal.h"
#include "render/software/render_particle.h"
#include "render/software/render_wall_sprite.h"
#include "render/software/software_texture.h"
#include "render/software/translucent_pass.h"
#include "render/software/visible_sprite_list.h"
#include "simulation/movement/decals.h"
#include "world/actor.h"

namespace
{

using swrenderer::RenderParticle;
using swtest::CodeLevel;

class SmallThings : public swtest::WalkTest
{
protected:
	void SetUp() override
	{
		WalkTest::SetUp();
		objectstest::StartRegistry();
		wall = AddTexture(1);
		flat = AddTexture(65);
	}

	void TearDown() override
	{
		for (DBaseDecal* decal : decals)
			decal->Destroy();
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		skyflatnum = savedSky;
		WalkTest::TearDown();
	}

	void Load(CodeLevel code)
	{
		definition = std::move(code);
		definition.Build(level);
	}

	size_t Projected() const { return thread.spriteList->collected.Size(); }

	// A new view: the sprites of the last one are gone.
	void Look(double x, double y, double yaw)
	{
		LookFrom(&level, x, y, 64, yaw);
		thread.spriteList->Clear();
	}

	FLevelLocals level;
	CodeLevel definition;
	FTextureID wall, flat;
	FTextureID savedSky = skyflatnum;
	std::vector<DBaseDecal*> decals;
};

// Looking east from the west end of a room with floor 0 and ceiling 128.
TEST_F(SmallThings, AParticleIsProjectedOnlyInsideTheViewAndBetweenItsSectorsPlanes)
{
	Load(swtest::SquareRoom(wall, flat));
	struct Case
	{
		const char* what;
		TVector3<double> pos;
		bool skyFloor;
		bool projected;
	};
	const Case cases[] = {
		{ "ahead", { 200, 128, 64 }, false, true },
		{ "nearer than 1/128", { 8 + 1.0 / 256, 128, 64 }, false, false },
		{ "outside the cone", { 40, 200, 64 }, false, false },
		{ "below the floor", { 250, 128, -8 }, false, false },
		{ "below a sky floor", { 250, 128, -8 }, true, true },
		{ "at the ceiling", { 200, 128, 128 }, false, false },
	};
	for (const Case& c : cases)
	{
		skyflatnum = c.skyFloor ? flat : savedSky;
		Look(8, 128, 0);
		particle_t particle;
		particle.Pos = c.pos;
		particle.size = 8;
		particle.Alpha = 1;
		RenderParticle::Project(&thread, &particle, &level.sectors[0], 160, swrenderer::WaterFakeSide::Center, false);
		EXPECT_EQ(Projected(), c.projected ? 1u : 0u) << c.what;
	}
}

// A height-transfer sector (fake floor 32, fake ceiling 96) splits the
// room in three; the particle must lie in the part the view is in.
TEST_F(SmallThings, AParticleBehindAHeightTransferSectorsFakePlanesIsNotProjected)
{
	CodeLevel::SectorDef room, heights;
	room.floorTex = room.ceilingTex = heights.floorTex = heights.ceilingTex = flat;
	heights.floor = 32;
	heights.ceiling = 96;
	Load(swtest::TwoRooms(room, heights, wall));
	level.sectors[0].heightsec = &level.sectors[1];
	using Side = swrenderer::WaterFakeSide;
	struct Case
	{
		Side side;
		double z;
		bool projected;
	};
	const Case cases[] = {
		{ Side::Center, 64, true },
		{ Side::Center, 20, false },
		{ Side::Center, 100, false },
		{ Side::BelowFloor, 20, true },
		{ Side::BelowFloor, 64, false },
		{ Side::AboveCeiling, 100, true },
		{ Side::AboveCeiling, 64, false },
	};
	for (const Case& c : cases)
	{
		Look(8, 128, 0);
		particle_t particle;
		particle.Pos = { 100, 128, c.z };
		particle.size = 8;
		particle.Alpha = 1;
		RenderParticle::Project(&thread, &particle, &level.sectors[0], 160, c.side, false);
		EXPECT_EQ(Projected(), c.projected ? 1u : 0u) << int(c.side) << " at " << c.z;
	}
}

TEST_F(SmallThings, AParticleKeepsToTheOpenRowsAndThePortalWindow)
{
	Load(swtest::SquareRoom(wall, flat));
	particle_t particle;
	particle.Pos = { 200, 128, 64 };
	particle.size = 8;
	particle.Alpha = 1;
	particle.SColor = int32_t(200u << 24);

	Look(128, 128, 0);
	RenderParticle::Project(&thread, &particle, &level.sectors[0], 160, swrenderer::WaterFakeSide::Center, false);
	ASSERT_EQ(Projected(), 1u);
	auto* seen = static_cast<swrenderer::RenderParticle*>(thread.spriteList->collected[0]);
	const int x1 = seen->firstColumn, x2 = seen->endColumn;
	EXPECT_LT(x1, 320);
	EXPECT_GT(x2, 320);

	// Closed at its two edge columns, by walls in front.
	Look(128, 128, 0);
	thread.opaquePass->openTop[x1] = thread.opaquePass->openTop[x2 - 1] = int16_t(ViewHeight);
	RenderParticle::Project(&thread, &particle, &level.sectors[0], 160, swrenderer::WaterFakeSide::Center, false);
	EXPECT_EQ(Projected(), 0u) << "covered at both edges";

	// A portal window ending inside it cuts it there; one ending before it
	// leaves nothing.
	for (int windowRight : { 320, x1 })
	{
		Look(128, 128, 0);
		thread.portal->windowRight = windowRight;
		RenderParticle::Project(&thread, &particle, &level.sectors[0], 160, swrenderer::WaterFakeSide::Center, false);
		if (windowRight > x1)
		{
			ASSERT_EQ(Projected(), 1u);
			EXPECT_EQ(thread.spriteList->collected[0]->endColumn, windowRight);
		}
		else
		{
			EXPECT_EQ(Projected(), 0u);
		}
	}
}

TEST_F(SmallThings, AParticleIsDrawnAsASquareOfItsColumnsAndRows)
{
	Load(swtest::SquareRoom(wall, flat));
	particle_t particle;
	particle.Pos = { 200, 128, 64 };
	particle.size = 16;
	particle.Alpha = 1;
	particle.SColor = int32_t(200u << 24);
	particle.Flags = PTF_FULLBRIGHT;
	Look(128, 128, 0);
	RenderParticle::Project(&thread, &particle, &level.sectors[0], 160, swrenderer::WaterFakeSide::Center, false);
	ASSERT_EQ(Projected(), 1u);
	auto* seen = static_cast<swrenderer::RenderParticle*>(thread.spriteList->collected[0]);
	thread.translucentPass->Render();

	// Covered pixels change; the particle's edges lie within a pixel of a
	// square as wide as it is tall.
	int changedColumns = 0;
	std::set<int> changedRows;
	for (int x = 0; x < 640; x++)
	{
		bool changed = false;
		for (int y = 0; y < 400; y++)
		{
			if (Pixel8(x, y) != 0)
			{
				changed = true;
				changedRows.insert(y);
				EXPECT_TRUE(x >= seen->firstColumn && x < seen->endColumn && y >= seen->particleTop
					&& y <= seen->particleBottom) << x << "," << y;
			}
		}
		changedColumns += changed ? 1 : 0;
	}
	EXPECT_GT(changedColumns, 0);
	EXPECT_NEAR(changedColumns, int(changedRows.size()), 2);
}

TEST_F(SmallThings, AWallSpriteOutsideThePortalWindowIsNotProjectedAndOneInsideIsDrawnInItsColumns)
{
	Load(swtest::SquareRoom(wall, flat));
	const FTextureID pictureId = AddTexture(130, 32, 64);
	FSoftwareTexture* picture = GetPalettedSWTexture(pictureId, false, false, false);
	ASSERT_NE(picture, nullptr);
	auto* thing = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	// The fixture picture has no offsets: it hangs below the actor's position.
	thing->pos = { 200, 128, 64 };
	thing->Angles.Yaw = DAngle::fromDeg(180);
	thing->Sector = &level.sectors[0];
	thing->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	thing->Alpha = 1;

	// The picture stands across the line of sight 72 units ahead, around
	// the centre column; a window ending left of it leaves nothing.
	for (int windowRight : { 100, 640 })
	{
		Look(128, 128, 0);
		thread.portal->windowRight = windowRight;
		swrenderer::RenderWallSprite::Project(&thread, thing, thing->pos, picture, { 1, 1 }, 0, 160, false,
			&normalColormap);
		EXPECT_EQ(Projected(), windowRight == 640 ? 1u : 0u) << windowRight;
	}

	// Drawn by the translucent pass within its columns, standing on the
	// floor below the horizon's middle row.
	ASSERT_EQ(Projected(), 1u);
	const auto* seen = static_cast<const swrenderer::RenderWallSprite*>(thread.spriteList->collected[0]);
	EXPECT_LE(seen->firstColumn, 320);
	EXPECT_GT(seen->endColumn, 320);
	thread.translucentPass->Render();
	int covered = 0;
	for (int y = 0; y < 400; y++)
	{
		for (int x = 0; x < 640; x++)
		{
			const int value = Pixel8(x, y);
			if (value < 130 || value >= 162)
				continue;
			covered++;
			EXPECT_TRUE(x >= seen->firstColumn && x < seen->endColumn && y >= 200) << x << "," << y;
		}
	}
	EXPECT_GT(covered, 0);
}

class WallDecals : public SmallThings
{
protected:
	// The left room (floor 0, ceiling 128) looks at the joining line x = 128
	// 64 units ahead; the right room is a step (floor 32, ceiling 96), so the
	// line has an upper piece (96 to 128) and a lower piece (0 to 32).
	void SetUp() override
	{
		SmallThings::SetUp();
		CodeLevel::SectorDef room, step;
		room.floorTex = room.ceilingTex = step.floorTex = step.ceilingTex = flat;
		step.floor = 32;
		step.ceiling = 96;
		Load(swtest::TwoRooms(room, step, wall));
		decalPicture = AddTexture(111, 16, 128);
	}

	// A decal 16 wide covering heights 0 to 128 in the middle of the
	// joining line's front side.
	void Stick(uint32_t flags, FTextureID picture)
	{
		auto* decal = static_cast<DBaseDecal*>(RUNTIME_CLASS(DBaseDecal)->CreateNew());
		side_t* side = level.lines[6].sidedef[0];
		decal->Side = side;
		decal->PicNum = picture;
		decal->RenderFlags = flags;
		decal->LeftDistance = 0.5;
		decal->Z = 128;
		decal->ScaleX = decal->ScaleY = 1;
		decal->Alpha = 1;
		decal->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		side->AttachedDecals = decal;
		decals.push_back(decal);
	}

	// The rows of the centre column showing the wall's texture and the
	// decal's.
	std::set<int> RowsOf(int base)
	{
		std::set<int> rows;
		for (int y = 0; y < 400; y++)
			if (Pixel8(320, y) >= base && Pixel8(320, y) < base + 32)
				rows.insert(y);
		return rows;
	}

	void Draw()
	{
		Fill8(0);
		Look(64, 128, 0);
		thread.opaquePass->RenderScene(&level);
	}

	FTextureID decalPicture;
};

TEST_F(WallDecals, ADecalLandsOnTheWallPiecesItsClipModeNames)
{
	// The two pieces are the runs of wall rows at the column's ends; the
	// right room's far wall shows through the opening between them.
	Draw();
	const std::set<int> wallRows = RowsOf(1);
	std::set<int> upper, lower;
	for (int y = 0; wallRows.count(y) != 0; y++)
		upper.insert(y);
	for (int y = 399; wallRows.count(y) != 0; y--)
		lower.insert(y);
	ASSERT_FALSE(upper.empty());
	ASSERT_FALSE(lower.empty());
	std::set<int> both = upper;
	both.insert(lower.begin(), lower.end());

	struct Case
	{
		const char* what;
		uint32_t flags;
		std::set<int> rows;
	};
	const Case cases[] = {
		{ "no clip mode: above and below the opening", 0, both },
		{ "lower: between the floor clip and the piece's bottom", DECAL_CLIP_LOWER, lower },
		{ "upper", DECAL_CLIP_UPPER, upper },
		{ "middle: only on 3D-floor sides", DECAL_CLIP_MID, {} },
		{ "invisible", DECAL_INVISIBLE, {} },
	};
	for (const Case& c : cases)
	{
		Stick(c.flags, decalPicture);
		Draw();
		EXPECT_EQ(RowsOf(111), c.rows) << c.what;
	}
}

TEST_F(WallDecals, ADecalOnAOneSidedWallCoversItsWholePieceAndOneWithoutPictureIsSkipped)
{
	Load(swtest::SquareRoom(wall, flat));
	auto stickEast = [&](FTextureID picture) {
		auto* decal = static_cast<DBaseDecal*>(RUNTIME_CLASS(DBaseDecal)->CreateNew());
		side_t* side = level.lines[2].sidedef[0];
		decal->Side = side;
		decal->PicNum = picture;
		decal->LeftDistance = 0.5;
		decal->Z = 128;
		decal->ScaleX = decal->ScaleY = 1;
		decal->Alpha = 1;
		decal->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		side->AttachedDecals = decal;
		decals.push_back(decal);
	};
	Fill8(0);
	Look(128, 128, 0);
	thread.opaquePass->RenderScene(&level);
	const std::set<int> wallRows = RowsOf(1);
	ASSERT_FALSE(wallRows.empty());

	stickEast(decalPicture);
	Fill8(0);
	Look(128, 128, 0);
	thread.opaquePass->RenderScene(&level);
	EXPECT_EQ(RowsOf(111), wallRows);

	stickEast(FTextureID(0));
	Fill8(0);
	Look(128, 128, 0);
	thread.opaquePass->RenderScene(&level);
	EXPECT_TRUE(RowsOf(111).empty());
	EXPECT_EQ(RowsOf(1), wallRows);
}

}
