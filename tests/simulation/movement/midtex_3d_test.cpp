// Solid middle textures: their extent and how they narrow a line opening.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/actor_flag_bits.h"
#include "level/interpolations.h"
#include "simulation/movement/midtex_3d.h"
#include "simulation/movement/movement_actors.h"
#include "scripting/vm/vm.h"
#include "textures/textures.h"

using movementtest::MovementTest;
using testsupport::LevelBuilder;

namespace
{

class Midtex3DTest : public MovementTest
{
protected:
	// Front sector 0 (floor 0, ceiling 256), back sector 1 (floor 16,
	// ceiling 200); the line along x = 0 carries a 32-high middle texture.
	void Build(uint32_t lineFlags)
	{
		TexMan.Init();
		auto texture = std::make_unique<FGameTexture>("SOLIDMID", ETextureType::Wall);
		texture->SetSize(64, 32);
		mid = TexMan.AddGameTexture(std::move(texture));
		map.AddSector(0, 256);
		map.AddSector(16, 200);
		map.AddLine(0, 0, 0, 128, 0, 1, ML_3DMIDTEX | lineFlags);
		map.Finish();
		map.level.sides.Resize(2);
		line_t* line = map.Line(0);
		for (int i = 0; i < 2; i++)
		{
			side_t& side = map.level.sides[unsigned(i)];
			side.sector = &map.level.sectors[unsigned(i)];
			side.linedef = line;
			side.SetTexture(side_t::mid, mid);
			line->sidedef[i] = &side;
		}
	}

	FLineOpening Opening(double z, bool restrict = false, uint32_t flags = 0)
	{
		AActor* actor = Make(map, -16, 64, 16, z, 56);
		actor->MaxStepHeight = 24;
		actor->flags |= flags;
		FLineOpening open {};
		P_LineOpening(open, actor, map.Line(0), { 0, 64 }, nullptr, restrict ? FFCF_3DRESTRICT : 0);
		actor->Destroy();
		return open;
	}

	LevelBuilder map;
	FTextureID mid;
};

TEST_F(Midtex3DTest, ExtentHangsFromTheCeilingOrStandsOnTheFloor)
{
	Build(0);
	double top = 0, bottom = 0;
	map.level.sides[0].SetTextureYOffset(side_t::mid, 4);
	ASSERT_TRUE(P_GetMidTexturePosition(map.Line(0), 0, &top, &bottom));
	EXPECT_EQ(top, 204);
	EXPECT_EQ(bottom, 172);

	map.Line(0)->flags |= ML_DONTPEGBOTTOM;
	ASSERT_TRUE(P_GetMidTexturePosition(map.Line(0), 0, &top, &bottom));
	EXPECT_EQ(bottom, 20);
	EXPECT_EQ(top, 52);

	// No texture, or no back side: no extent.
	EXPECT_TRUE(P_GetMidTexturePosition(map.Line(0), 1, &top, &bottom));
	map.level.sides[1].SetTexture(side_t::mid, FTextureID());
	EXPECT_FALSE(P_GetMidTexturePosition(map.Line(0), 1, &top, &bottom));
	map.Line(0)->sidedef[1] = nullptr;
	EXPECT_FALSE(P_GetMidTexturePosition(map.Line(0), 0, &top, &bottom));
}

TEST_F(Midtex3DTest, OpeningAboveAndBelowTheTexture)
{
	// Standing on the floor: the texture spans 16..48, middle 32.
	Build(ML_DONTPEGBOTTOM);
	FLineOpening open = Opening(-20); // middle 8: below
	EXPECT_EQ(open.top, 16);
	EXPECT_EQ(open.ceilingpic, mid);
	EXPECT_FALSE(open.touchmidtex);
	EXPECT_FALSE(open.abovemidtex);

	open = Opening(4); // middle exactly 32: counts as above
	EXPECT_EQ(open.bottom, 48);
	EXPECT_TRUE(open.abovemidtex);
	EXPECT_FALSE(open.touchmidtex); // z 4 is 44 below the top, beyond step height
	EXPECT_EQ(open.floorpic, mid);
	EXPECT_EQ(PlaneZAt(open.frontfloor, 3, 3), 48);
	EXPECT_EQ(PlaneZAt(open.backfloor, 3, 3), 48);

	// Restricted and below the top: not lifted, but still touching.
	open = Opening(30, true);
	EXPECT_EQ(open.bottom, 16);
	EXPECT_FALSE(open.abovemidtex);
	EXPECT_TRUE(open.touchmidtex);

	// Far above: lifted without touching.
	open = Opening(100);
	EXPECT_EQ(open.bottom, 48);
	EXPECT_FALSE(open.touchmidtex);
}

TEST_F(Midtex3DTest, ProjectilesPassAnImpassableForThemLine)
{
	Build(ML_DONTPEGBOTTOM | ML_3DMIDTEX_IMPASS);
	const FLineOpening open = Opening(4, false, MF_MISSILE);
	EXPECT_EQ(open.bottom, 16);
	EXPECT_FALSE(open.abovemidtex);
	EXPECT_FALSE(open.touchmidtex);
	EXPECT_EQ(Opening(4).bottom, 48);
}

} // namespace

namespace
{

// Sectors 0..2 side by side; lines 0 and 1 (ids 7) are solid-middle-texture
// lines between 0|1 and 1|2, line 2 between 0|2 has the flag but id 8.
struct AttachMap
{
	LevelBuilder map;
	AttachMap()
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(0, 0, 0, 64, 0, 1, ML_3DMIDTEX);
		map.AddLine(64, 0, 64, 64, 1, 2, ML_3DMIDTEX);
		map.AddLine(128, 0, 128, 64, 0, 2, ML_3DMIDTEX);
		map.AddLine(192, 0, 192, 64, 2);
		map.Finish();
		map.level.tagManager.AddLineID(0, 7);
		map.level.tagManager.AddLineID(1, 7);
		map.level.tagManager.AddLineID(2, 8);
		map.level.tagManager.AddLineID(3, 7);
		map.level.tagManager.AddSectorTag(2, 5);
		map.level.tagManager.HashTags();
		map.level.sides.Resize(6);
		for (unsigned i = 0; i < 3; i++)
		{
			map.Line(int(i))->sidedef[0] = &map.level.sides[i * 2];
			map.Line(int(i))->sidedef[1] = &map.level.sides[i * 2 + 1];
		}
	}
	sectorextra_t::midtexAttachment& Ceiling() { return map.level.sectors[3].e->Midtex.Ceiling; }
};

TEST(Midtex3DAttachTest, AttachingTwiceListsEachLineAndSectorOnce)
{
	AttachMap m;
	P_Attach3dMidtexLinesToSector(&m.map.level.sectors[3], 7, 0, true);
	P_Attach3dMidtexLinesToSector(&m.map.level.sectors[3], 7, 0, true);
	ASSERT_EQ(m.Ceiling().attachedLines.Size(), 2u);
	EXPECT_EQ(m.Ceiling().attachedLines[0], m.map.Line(0));
	EXPECT_EQ(m.Ceiling().attachedLines[1], m.map.Line(1));
	ASSERT_EQ(m.Ceiling().attachedSectors.Size(), 3u);
	EXPECT_EQ(m.Ceiling().attachedSectors[2], &m.map.level.sectors[2]);
	EXPECT_EQ(m.map.level.sectors[3].e->Midtex.Floor.attachedLines.Size(), 0u);

	// By tag: the flagged lines of sector 2, then only those with id 8;
	// earlier attachments stay.
	P_Attach3dMidtexLinesToSector(&m.map.level.sectors[3], 8, 5, true);
	ASSERT_EQ(m.Ceiling().attachedLines.Size(), 3u);
	EXPECT_EQ(m.Ceiling().attachedLines[2], m.map.Line(2));
	P_Attach3dMidtexLinesToSector(&m.map.level.sectors[3], 0, 0, true);
	EXPECT_EQ(m.Ceiling().attachedLines.Size(), 3u);
}

TEST(Midtex3DAttachTest, ScrollingMovesBothSidesOfEveryAttachedLine)
{
	AttachMap m;
	P_Attach3dMidtexLinesToSector(&m.map.level.sectors[3], 7, 0, true);
	EXPECT_TRUE(P_Scroll3dMidtex(&m.map.level.sectors[3], -1, 8, true));
	for (unsigned i = 0; i < 4; i++) EXPECT_EQ(m.map.level.sides[i].textures[side_t::mid].yOffset, 8) << i;
	EXPECT_EQ(m.map.level.sides[4].textures[side_t::mid].yOffset, 0);
	// The floor has nothing attached: nothing moves, nothing blocks.
	EXPECT_TRUE(P_Scroll3dMidtex(&m.map.level.sectors[3], -1, 8, false));
	EXPECT_EQ(m.map.level.sides[0].textures[side_t::mid].yOffset, 8);
}

// In the movement fixture: interpolations are collected objects.
TEST_F(Midtex3DTest, APlaneInterpolationHoldsTheScrollOfEveryAttachedSide)
{
	AttachMap m;
	P_Attach3dMidtexLinesToSector(&m.map.level.sectors[3], 7, 0, true);
	// The ceiling's interpolation and a second holder of the same sides.
	TArray<DInterpolation*> ceiling, other;
	P_Start3dMidtexInterpolations(ceiling, &m.map.level.sectors[3], true);
	P_Start3dMidtexInterpolations(other, &m.map.level.sectors[3], true);
	ASSERT_EQ(ceiling.Size(), 4u);
	for (unsigned i = 0; i < 4; i++)
	{
		side_t& side = m.map.level.sides[i];
		// Front side, then back side, line by line; one record per side part.
		auto* scroll = dynamic_cast<DWallScrollInterpolation*>(ceiling[i]);
		ASSERT_NE(scroll, nullptr) << i;
		EXPECT_EQ(scroll->side, &side);
		EXPECT_EQ(scroll->part, int(side_t::mid));
		EXPECT_EQ(side.textures[side_t::mid].interpolation, ceiling[i]);
		EXPECT_EQ(other[i], ceiling[i]);
		EXPECT_EQ(ceiling[i]->refcount, 2);
		EXPECT_EQ(side.textures[side_t::top].interpolation, nullptr);
	}
	EXPECT_EQ(m.map.level.sides[4].textures[side_t::mid].interpolation, nullptr);
	// Nothing attached to the floor: nothing to interpolate.
	TArray<DInterpolation*> floor;
	P_Start3dMidtexInterpolations(floor, &m.map.level.sectors[3], false);
	EXPECT_EQ(floor.Size(), 0u);

	// Released by every holder, the interpolation stays in its slot until
	// a frame finds the texture standing still; the side hands it out again
	// meanwhile.
	for (DInterpolation* held : other) held->DelRef();
	EXPECT_EQ(m.map.level.sides[0].textures[side_t::mid].interpolation, ceiling[0]);
	EXPECT_EQ(ceiling[0]->refcount, 1);
	for (DInterpolation* held : ceiling) held->DelRef();
	for (unsigned i = 0; i < 4; i++) EXPECT_EQ(ceiling[i]->refcount, 0) << i;
	DInterpolation* again = m.map.level.sides[0].SetInterpolation(side_t::mid);
	EXPECT_EQ(again, ceiling[0]);
	EXPECT_EQ(again->refcount, 1);
	again->DelRef();
}

} // namespace

namespace
{

std::string AbortOfMidTexturePosition(std::vector<VMValue> args)
{
	const NativeFunctionRecord* record = actortest::FindNativeRecord("_Line", "GetMidTexturePosition");
	if (record == nullptr) return "no native";
	try
	{
		record->Entry(args.data(), int(args.size()), nullptr, 0);
	}
	catch (CVMAbortException& error)
	{
		return error.GetMessage();
	}
	return std::string();
}

TEST_F(Midtex3DTest, ScriptNativeReturnsTheExtentAndChecksTheSide)
{
	Build(0);
	const NativeFunctionRecord* record = actortest::FindNativeRecord("_Line", "GetMidTexturePosition");
	ASSERT_NE(record, nullptr);
	int found = -1;
	double top = 0, bottom = 0;
	VMReturn rets[3] = { VMReturn(&found), VMReturn(&top), VMReturn(&bottom) };
	std::vector<VMValue> args = { VMValue(static_cast<void*>(map.Line(0))), 1 };
	EXPECT_EQ(record->Entry(args.data(), 2, rets, 3), 3);
	EXPECT_EQ(found, 1);
	EXPECT_EQ(top, 200);
	EXPECT_EQ(bottom, 168);

	const std::string negative = AbortOfMidTexturePosition({ VMValue(static_cast<void*>(map.Line(0))), -1 });
	EXPECT_NE(negative.find("VM execution aborted: array access out of bounds. side is negative"), std::string::npos)
		<< negative;
	const std::string two = AbortOfMidTexturePosition({ VMValue(static_cast<void*>(map.Line(0))), 2 });
	EXPECT_NE(two.find("VM execution aborted: array access out of bounds. side is greater than one"), std::string::npos)
		<< two;
	EXPECT_NE(AbortOfMidTexturePosition({ VMValue(static_cast<void*>(nullptr)), 0 }).find("\"self\""), std::string::npos);
}

} // namespace
