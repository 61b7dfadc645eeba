// Dithered transparency of what hides actors in out-of-bounds views: which
// actors the traversal collects, and what a ray's hits mark.

#include "render/scene/view_fixture.h"

#include "render/scene/dither.h"
#include "render/scene/draw_info.h"
#include "simulation/movement/touching_lists.h"
#include "world/actor_flag_bits.h"

namespace
{

class DitherTest : public viewtest::ViewFixture
{
protected:
	void SetUp() override
	{
		ViewFixture::SetUp();
		ClearDitherTargets();
	}

	void TearDown() override
	{
		for (AActor* thing : linked)
		{
			P_DelSeclist<FRenderList>(thing->RenderSectorNodes);
			thing->RenderSectorNodes = nullptr;
		}
		ClearDitherTargets();
		ViewFixture::TearDown();
	}

	// A thing with the flags in the room's render-thing list.
	AActor* Thing(uint32_t flags, uint32_t flags3)
	{
		AActor* thing = Spawn();
		thing->flags = flags;
		thing->flags3 = flags3;
		sector_t* sector = builder.Sector(room);
		thing->RenderSectorNodes = P_AddSecnode<FRenderList>(sector, thing, thing->RenderSectorNodes);
		linked.push_back(thing);
		return thing;
	}

	std::vector<AActor*> linked;
};

TEST_F(DitherTest, MonstersThatLiveAndMissilesAreCollected)
{
	struct Case
	{
		const char* name;
		uint32_t flags, flags3;
		bool collected;
	};
	const Case cases[] = {
		{"monster", 0, MF3_ISMONSTER, true},
		{"monster corpse", MF_CORPSE, MF3_ISMONSTER, false},
		{"missile", MF_MISSILE, 0, true},
		{"missile with corpse and monster flags", MF_MISSILE | MF_CORPSE, MF3_ISMONSTER, true},
		{"scenery", 0, 0, false},
	};
	for (const Case& c : cases)
	{
		Thing(c.flags, c.flags3);
	}
	CollectDitherTargets(builder.Sector(room));
	// The room's list is newest first.
	std::vector<AActor*> expected;
	for (size_t i = linked.size(); i-- > 0;)
	{
		if (cases[i].collected) expected.push_back(linked[i]);
	}
	ASSERT_EQ(DitherTargetCount(), int(expected.size()));
	for (size_t i = 0; i < expected.size(); i++)
	{
		EXPECT_EQ(DitherTargets()[i], expected[i]) << i;
	}
	CollectDitherTargets(builder.Sector(room));
	EXPECT_EQ(DitherTargetCount(), int(expected.size())) << "a thing is held once";
}

TEST_F(DitherTest, FullListTakesNoMore)
{
	for (int i = 0; i < MaxDitherTargets + 3; i++) Thing(MF_MISSILE, 0);
	CollectDitherTargets(builder.Sector(room));
	EXPECT_EQ(DitherTargetCount(), MaxDitherTargets);
	AActor* extra = Thing(MF_MISSILE, 0);
	CollectDitherTargets(builder.Sector(room));
	EXPECT_EQ(DitherTargetCount(), MaxDitherTargets);
	for (AActor* held : DitherTargets()) EXPECT_NE(held, extra);
	ClearDitherTargets();
	EXPECT_EQ(DitherTargetCount(), 0);
	for (AActor* held : DitherTargets()) EXPECT_EQ(held, nullptr);
}

// A two-sided line from the room (floor 0, ceiling 128) to a sector with
// floor 32 and ceiling 96, hit from the room's side.
class DitherHitTest : public viewtest::ViewFixture
{
protected:
	void SetUp() override
	{
		ViewFixture::SetUp();
		other.floorplane.SetAtHeight(32, 0);
		other.ceilingplane.SetAtHeight(96, 1);
		otherSub.sector = &other;
		otherSub.mapsection = 0;
		other.subsectors.Push(&otherSub);
		frontSide.sector = builder.Sector(room);
		backSide.sector = &other;
		line.sidedef[0] = &frontSide;
		line.sidedef[1] = &backSide;
		builder.level.subsectors[0].mapsection = 0;
		view = FRenderViewpoint();
		drawInfo = HWDrawInfo::StartDrawInfo(&builder.level, nullptr, view, nullptr);
		drawInfo->currentMapSections[0] |= 1;
	}

	void TearDown() override
	{
		drawInfo->EndDrawInfo();
		ViewFixture::TearDown();
	}

	ETraceStatus HitWall(double z)
	{
		FTraceResults results;
		results.HitType = TRACE_HitWall;
		results.HitLine = &line;
		results.Side = 0;
		results.HitSector = builder.Sector(room);
		results.HitPos = TVector3<double>(0, 0, z);
		results.HitVector = TVector3<double>(1, 0, 0);
		return DitherTraceHit(results, drawInfo);
	}

	sector_t other;
	subsector_t otherSub;
	side_t frontSide, backSide;
	line_t line;
	FRenderViewpoint view;
	HWDrawInfo* drawInfo = nullptr;
};

TEST_F(DitherHitTest, WallHitMarksTheTierItStrikes)
{
	struct Case
	{
		const char* name;
		double z;
		bool oneSided;
		uint16_t flag;
	};
	const Case cases[] = {
		{"at the shared floor height", 32, false, WALLF_DITHERTRANS_BOTTOM},
		{"below it", 10, false, WALLF_DITHERTRANS_BOTTOM},
		{"between the openings' planes", 64, false, WALLF_DITHERTRANS_MID},
		{"at the lower ceiling", 96, false, WALLF_DITHERTRANS_TOP},
		{"one-sided, inside the sector", 64, true, WALLF_DITHERTRANS_MID},
		{"one-sided, above the ceiling", 200, true, 0},
	};
	for (const Case& c : cases)
	{
		frontSide.Flags = 0;
		frontSide.dithertranscount = 0;
		line.sidedef[1] = c.oneSided ? nullptr : &backSide;
		EXPECT_EQ(HitWall(c.z), TRACE_ContinueOutOfBounds) << c.name;
		EXPECT_EQ(frontSide.Flags, c.flag) << c.name;
		EXPECT_EQ(frontSide.dithertranscount, c.flag != 0 ? 1 : 0) << c.name;
		EXPECT_EQ(backSide.Flags, 0) << c.name;
	}
}

TEST_F(DitherHitTest, PlaneHitFromBelowOrInAHiddenSectionMarksNothing)
{
	sector_t* sector = builder.Sector(room);
	FTraceResults results;
	results.HitType = TRACE_HitFloor;
	results.HitSector = sector;
	results.HitPos = TVector3<double>(0, 0, 0);

	results.HitVector = TVector3<double>(0, 0, 1);
	DitherTraceHit(results, drawInfo);
	EXPECT_FALSE(sector->floorplane.dithertransflag) << "seen from below";

	results.HitVector = TVector3<double>(0.6, 0, -0.8);
	drawInfo->currentMapSections[0] = 0;
	DitherTraceHit(results, drawInfo);
	EXPECT_FALSE(sector->floorplane.dithertransflag) << "its map section is not shown";
	EXPECT_EQ(HitWall(64), TRACE_ContinueOutOfBounds);
	EXPECT_EQ(frontSide.Flags, 0);

	drawInfo->currentMapSections[0] |= 1;
	DitherTraceHit(results, drawInfo);
	EXPECT_TRUE(sector->floorplane.dithertransflag);
	sector->floorplane.dithertransflag = false;
}

}
