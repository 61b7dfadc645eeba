// The natives of sectors, sector planes and 3D floors through their VM
// entries on a two-sector level: plane placement, light clamping, colours
// and the sides they mark, portal predicates, plane equations, and the
// plane indexes that abort instead of reaching past the two planes.

#include "map_natives_support.h"

#include <cmath>

using mapnatives::P;

namespace
{

const std::string PlaneOutOfBounds = "VM execution aborted: array access out of bounds. pos must be either 0 or 1";

class SectorNativeTest : public mapnatives::TwoSectorTest
{
protected:
	int MarkedSides()
	{
		int marked = 0;
		for (side_t& side : map.level.sides) marked += (side.Flags & 0x100) != 0;
		return marked;
	}
};

TEST_F(SectorNativeTest, LightLevelIsClampedToSixteenBits)
{
	sector_t* sector = Sector(0);
	Do("_Sector", "SetLightLevel", { P(sector), 40000 });
	EXPECT_EQ(sector->lightlevel, 32767);
	Do("_Sector", "SetLightLevel", { P(sector), 100 });
	Do("_Sector", "ChangeLightLevel", { P(sector), -70000 });
	EXPECT_EQ(Int("_Sector", "GetLightLevel", { P(sector) }), -32768);
	Do("_Sector", "ChangeLightLevel", { P(sector), 0x7FFFFFFF });
	EXPECT_EQ(sector->lightlevel, 32767);
}

TEST_F(SectorNativeTest, PlaneRecordAccessorsReadAndChangeTheirPlane)
{
	sector_t* sector = Sector(1);
	struct
	{
		const char* setter;
		const char* adder;
		const char* getter;
		double (*field)(const sector_t::splane&);
	} cases[] = {
		{ "SetXOffset", "AddXOffset", "GetXOffset", [](const sector_t::splane& p) { return p.xform.xOffs; } },
		{ "SetYOffset", "AddYOffset", nullptr, [](const sector_t::splane& p) { return p.xform.yOffs; } },
		{ "SetXScale", nullptr, "GetXScale", [](const sector_t::splane& p) { return p.xform.xScale; } },
		{ "SetYScale", nullptr, "GetYScale", [](const sector_t::splane& p) { return p.xform.yScale; } },
		{ "SetAngle", nullptr, nullptr, [](const sector_t::splane& p) { return p.xform.Angle; } },
		{ "SetAlpha", nullptr, "GetAlpha", [](const sector_t::splane& p) { return p.alpha; } },
		{ "SetGlowHeight", nullptr, "GetGlowHeight", [](const sector_t::splane& p) { return double(p.GlowHeight); } },
		{ "SetPlaneTexZ", nullptr, "GetPlaneTexZ", [](const sector_t::splane& p) { return p.TexZ; } },
	};
	for (const auto& c : cases)
	{
		for (int plane = 0; plane < 2; plane++)
		{
			Do("_Sector", c.setter, { P(sector), plane, 6.5 });
			EXPECT_EQ(c.field(sector->planes[plane]), 6.5) << c.setter << " " << plane;
			if (c.adder != nullptr)
			{
				Do("_Sector", c.adder, { P(sector), plane, 1.25 });
				EXPECT_EQ(c.field(sector->planes[plane]), 7.75) << c.adder;
			}
			if (c.getter != nullptr)
			{
				EXPECT_EQ(Float("_Sector", c.getter, { P(sector), plane }), c.field(sector->planes[plane])) << c.getter;
			}
		}
	}

	sector->planes[0].xform.yOffs = 8;
	Do("_Sector", "SetBase", { P(sector), 0, 2.0, 30.0 });
	EXPECT_EQ(Float("_Sector", "GetYOffset", { P(sector), 0, 1 }), 10);
	EXPECT_EQ(Float("_Sector", "GetYOffset", { P(sector), 0, 0 }), 8);
	sector->planes[0].xform.Angle = 15;
	EXPECT_EQ(Float("_Sector", "GetAngle", { P(sector), 0, 1 }), 45);
	EXPECT_EQ(Float("_Sector", "GetAngle", { P(sector), 0, 0 }), 15);

	sector->planes[1].Flags = 0x1FF;
	EXPECT_EQ(Int("_Sector", "GetVisFlags", { P(sector), 1 }), 0xCD);
	Do("_Sector", "ChangeFlags", { P(sector), 1, 0x0F, 0x400 });
	EXPECT_EQ(Int("_Sector", "GetFlags", { P(sector), 1 }), 0x5F0);

	Do("_Sector", "SetPlaneLight", { P(sector), 1, -20 });
	EXPECT_EQ(Int("_Sector", "GetPlaneLight", { P(sector), 1 }), -20);
	Do("_Sector", "SetGlowColor", { P(sector), 0, int(0xFF112233) });
	EXPECT_EQ(uint32_t(Int("_Sector", "GetGlowColor", { P(sector), 0 })), 0xFF112233u);
	const FTextureID floorTexture = sector->planes[0].Texture;
	Do("_Sector", "SetTexture", { P(sector), 1, 42, 1 });
	EXPECT_EQ(Int("_Sector", "GetTexture", { P(sector), 1 }), 42);
	EXPECT_EQ(sector->planes[0].Texture, floorTexture);
}

TEST_F(SectorNativeTest, PlaneIndexesOtherThanFloorAndCeilingAbortChangingNothing)
{
	sector_t* sector = Sector(0);
	sector->planes[0].xform.xOffs = 3;
	const struct
	{
		const char* name;
		std::vector<VMValue> rest;
		const char* kinds;
	} cases[] = {
		{ "SetPlaneReflectivity", { 1.0 }, "" },
		{ "GetPlaneReflectivity", {}, "f" },
		{ "SetXOffset", { 1.0 }, "" },
		{ "GetXOffset", {}, "f" },
		{ "GetYOffset", { 1 }, "f" },
		{ "ChangeFlags", { 0, 1 }, "" },
		{ "SetTexture", { 5, 1 }, "" },
		{ "SetPlaneTexZ", { 9.0 }, "" },
		{ "PortalBlocksSight", {}, "i" },
		{ "PortalIsLinked", {}, "i" },
		{ "GetPortalType", {}, "i" },
		{ "ClearPortal", {}, "" },
		{ "GetPortalDisplacement", {}, "2" },
	};
	for (const auto& c : cases)
	{
		for (int plane : { 2, -1 })
		{
			std::vector<VMValue> args = { P(sector), plane };
			args.insert(args.end(), c.rest.begin(), c.rest.end());
			EXPECT_EQ(AbortOf("_Sector", c.name, args, c.kinds), PlaneOutOfBounds) << c.name << " " << plane;
		}
	}
	EXPECT_EQ(sector->reflect[0], 0);
	EXPECT_EQ(sector->reflect[1], 0);
	EXPECT_EQ(sector->planes[0].xform.xOffs, 3);
	EXPECT_EQ(sector->planes[1].xform.xOffs, 0);

	Do("_Sector", "SetPlaneReflectivity", { P(sector), 1, 0.5 });
	EXPECT_EQ(Float("_Sector", "GetPlaneReflectivity", { P(sector), 1 }), 0.5);
}

TEST_F(SectorNativeTest, SpecialAndAdditiveColorsMarkTheSidesFacingTheSector)
{
	sector_t* sector = Sector(1);
	// White stores the colour and marks nothing; slots past 4 do nothing.
	Do("_Sector", "SetSpecialColor", { P(sector), 3, int(0x00FFFFFF) });
	EXPECT_EQ(sector->SpecialColors[3], 0xFFFFFFFFu);
	Do("_Sector", "SetSpecialColor", { P(sector), 5, int(0xFF0000) });
	Do("_Sector", "SetSpecialColor", { P(sector), -1, int(0xFF0000) });
	Do("_Sector", "SetAdditiveColor", { P(sector), 3, int(0x00FF0000) });
	EXPECT_EQ(sector->AdditiveColors[3], 0xFFFF0000u);
	EXPECT_EQ(MarkedSides(), 0);

	// Red in the lower wall slot marks the side facing sector 1: the front
	// side of the dividing line, and nothing of sector 0.
	Do("_Sector", "SetSpecialColor", { P(sector), 3, int(0x00FF0000) });
	EXPECT_EQ(sector->SpecialColors[3], 0xFFFF0000u);
	EXPECT_EQ(MarkedSides(), 1);
	EXPECT_TRUE(map.level.lines[4].sidedef[0]->Flags & 0x100);

	// The upper wall's additive colour marks too: all of sector 0's sides.
	Do("_Sector", "SetAdditiveColor", { P(Sector(0)), 2, int(0x80102030) });
	EXPECT_EQ(Sector(0)->AdditiveColors[2], 0xFF102030u);
	EXPECT_EQ(MarkedSides(), 6);
}

TEST_F(SectorNativeTest, ColorizationCopiesANamedRecordOrClearsThePlanes)
{
	sector_t* sector = Sector(0);
	TextureManipulation effect;
	effect.AddColor = 0x12345678;
	effect.DesaturationFactor = 0.5f;
	TexMan.InsertTextureManipulation(FName("SectorNativeTint"), effect);
	Do("_Sector", "SetColorization", { P(sector), 0, int(FName("SectorNativeTint").GetIndex()) });
	EXPECT_EQ(sector->planes[0].TextureFx.AddColor.d, 0x12345678u);
	EXPECT_EQ(sector->planes[0].TextureFx.DesaturationFactor, 0.5f);

	sector->planes[1].TextureFx = effect;
	Do("_Sector", "SetColorization", { P(sector), 1, int(FName("NoSuchTint").GetIndex()) });
	EXPECT_EQ(sector->planes[1].TextureFx.AddColor.d, 0u);
	EXPECT_EQ(sector->planes[1].TextureFx.DesaturationFactor, 0);
	// A plane past the ceiling changes nothing.
	Do("_Sector", "SetColorization", { P(sector), 2, int(FName("NoSuchTint").GetIndex()) });
	EXPECT_EQ(sector->planes[0].TextureFx.AddColor.d, 0x12345678u);
}

TEST_F(SectorNativeTest, PortalPredicatesReadTheLinkedPortalAndThePlaneFlags)
{
	// Index 0 is the level's default portal; ClearPortal goes back to it.
	map.level.sectorPortals.Push(FSectorPortal());
	map.LinkedPortal(0, 1, 128, 64, 0);
	ASSERT_EQ(Sector(0)->Portals[1], 1);
	sector_t* sector = Sector(0);
	FSectorPortal& portal = map.level.sectorPortals.Last();
	portal.mType = SectorPortalType::Linked;
	portal.mDestination = Sector(1);
	Sector(1)->PortalGroup = 3;

	struct
	{
		int flags;
		int view, sight, movement, sound;
	} cases[] = {
		{ 0x100, 0, 0, 0, 0 },
		{ 0x108, 1, 1, 0, 0 },
		{ 0x120, 0, 0, 0, 1 },
		{ 0x000, 0, 1, 1, 1 },
	};
	for (const auto& c : cases)
	{
		sector->planes[1].Flags = c.flags;
		EXPECT_EQ(Int("_Sector", "PortalBlocksView", { P(sector), 1 }), c.view) << c.flags;
		EXPECT_EQ(Int("_Sector", "PortalBlocksSight", { P(sector), 1 }), c.sight) << c.flags;
		EXPECT_EQ(Int("_Sector", "PortalBlocksMovement", { P(sector), 1 }), c.movement) << c.flags;
		EXPECT_EQ(Int("_Sector", "PortalBlocksSound", { P(sector), 1 }), c.sound) << c.flags;
	}
	EXPECT_EQ(Int("_Sector", "PortalIsLinked", { P(sector), 1 }), 1);
	EXPECT_EQ(Int("_Sector", "GetPortalType", { P(sector), 1 }), SectorPortalType::Linked);
	EXPECT_EQ(Float("_Sector", "GetPortalPlaneZ", { P(sector), 1 }), 128);
	EXPECT_EQ(Int("_Sector", "GetOppositePortalGroup", { P(sector), 1 }), 3);

	Do("_Sector", "ClearPortal", { P(sector), 1 });
	EXPECT_EQ(sector->Portals[1], 0);
}

TEST_F(SectorNativeTest, SectorWideQueries)
{
	sector_t* sector = Sector(1);
	sector->centerspot = { 384, 256 };
	EXPECT_EQ(Float("_Sector", "CenterFloor", { P(sector) }), 16);
	EXPECT_EQ(Float("_Sector", "CenterCeiling", { P(sector) }), 112);

	sector->heightsec = Sector(0);
	EXPECT_EQ(Pointer("_Sector", "GetHeightSec", { P(sector) }), Sector(0));
	sector->MoreFlags |= SECMF_IGNOREHEIGHTSEC;
	EXPECT_EQ(Pointer("_Sector", "GetHeightSec", { P(sector) }), nullptr);

	auto* slab = new F3DFloor();
	FTextureID top(7), bottom(9);
	slab->top.texture = &top;
	slab->bottom.texture = &bottom;
	sector->e->extraFloors.Push(slab);
	sector->e->attachedSectors.Push(Sector(0));
	EXPECT_EQ(Int("_Sector", "Get3DFloorCount", { P(sector) }), 1);
	EXPECT_EQ(Pointer("_Sector", "Get3DFloor", { P(sector), 0 }), slab);
	EXPECT_EQ(Pointer("_Sector", "Get3DFloor", { P(sector), -1 }), nullptr);
	EXPECT_EQ(Pointer("_Sector", "Get3DFloor", { P(sector), 1 }), nullptr);
	EXPECT_EQ(Int("_Sector", "GetAttachedCount", { P(sector) }), 1);
	EXPECT_EQ(Pointer("_Sector", "GetAttached", { P(sector), 0 }), Sector(0));
	EXPECT_EQ(Pointer("_Sector", "GetAttached", { P(sector), -1 }), nullptr);
	EXPECT_EQ(Int("_F3DFloor", "GetTexture", { P(slab), 0 }), 7);
	EXPECT_EQ(Int("_F3DFloor", "GetTexture", { P(slab), 1 }), 9);
	EXPECT_EQ(Int("_F3DFloor", "GetTexture", { P(slab), -3 }), 9);

	map.level.tagManager.AddSectorTag(1, 12);
	map.level.tagManager.AddSectorTag(1, 40);
	EXPECT_EQ(Int("_Sector", "CountTags", { P(sector) }), 2);
	EXPECT_EQ(Int("_Sector", "GetTag", { P(sector), 1 }) + Int("_Sector", "GetTag", { P(sector), 0 }), 52);
}

TEST_F(SectorNativeTest, PlaneEquations)
{
	secplane_t* floor = &Sector(0)->floorplane;
	EXPECT_EQ(Int("_Secplane", "PointOnSide", { P(floor), 10.0, 10.0, 1 / 100000. }), 0);
	EXPECT_EQ(Int("_Secplane", "PointOnSide", { P(floor), 10.0, 10.0, 1.0 }), 1);
	EXPECT_EQ(Int("_Secplane", "PointOnSide", { P(floor), 10.0, 10.0, -1.0 }), -1);
	EXPECT_EQ(Int("_Secplane", "isSlope", { P(floor) }), 0);
	EXPECT_EQ(Float("_Secplane", "ZatPoint", { P(floor), 5.0, 5.0 }), 0);
	EXPECT_EQ(Float("_Secplane", "PointToDist", { P(floor), 5.0, 5.0, 3.0 }), -3);

	secplane_t* ceiling = &Sector(1)->ceilingplane;
	EXPECT_EQ(Float("_Secplane", "ZatPointDist", { P(ceiling), 0.0, 0.0, 50.0 }), 50);
	EXPECT_EQ(Float("_Secplane", "HeightDiff", { P(ceiling), 100.0, 1e37 }), 12);
	EXPECT_EQ(Float("_Secplane", "HeightDiff", { P(ceiling), 100.0, 90.0 }), -10);
	EXPECT_EQ(Float("_Secplane", "GetChangedHeight", { P(ceiling), 8.0 }), 120);
	EXPECT_EQ(ceiling->D, 112);
	Do("_Secplane", "ChangeHeight", { P(ceiling), 8.0 });
	EXPECT_EQ(ceiling->ZatPoint(0, 0), 120);

	secplane_t copy = *floor;
	copy.negiC = 5;
	EXPECT_EQ(Int("_Secplane", "isEqual", { P(floor), P(&copy) }), 1);
	copy.D = 1;
	EXPECT_EQ(Int("_Secplane", "isEqual", { P(floor), P(&copy) }), 0);
	copy.normal.X = 0.5;
	EXPECT_EQ(Int("_Secplane", "isSlope", { P(&copy) }), 1);
}

TEST_F(SectorNativeTest, NullSelfAborts)
{
	for (const char* name : { "SetLightLevel", "GetXOffset", "SetSpecialColor", "Get3DFloor", "CountTags" })
	{
		EXPECT_EQ(AbortOf("_Sector", name, { P(nullptr), 0, 0 }, "i"),
			"VM execution aborted: tried to read from address zero. In function parameter \"self\"")
			<< name;
	}
	EXPECT_NE(AbortOf("_Secplane", "ZatPoint", { P(nullptr), 0.0, 0.0 }, "f"), "");
	EXPECT_NE(AbortOf("_F3DFloor", "GetTexture", { P(nullptr), 0 }, "i"), "");
}

}
