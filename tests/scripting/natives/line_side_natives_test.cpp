// The natives of lines, sides and vertices through their VM entries: a
// line's portal record and ids, the placement, flags and colours of a
// side's parts, and the part indexes that abort instead of reaching past
// the three parts.

#include "map_natives_support.h"

using mapnatives::P;

namespace
{

const std::string PartOutOfBounds = "VM execution aborted: array access out of bounds. part must be 0, 1 or 2";

class LineSideNativeTest : public mapnatives::TwoSectorTest
{
protected:
	side_t* Front() { return Line(4)->sidedef[0]; }
	side_t* Back() { return Line(4)->sidedef[1]; }
};

TEST_F(LineSideNativeTest, PartPlacementAccessors)
{
	side_t* side = Front();
	struct
	{
		const char* setter;
		const char* changer;
		const char* getter;
		double changed;
		double (*field)(const side_t::part&);
	} cases[] = {
		{ "SetTextureXOffset", "AddTextureXOffset", "GetTextureXOffset", 5.0, [](const side_t::part& p) { return p.xOffset; } },
		{ "SetTextureYOffset", "AddTextureYOffset", "GetTextureYOffset", 5.0, [](const side_t::part& p) { return p.yOffset; } },
		{ "SetTextureXScale", "MultiplyTextureXScale", "GetTextureXScale", 6.0, [](const side_t::part& p) { return p.xScale; } },
		{ "SetTextureYScale", "MultiplyTextureYScale", "GetTextureYScale", 6.0, [](const side_t::part& p) { return p.yScale; } },
	};
	for (const auto& c : cases)
	{
		for (int part = 0; part < 3; part++)
		{
			Do("_Side", c.setter, { P(side), part, 3.0 });
			EXPECT_EQ(c.field(side->textures[part]), 3) << c.setter << " " << part;
			Do("_Side", c.changer, { P(side), part, 2.0 });
			EXPECT_EQ(Float("_Side", c.getter, { P(side), part }), c.changed) << c.changer << " " << part;
		}
	}
	// A scale of 0 means unscaled; multiplying by 0 is taken as it comes.
	Do("_Side", "SetTextureXScale", { P(side), 1, 0.0 });
	EXPECT_EQ(side->textures[1].xScale, 1);
	Do("_Side", "MultiplyTextureXScale", { P(side), 1, 0.0 });
	EXPECT_EQ(side->textures[1].xScale, 0);
	Do("_Side", "SetTextureYScale", { P(side), 2, 0.0 });
	EXPECT_EQ(side->textures[2].yScale, 1);

	Do("_Side", "SetTexture", { P(side), 2, 77 });
	EXPECT_EQ(Int("_Side", "GetTexture", { P(side), 2 }), 77);
	side->textures[0].flags = 0xFFFF;
	Do("_Side", "ChangeTextureFlags", { P(side), 0, 0x0F, 0x10000 });
	EXPECT_EQ(Int("_Side", "GetTextureFlags", { P(side), 0 }), 0xFFF0);
}

TEST_F(LineSideNativeTest, PartIndexesPastTheBottomAbortChangingNothing)
{
	side_t* side = Front();
	const struct
	{
		const char* name;
		std::vector<VMValue> rest;
		const char* kinds;
	} cases[] = {
		{ "GetTexture", {}, "i" },
		{ "SetTexture", { 5 }, "" },
		{ "SetTextureXOffset", { 1.0 }, "" },
		{ "AddTextureXOffset", { 1.0 }, "" },
		{ "GetTextureXOffset", {}, "f" },
		{ "SetTextureYOffset", { 1.0 }, "" },
		{ "GetTextureYOffset", {}, "f" },
		{ "SetTextureXScale", { 2.0 }, "" },
		{ "MultiplyTextureYScale", { 2.0 }, "" },
		{ "GetTextureYScale", {}, "f" },
		{ "GetTextureFlags", {}, "i" },
		{ "ChangeTextureFlags", { 0, 1 }, "" },
	};
	for (const auto& c : cases)
	{
		for (int part : { 3, -1 })
		{
			std::vector<VMValue> args = { P(side), part };
			args.insert(args.end(), c.rest.begin(), c.rest.end());
			EXPECT_EQ(AbortOf("_Side", c.name, args, c.kinds), PartOutOfBounds) << c.name << " " << part;
		}
	}
	for (const side_t::part& part : side->textures)
	{
		EXPECT_EQ(part.xOffset, 0);
		EXPECT_EQ(part.xScale, 1);
		EXPECT_EQ(part.flags, 0);
	}
}

TEST_F(LineSideNativeTest, VerticesFollowTheSideOfTheLine)
{
	EXPECT_EQ(Pointer("_Side", "V1", { P(Front()) }), Line(4)->v1);
	EXPECT_EQ(Pointer("_Side", "V2", { P(Front()) }), Line(4)->v2);
	EXPECT_EQ(Pointer("_Side", "V1", { P(Back()) }), Line(4)->v2);
	EXPECT_EQ(Pointer("_Side", "V2", { P(Back()) }), Line(4)->v1);
}

TEST_F(LineSideNativeTest, SpecialAndAdditiveColorsOfParts)
{
	side_t* side = Front();
	// Which past 1 or a part past 2: nothing, not even the side's flag.
	Do("_Side", "SetSpecialColor", { P(side), 1, 2, int(0x00FF0000), 1 });
	Do("_Side", "SetSpecialColor", { P(side), 3, 0, int(0x00FF0000), 1 });
	EXPECT_EQ(side->Flags, 0);
	EXPECT_EQ(side->textures[1].SpecialColors[0], 0xFFFFFFFFu);

	Do("_Side", "SetSpecialColor", { P(side), 1, 1, int(0x00123456), 1 });
	EXPECT_EQ(side->textures[1].SpecialColors[1], 0xFF123456u);
	EXPECT_EQ(side->textures[1].flags, 0x08);
	EXPECT_EQ(side->Flags, 0x100);
	Do("_Side", "SetSpecialColor", { P(side), 1, 0, int(0x00654321), 0 });
	EXPECT_EQ(side->textures[1].SpecialColors[0], 0xFF654321u);
	EXPECT_EQ(side->textures[1].flags, 0);

	// Without its own colour a part takes the sector's upper wall colour.
	Sector(1)->AdditiveColors[2] = 0xFF0000FF;
	Do("_Side", "SetAdditiveColor", { P(side), 1, int(0x00112233) });
	EXPECT_EQ(side->textures[1].AdditiveColor, 0xFF112233u);
	EXPECT_EQ(uint32_t(Int("_Side", "GetAdditiveColor", { P(side), 1 })), 0xFF0000FFu);
	EXPECT_EQ(Int("_Side", "GetAdditiveColor", { P(side), 3 }), 0);
	side->Flags = 0;
	Do("_Side", "EnableAdditiveColor", { P(side), 1, 1 });
	EXPECT_EQ(side->Flags, 0x100);
	EXPECT_EQ(uint32_t(Int("_Side", "GetAdditiveColor", { P(side), 1 })), 0xFF112233u);
	Do("_Side", "EnableAdditiveColor", { P(side), 1, 0 });
	EXPECT_EQ(side->textures[1].flags & 0x10, 0);
	EXPECT_EQ(side->Flags, 0x100);
}

TEST_F(LineSideNativeTest, ColorizationMarksTheSideOnlyForAnAddedColor)
{
	side_t* side = Back();
	TextureManipulation plain, added;
	plain.ModulateColor = 0x80FFFFFF;
	added.AddColor = 0x11000000;
	TexMan.InsertTextureManipulation(FName("SidePlainTint"), plain);
	TexMan.InsertTextureManipulation(FName("SideAddedTint"), added);

	Do("_Side", "SetColorization", { P(side), 0, int(FName("SidePlainTint").GetIndex()) });
	EXPECT_EQ(side->textures[0].TextureFx.ModulateColor.d, 0x80FFFFFFu);
	EXPECT_EQ(side->Flags, 0);
	Do("_Side", "SetColorization", { P(side), 2, int(FName("SideAddedTint").GetIndex()) });
	EXPECT_EQ(side->Flags, 0x100);
	Do("_Side", "SetColorization", { P(side), 0, int(FName("NoSuchTint").GetIndex()) });
	EXPECT_EQ(side->textures[0].TextureFx.ModulateColor.d, 0u);
	EXPECT_EQ(side->Flags, 0x100);
}

TEST_F(LineSideNativeTest, LinePortalsAndIds)
{
	line_t* line = Line(4);
	const auto portalOf = [&](line_t* l) {
		std::vector<mapnatives::Result> out;
		Run("_Line", "getPortalDisplacement", { P(l) }, out, "2");
		return std::make_pair(out[0].v[0], out[0].v[1]);
	};
	// No portal at all.
	EXPECT_EQ(Int("_Line", "isLinePortal", { P(line) }), 0);
	EXPECT_EQ(Int("_Line", "isVisualPortal", { P(line) }), 0);
	EXPECT_EQ(Pointer("_Line", "getPortalDestination", { P(line) }), nullptr);
	EXPECT_EQ(portalOf(line), std::make_pair(0.0, 0.0));

	FLinePortal portal;
	portal.mOrigin = line;
	portal.mDestination = Line(0);
	portal.mDisplacement = { 32, -16 };
	portal.mFlags = 0x03;
	portal.mType = 3;
	portal.mAlign = 2;
	portal.mAngleDiff = 90;
	map.level.linePortals.Push(portal);
	map.level.linePortals.Push(portal);
	line->portalindex = 1;
	EXPECT_EQ(Int("_Line", "isLinePortal", { P(line) }), 1);
	EXPECT_EQ(Int("_Line", "isVisualPortal", { P(line) }), 1);
	EXPECT_EQ(Pointer("_Line", "getPortalDestination", { P(line) }), Line(0));
	EXPECT_EQ(Int("_Line", "getPortalFlags", { P(line) }), 3);
	EXPECT_EQ(Int("_Line", "getPortalType", { P(line) }), 3);
	EXPECT_EQ(Int("_Line", "getPortalAlignment", { P(line) }), 2);
	EXPECT_EQ(Float("_Line", "getPortalAngleDiff", { P(line) }), 90);
	EXPECT_EQ(portalOf(line), std::make_pair(32.0, -16.0));

	// An index past the level's two portals reads as no portal.
	line->portalindex = 7;
	EXPECT_EQ(Int("_Line", "isLinePortal", { P(line) }), 0);
	EXPECT_EQ(Int("_Line", "isVisualPortal", { P(line) }), 0);
	EXPECT_EQ(Int("_Line", "getPortalFlags", { P(line) }), 0);
	EXPECT_EQ(portalOf(line), std::make_pair(0.0, 0.0));

	map.level.tagManager.AddLineID(4, 21);
	EXPECT_EQ(Int("_Line", "CountIDs", { P(line) }), 1);
	EXPECT_EQ(Int("_Line", "GetID", { P(line), 0 }), 21);
	EXPECT_EQ(Int("_Line", "CountIDs", { P(Line(0)) }), 0);
}

TEST_F(LineSideNativeTest, NullSelfAborts)
{
	const char* null = "VM execution aborted: tried to read from address zero. In function parameter \"self\"";
	EXPECT_EQ(AbortOf("_Line", "isLinePortal", { P(nullptr) }, "i"), null);
	EXPECT_EQ(AbortOf("_Line", "GetID", { P(nullptr), 0 }, "i"), null);
	EXPECT_EQ(AbortOf("_Side", "GetTexture", { P(nullptr), 0 }, "i"), null);
	EXPECT_EQ(AbortOf("_Side", "V1", { P(nullptr) }, "a"), null);
}

}
