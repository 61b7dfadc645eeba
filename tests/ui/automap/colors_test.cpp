// The automap's colour sets: the MAPINFO "automap" blocks, the presets, the
// choice of the set in force and what locked lines are drawn in.

#include <string>

#include "../../level/mapinfo_support.h"
#include "level/gamedefs/key_locks.h"
#include "level/mapinfo/automap_colors.h"
#include "support/level_builder.h"
#include "ui/automap/automap.h"

namespace
{

constexpr AMColor Opaque(uint32_t rgb)
{
	return 0xff000000u | rgb;
}

class AutomapColors : public mapinfotest::MapInfoTest
{
protected:
	void SetUp() override
	{
		MapInfoTest::SetUp();
		ModColors = ModOverlayColors = AutomapColorSet();
		for (const char* name : { "am_colorset", "am_customcolors", "am_backcolor" })
			FindCVar(name, nullptr)->ResetToDefault();
	}

	void TearDown() override
	{
		ModColors = ModOverlayColors = AutomapColorSet();
		for (const char* name : { "am_colorset", "am_customcolors", "am_backcolor" })
			FindCVar(name, nullptr)->ResetToDefault();
		LockTable.Clear();
		MapInfoTest::TearDown();
	}
};

} // namespace

TEST_F(AutomapColors, BlocksFillTheCustomSets)
{
	// Colour names come from the game data's colour-name list.
	Mount(mapinfotest::Lumps { { "MAPINFO",
								   "automap { base = \"Raven\" }\n"
								   "automap_overlay { Background = \"10 20 30\" WallColor = \"red\" }\n" },
		{ "X11R6RGB", "! colour names\n255   0   0\t\tred\n" } });
	EXPECT_EQ(Parse("MAPINFO"), "");
	const AutomapColorSet raven = AM_PresetColors(AMP_Raven);
	EXPECT_TRUE(ModColors.defined);
	EXPECT_TRUE(ModColors.displayLocks);
	for (int i = 0; i < AM_NUM_COLORS; i++) EXPECT_EQ(ModColors[i], raven[i]) << AutomapColorNames[i];
	EXPECT_EQ(ModColors[AMC_Background], Opaque(0x6c5440));
	EXPECT_EQ(ModColors[AMC_IntraTeleportColor], 0u) << "the presets leave teleports uncoloured";

	// A block names its colours; the rest are opaque white, the almost-
	// background colour included.
	EXPECT_TRUE(ModOverlayColors.defined);
	EXPECT_FALSE(ModOverlayColors.displayLocks);
	EXPECT_EQ(ModOverlayColors[AMC_Background], Opaque(0x102030));
	EXPECT_EQ(ModOverlayColors[AMC_WallColor], Opaque(0xff0000));
	EXPECT_EQ(ModOverlayColors[AMC_YourColor], 0xffffffffu);
	EXPECT_EQ(ModOverlayColors[AMC_AlmostBackgroundColor], 0xffffffffu);

	// A later block of a kind without base or showlocks keeps the lock setting.
	EXPECT_EQ(ParseText("automap { wallcolor = \"#123456\" }\n"), "");
	EXPECT_TRUE(ModColors.displayLocks);
	EXPECT_EQ(ModColors[AMC_WallColor], Opaque(0x123456));
	EXPECT_EQ(ModColors[AMC_Background], Opaque(0));

	AM_ClearColorsets();
	EXPECT_FALSE(ModColors.defined);
	EXPECT_FALSE(ModOverlayColors.defined);
	EXPECT_EQ(ModColors[AMC_WallColor], Opaque(0x123456)) << "the colours stay";
}

TEST_F(AutomapColors, BadBlocksGiveTheirErrors)
{
	struct Case
	{
		const char* text;
		const char* error;
	};
	const Case cases[] = {
		{ "automap { Foo = \"1 2 3\" }\n", "Unknown key 'Foo'" },
		{ "automap { base = \"Heretic\" }\n", "Unknown value for 'base'. Must be 'Doom', 'Strife' or 'Raven'." },
		{ "automap { WallColor = \"#ffffff\" base = \"Doom\" }\n", "'base' must be specified before the first color" },
	};
	for (const Case& c : cases)
	{
		const std::string error = ParseText(c.text);
		EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
		EXPECT_NE(error.find("MAPINFO"), std::string::npos) << "the error names the lump: " << error;
	}
}

TEST_F(AutomapColors, TheSetInForce)
{
	// Without custom sets the settings, or a preset by am_colorset.
	am_backcolor = 0x0a0a0a;
	AM_SetColors(false);
	EXPECT_EQ(ActiveColors[AMC_Background], Opaque(0x0a0a0a));
	EXPECT_EQ(ActiveColors[AMC_AlmostBackgroundColor], Opaque(0x1a1a1a));
	EXPECT_EQ(ActiveColors[AMC_WallColor], Opaque(0x2c1808));
	EXPECT_TRUE(ActiveColors.displayLocks);
	AM_SetColors(true);
	EXPECT_EQ(ActiveColors[AMC_WallColor], Opaque(0x00ff00)) << "the overlay's own setting";
	EXPECT_EQ(ActiveColors[AMC_Background], Opaque(0x0a0a0a)) << "shared with the full map";
	am_backcolor = 0x808080;
	AM_SetColors(false);
	EXPECT_EQ(ActiveColors[AMC_AlmostBackgroundColor], Opaque(0x707070));

	struct Preset
	{
		int colorset;
		EAutomapPreset preset;
	};
	for (const Preset& p : { Preset { 1, AMP_Doom }, Preset { 2, AMP_Strife }, Preset { 3, AMP_Raven } })
	{
		am_colorset = p.colorset;
		AM_SetColors(false);
		const AutomapColorSet expected = AM_PresetColors(p.preset);
		for (int i = 0; i < AM_NUM_COLORS; i++) EXPECT_EQ(ActiveColors[i], expected[i]) << p.colorset << " " << i;
		EXPECT_EQ(ActiveColors.displayLocks, p.preset == AMP_Raven);
	}
	EXPECT_EQ(AM_PresetColors(AMP_Doom)[AMC_WallColor], Opaque(0xfc0000));

	// A defined custom set wins while am_customcolors is on.
	EXPECT_EQ(ParseText("automap { base = \"Strife\" }\n"), "");
	am_colorset = 1;
	AM_SetColors(false);
	EXPECT_EQ(ActiveColors[AMC_YourColor], Opaque(0xefef00));
	am_customcolors = false;
	AM_SetColors(false);
	EXPECT_EQ(ActiveColors[AMC_YourColor], Opaque(0xffffff)) << "am_colorset 1: the Doom preset";
}

TEST_F(AutomapColors, LockedLinesInTheirLocksColour)
{
	LockTable[3].MapColor = 0xff8000;
	testsupport::LevelBuilder level;
	const int room = level.AddSector(0, 128);
	level.AddLine(0, 0, 0, 100, room, -1, ML_MAPPED);
	level.AddLine(0, 100, 0, 200, room, -1, ML_MAPPED);
	level.Finish();
	line_t& locked = level.level.lines[0];
	locked.locknumber = 3;
	line_t& lockedDoor = level.level.lines[1];
	lockedDoor.special = 13; // Door_LockedRaise, lock 7 has no map colour
	lockedDoor.args[3] = 7;
	lockedDoor.activation = SPAC_Use;
	DAutomap automap;
	automap.Level = &level.level;

	EXPECT_EQ(ParseText("automap { base = \"Raven\" }\n"), "");
	AM_SetColors(false);
	EXPECT_EQ(automap.WallColor(locked, false, false), Opaque(0xff8000));
	EXPECT_EQ(automap.WallColor(lockedDoor, false, false), ActiveColors[AMC_LockedColor]);
	int lock = 0;
	EXPECT_TRUE(AM_isLockBoundary(lockedDoor, &lock));
	EXPECT_EQ(lock, 7);

	EXPECT_EQ(ParseText("automap { base = \"Raven\" showlocks = false }\n"), "");
	AM_SetColors(false);
	EXPECT_EQ(automap.WallColor(locked, false, false), AM_PresetColors(AMP_Raven)[AMC_LockedColor]);
}
