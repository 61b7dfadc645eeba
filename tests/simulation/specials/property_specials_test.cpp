// The property specials: sector flags, damage, gravity, glow, translucency,
// plane panning and scale, wall offsets and scales, line flags and
// translucency, the fog parameters, with the edges of their arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "simulation/specials/actions/specials.h"
#include "textures/textures.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "support/print_capture.h"

using namespace testsupport;

namespace
{

class PropertySpecialTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[1].tag = 1;
		level = kit->Build();
		ASSERT_NE(level, nullptr);
		for (line_t& line : level->lines)
		{
			if (line.backsector != nullptr) level->tagManager.AddLineID(line.Index(), 5);
		}
	}

	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0)
	{
		return P_ExecuteSpecial(level, special, nullptr, nullptr, false, a0, a1, a2, a3, a4);
	}

	sector_t& Room() { return level->sectors[1]; }

	line_t& Joining()
	{
		for (line_t& line : level->lines)
		{
			if (line.backsector != nullptr) return line;
		}
		return level->lines[0];
	}

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
};

}

TEST_F(PropertySpecialTest, SectorProperties)
{
	// Damage: the amount kept in 16 bits, the defaults from the full one.
	EXPECT_EQ(Run(214, 1, 70000), 1);
	EXPECT_EQ(Room().damageamount, 4464);
	EXPECT_EQ(Room().damageinterval, 1);
	EXPECT_EQ(Room().leakydamage, 256);
	EXPECT_EQ(Run(214, 1, 30), 1);
	EXPECT_EQ(Room().damageinterval, 32);
	EXPECT_EQ(Room().leakydamage, 5);
	EXPECT_EQ(Run(214, 1, 10, 0, 7, 9), 1);
	EXPECT_EQ(Room().damageinterval, 7);
	EXPECT_EQ(Room().leakydamage, 9);

	// Flags: the two top bits never change.
	Room().Flags = 0x80000000;
	EXPECT_EQ(Run(54, 1, int(0xFFFFFFFF), 0), 1);
	EXPECT_EQ(Room().Flags, 0xBFFFFFFFu);
	EXPECT_EQ(Run(54, 1, 0, int(0xFFFFFFFF)), 1);
	EXPECT_EQ(Room().Flags, 0x80000000u);
	EXPECT_EQ(Run(54, 0, 1), 0) << "tag 0 is refused";
	EXPECT_EQ(Run(54, 9, 1), 0) << "no sector has the tag";

	EXPECT_EQ(Run(216, 1, 1, 150), 1);
	EXPECT_DOUBLE_EQ(Room().gravity, 1 + 99 * 0.01);

	EXPECT_EQ(Run(277, 1, -5, 255, 0, 0), 1);
	EXPECT_EQ(Room().planes[sector_t::floor].GlowColor, 0xFFFFFFFFu);
	EXPECT_EQ(Run(278, 1, 64, 0x112, 0x34, 0x56), 1);
	EXPECT_EQ(Room().planes[sector_t::ceiling].GlowColor, 0x123456u) << "8 bits of each";
	EXPECT_EQ(Room().planes[sector_t::ceiling].GlowHeight, 64);

	Room().planes[sector_t::ceiling].Flags = 1 | 4;
	EXPECT_EQ(Run(98, 1, 1, 300, 0), 1);
	EXPECT_EQ(Room().planes[sector_t::ceiling].alpha, 1);
	EXPECT_EQ(Room().planes[sector_t::ceiling].Flags, 4) << "only the additive flag stays";
	EXPECT_EQ(Run(98, 1, 0, 51, 1), 1);
	EXPECT_EQ(Room().planes[sector_t::floor].Flags, 4);
	EXPECT_DOUBLE_EQ(Room().planes[sector_t::floor].alpha, 0.2);
	EXPECT_EQ(Run(98, 1, 2, 51, 1), 0) << "no third plane";

	EXPECT_EQ(Run(187, 1, 3, 50, -2, 25), 1);
	EXPECT_DOUBLE_EQ(Room().planes[sector_t::floor].xform.xOffs, 3.5);
	EXPECT_DOUBLE_EQ(Room().planes[sector_t::floor].xform.yOffs, -1.75);
	EXPECT_EQ(Run(189, 1, 2, 0, 0, 0), 1);
	EXPECT_DOUBLE_EQ(Room().planes[sector_t::floor].xform.xScale, 0.5);
	EXPECT_DOUBLE_EQ(Room().planes[sector_t::floor].xform.yScale, 1) << "0 leaves the scale alone";
	EXPECT_EQ(Run(170, 1, 0, 4 * 65536), 1);
	EXPECT_DOUBLE_EQ(Room().planes[sector_t::ceiling].xform.yScale, 0.25);
	EXPECT_EQ(Run(185, 1, 45, 90), 1);
	EXPECT_EQ(Room().planes[sector_t::ceiling].xform.Angle, 90);
	EXPECT_EQ(Run(140, 1, 7), 1);
	EXPECT_EQ(Room().seqType, 7);
}

TEST_F(PropertySpecialTest, LineProperties)
{
	side_t* side = Joining().sidedef[0];
	side->textures[side_t::mid].xOffset = 3;
	side->textures[side_t::mid].yOffset = 4;
	// x is left alone, y added to, on the middle part only.
	EXPECT_EQ(Run(53, 5, 0x7FFF0000, 2 * 65536, 0, 2 | 8), 1);
	EXPECT_EQ(side->textures[side_t::mid].xOffset, 3);
	EXPECT_EQ(side->textures[side_t::mid].yOffset, 6);
	EXPECT_EQ(side->textures[side_t::top].yOffset, 0);
	EXPECT_EQ(Run(53, 5, 65536, 0, 2, 7), 0) << "no third side";
	EXPECT_EQ(Run(53, 0, 65536, 0, 0, 7), 0) << "id 0 is refused";
	EXPECT_EQ(Run(56, 5, 0, 2 * 65536, 0, 1), 1);
	EXPECT_EQ(side->textures[side_t::top].xScale, 1) << "a scale of 0 is 1";
	EXPECT_EQ(side->textures[side_t::top].yScale, 2);
	EXPECT_EQ(Run(56, 5, 3 * 65536, 3 * 65536, 0, 1 | 8), 1);
	EXPECT_EQ(side->textures[side_t::top].yScale, 6);

	{
		PrintCapture capture;
		EXPECT_EQ(Run(208, 5, 51, 2), 1);
		EXPECT_EQ(capture.Take(),
			"Unknown translucency type used with TranslucentLine\n"
			"Unknown translucency type used with TranslucentLine\n")
			<< "once for each of the two lines";
	}
	EXPECT_DOUBLE_EQ(Joining().alpha, 0.2);
	EXPECT_EQ(Run(208, 5, 255, 1), 1);
	EXPECT_NE(Joining().flags & 0x400, 0u);

	Joining().flags = 0x1;
	// Bits 1 (block monsters) and 11 (land monsters) set, bit 0 cleared.
	EXPECT_EQ(Run(55, 5, 0x2 | 0x800, 0x1), 1);
	EXPECT_EQ(Joining().flags, 0x2u);
	EXPECT_EQ(Joining().flags2 & 0x1, 0x1u);
	EXPECT_EQ(Run(281, 5, 0x4, 0), 1);
	EXPECT_NE(Joining().flags & 0x100, 0u) << "mapped";
	EXPECT_EQ(Run(282, 5, 14), 0) << "no style 14";
	EXPECT_EQ(Run(282, 5, 13), 1);
	EXPECT_EQ(Joining().automapstyle, 13);

	// Line_SetPortalTarget: id 0 names the activating line, and a script's
	// or a peer's special has none.
	EXPECT_EQ(Run(107, 0, 5), 0);

	EXPECT_EQ(Run(157, 0, -9), 1);
	EXPECT_EQ(level->fogdensity, -5);
	EXPECT_EQ(Run(157, 3, 1), 0);
}

TEST_F(PropertySpecialTest, FlatsAlignToLinesAndTexturesAreReplaced)
{
	line_t& line = Joining();
	// The joining line runs along x = 128 from y 0 to 128 (or back): its
	// angle is a quarter or three quarters of a turn.
	EXPECT_EQ(Run(184, 5, 0), 1);
	sector_t* front = line.frontsector;
	const double angle = std::atan2(line.delta.Y, line.delta.X) * (180 / M_PI);
	EXPECT_NEAR(front->planes[sector_t::floor].xform.baseAngle, -angle, 1e-9);
	EXPECT_NEAR(std::fabs(front->planes[sector_t::floor].xform.baseyOffs), 128, 1e-6);

	// A one-sided line's back side has no sector: nothing changes.
	line_t* outer = nullptr;
	for (line_t& l : level->lines)
	{
		if (l.backsector == nullptr) outer = &l;
	}
	ASSERT_NE(outer, nullptr);
	EXPECT_FALSE(level->AlignFlat(outer->Index(), 1, sector_t::ceiling));

	// Texture names, in a table of four.
	TexMan.Init();
	const auto add = [](const char* name, ETextureType use) {
		return TexMan.AddGameTexture(std::make_unique<FGameTexture>(name, use));
	};
	const FTextureID oldWall = add("OLDWALL", ETextureType::Wall), newWall = add("NEWWALL", ETextureType::Wall);
	const FTextureID oldFlat = add("OLDFLAT", ETextureType::Flat), newFlat = add("NEWFLAT", ETextureType::Flat);
	const struct
	{
		int flags;
		bool walls, floors, ceilings;
	} cases[] = {
		{ 0, true, true, true },
		{ 7, false, true, true },
		{ 24, true, false, false },
		{ 31, false, false, false },
		{ 8 | 2, true, false, true },
	};
	side_t& side = level->sides[0];
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.flags);
		for (int part = 0; part < 3; part++) side.SetTexture(part, oldWall);
		Room().SetTexture(sector_t::floor, oldFlat);
		Room().SetTexture(sector_t::ceiling, oldFlat);
		level->ReplaceTextures("OLDWALL", "NEWWALL", c.flags);
		level->ReplaceTextures("OLDFLAT", "NEWFLAT", c.flags);
		EXPECT_EQ(side.GetTexture(side_t::top), c.walls ? newWall : oldWall);
		EXPECT_EQ(side.GetTexture(side_t::mid), c.walls && !(c.flags & 2) ? newWall : oldWall);
		EXPECT_EQ(Room().GetTexture(sector_t::floor), c.floors ? newFlat : oldFlat);
		EXPECT_EQ(Room().GetTexture(sector_t::ceiling), c.ceilings ? newFlat : oldFlat);
	}
	// An unknown name changes nothing, not even the parts without a texture.
	side.SetTexture(side_t::top, FTextureID());
	level->ReplaceTextures("NOSUCH", "NEWWALL", 0);
	EXPECT_EQ(side.GetTexture(side_t::top), FTextureID());
}
