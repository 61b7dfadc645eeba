// Text maps: the key = value reader, namespaces, the five block kinds with
// their keys, the assembly of the level and the user-key store.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/text_map.h"
#include "level/setup/line_translator.h"
#include "level/setup/translation_language.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "support/text_search.h"
#include "console/printf.h"

using testsupport::Contains;
// Key names print as the name table spells them, which may differ in case.
using testsupport::ContainsNoCase;

namespace
{

// The `developer` level for one scope.
struct DeveloperScope
{
	int saved;
	int savedLevel;
	explicit DeveloperScope(int value) : saved(developer), savedLevel(DeveloperLevel)
	{
		developer = value;
		DeveloperLevel = value;
	}
	~DeveloperScope()
	{
		developer = saved;
		DeveloperLevel = savedLevel;
	}
};

// One reader over a text, with the level and loader it fills.
struct ReaderFixture
{
	FLevelLocals level;
	MapLoader loader{ &level };
	FMissingTextureTracker tally;
	TextMapReader reader{ &loader, tally };
	std::string text;

	// Opens "namespace = ns;" (when ns is given) followed by the body and
	// applies the namespace line.
	explicit ReaderFixture(const char* ns, const std::string& body)
	{
		text = ns != nullptr ? std::string("namespace = \"") + ns + "\";\n" + body : body;
		reader.sc.OpenString("TEXTMAP", text.c_str());
		reader.sc.SetCMode(true);
		if (ns != nullptr && reader.sc.CheckString("namespace")) reader.ParseNamespace();
	}
	~ReaderFixture() { level.ClearLevelData(true); }

	void Block()
	{
		reader.sc.MustGetString();
	}
	FMapThing Thing()
	{
		Block();
		FMapThing thing;
		reader.ParseThing(&thing);
		return thing;
	}
	line_t Line()
	{
		Block();
		line_t line;
		reader.ParseLinedef(&line, 0);
		return line;
	}
	side_t Side(intmapsidedef_t* names = nullptr)
	{
		Block();
		side_t side;
		intmapsidedef_t scratch;
		reader.ParseSidedef(&side, names != nullptr ? names : &scratch, 0);
		return side;
	}
	sector_t Sector()
	{
		Block();
		sector_t sector;
		reader.ParseSector(&sector, 0);
		return sector;
	}
};

// Reads "key = value;" and returns the reader positioned on the value.
struct ValueFixture
{
	TextMapReader* reader;
	FLevelLocals level;
	MapLoader loader{ &level };
	FMissingTextureTracker tally;
	TextMapReader own{ &loader, tally };
	std::string text;
	FName key;

	explicit ValueFixture(const std::string& assignment) : reader(&own), text(assignment)
	{
		own.sc.OpenString("TEXTMAP", text.c_str());
		own.sc.SetCMode(true);
		key = own.ParseKey();
	}
};

}

TEST(TextMapParser, ValuesAreReadWithSignsAndCheckedByKind)
{
	PrintCapture capture;
	{
		ValueFixture value("x = - 16;");
		EXPECT_EQ(value.own.CheckInt(value.key), -16);
		EXPECT_EQ(value.own.CheckFloat(value.key), -16.0);
	}
	EXPECT_EQ(capture.Take(), "");
	{
		ValueFixture value("x = -foo;");
		EXPECT_TRUE(Contains(capture.Take(), "Numeric constant expected"));
		EXPECT_EQ(value.own.sc.TokenKind, TK_Identifier);
	}
	{
		ValueFixture value("angle = 370.0;");
		// 10 degrees has no exact binary angle; the nearest one is kept.
		EXPECT_NEAR(value.own.CheckAngle(value.key), 10.0, 1e-7);
	}
	{
		ValueFixture value("angle = -90;");
		EXPECT_DOUBLE_EQ(value.own.CheckAngle(value.key), 270.0);
	}
	{
		ValueFixture value("angle = 1e400;");
		EXPECT_EQ(value.own.CheckAngle(value.key), 0.0);
	}
	{
		ValueFixture value("user_big = 1e30;");
		EXPECT_EQ(value.own.ReadUserValue().IntVal, 2147483647);
	}
	{
		ValueFixture value("x = 32768;");
		EXPECT_EQ(value.own.CheckCoordinate(value.key), 32768.0);
		EXPECT_FALSE(value.own.coordinatesOutOfRange);
		EXPECT_EQ(capture.Take(), "");
	}
	{
		ValueFixture value("x = 32768.5;");
		EXPECT_EQ(value.own.CheckCoordinate(value.key), 32768.5);
		EXPECT_TRUE(value.own.coordinatesOutOfRange);
		EXPECT_TRUE(ContainsNoCase(capture.Take(),
			"Value 32768.500000 out of range for a coordinate 'x'. Valid range is [-32768 .. 32768]"));
	}
	{
		ValueFixture value("blocking = 1;");
		EXPECT_FALSE(value.own.CheckBool(value.key));
		EXPECT_TRUE(ContainsNoCase(capture.Take(), "Boolean value expected for key 'blocking'"));
	}
	{
		ValueFixture value("blocking = true;");
		EXPECT_TRUE(value.own.CheckBool(value.key));
		EXPECT_EQ(capture.Take(), "");
	}
	{
		ValueFixture value("texturefloor = 5;");
		value.own.CheckString(value.key);
		EXPECT_TRUE(ContainsNoCase(capture.Take(), "String value expected for key 'texturefloor'"));
	}
}

TEST(TextMapParser, SkippedBlockLeavesItsBraceAndMissingSemicolonIsAnError)
{
	ValueFixture skip("unknown = 5;");
	std::string text = "extra { a = 1; inner { b = 2; } } next";
	skip.own.sc.OpenString("TEXTMAP", text.c_str());
	skip.own.sc.SetCMode(true);
	skip.own.sc.MustGetString();
	skip.own.Skip();
	skip.own.sc.MustGetAnyToken();
	EXPECT_EQ(skip.own.sc.TokenKind, '}');
	skip.own.sc.MustGetString();
	EXPECT_TRUE(skip.own.sc.Compare("next"));

	std::string bad = "x = 5\ny = 6;";
	skip.own.sc.OpenString("TEXTMAP", bad.c_str());
	skip.own.sc.SetCMode(true);
	try
	{
		skip.own.ParseKey();
		FAIL() << "a missing ';' must end the parse";
	}
	catch (const CRecoverableError& error)
	{
		const std::string message = error.GetMessage();
		EXPECT_TRUE(Contains(message, "TEXTMAP")) << message;
		EXPECT_TRUE(Contains(message, "line 2")) << message;
	}
}

TEST(TextMapNamespaces, NamespaceChoosesTranslatorFlagsAndDefaults)
{
	PrintCapture capture;
	const int savedGame = gameinfo.gametype;
	{
		ReaderFixture doom("Doom", "");
		EXPECT_EQ(doom.level.Translator, P_LoadTranslator("xlat/doom_base.txt"));
		EXPECT_TRUE(doom.level.flags2 & LEVEL2_DUMMYSWITCHES);
		EXPECT_TRUE(doom.reader.floorDropSectors);
		EXPECT_EQ(doom.reader.namespaceMask, NSMASK_Doom);
	}
	{
		gameinfo.gametype = GAME_Heretic;
		capture.Take();
		ReaderFixture unknown("Mystery", "");
		EXPECT_TRUE(Contains(capture.Take(), "Unknown namespace Mystery. Using defaults for Heretic\n"));
		EXPECT_EQ(unknown.level.Translator, P_LoadTranslator("xlat/heretic_base.txt"));
		EXPECT_FALSE(unknown.level.flags2 & LEVEL2_DUMMYSWITCHES);
		EXPECT_FALSE(unknown.reader.floorDropSectors);
		EXPECT_EQ(unknown.reader.namespaceMask, NSMASK_Heretic);
	}
	gameinfo.gametype = savedGame;
	{
		ReaderFixture hexen("Hexen", "");
		EXPECT_FALSE(hexen.reader.translateSpecials);
		EXPECT_EQ(hexen.level.Translator, nullptr);
	}
	{
		FLevelLocals level;
		MapLoader loader(&level);
		FMissingTextureTracker tally;
		TextMapReader reader(&loader, tally);
		capture.Take();
		const std::string text = "vertex { x = 0; y = 0; } vertex { x = 64; y = 0; }"
			"sector { texturefloor = \"F\"; textureceiling = \"C\"; }"
			"sidedef { sector = 0; } linedef { v1 = 0; v2 = 1; sidefront = 0; }";
		reader.ParseText("TEXTMAP", text.c_str(), int(text.size()));
		EXPECT_TRUE(Contains(capture.Take(), "Map does not define a namespace.\n"));
		EXPECT_EQ(reader.namespaceMask, 0);
		EXPECT_EQ(level.lines.Size(), 1u);
		level.ClearLevelData(true);
	}
}

TEST(TextMapThings, KeysFollowTheNamespaceRules)
{
	{
		ReaderFixture doom("Doom", "thing { x = 16; y = -32; type = 3001; special = 80; arg0 = 5; angle = 90; "
								   "user_score = 3; skill2 = true; ambush = true; }");
		PrintCapture capture;
		const FMapThing thing = doom.Thing();
		EXPECT_EQ(capture.Take(), "");
		EXPECT_EQ(thing.special, 0);
		EXPECT_EQ(thing.args[0], 0);
		EXPECT_EQ(thing.pos.X, 16);
		EXPECT_EQ(thing.pos.Y, -32);
		EXPECT_EQ(thing.EdNum, 3001);
		EXPECT_EQ(thing.angle, 90);
		EXPECT_EQ(thing.SkillFilter, 0x2);
		EXPECT_EQ(thing.flags, 0x8u);
		EXPECT_EQ(doom.loader.MapThingsUserData.Size(), 0u);
	}
	{
		ReaderFixture orvik("Orvik", "thing { special = 80; arg0str = \"OpenDoor\"; }"
									 "thing { special = 30; arg0str = \"Quiet\"; arg0 = 4; }");
		const FMapThing script = orvik.Thing();
		EXPECT_EQ(script.args[0], -FName("OpenDoor").GetIndex());
		const FMapThing other = orvik.Thing();
		EXPECT_EQ(other.args[0], 4);
		EXPECT_EQ(other.special, 30);
		EXPECT_EQ(other.arg0str, FName("Quiet"));
	}
}

TEST(TextMapThings, SkillAndClassBitsNeedWholeNumbers)
{
	ReaderFixture hexen("Hexen", "thing { skill1 = true; skill16 = true; skill17 = true; skill1x = true; "
								 "class3 = true; dormant = true; }");
	const FMapThing thing = hexen.Thing();
	EXPECT_EQ(thing.SkillFilter, 0x8001);
	EXPECT_EQ(thing.ClassFilter, 0x4);
	EXPECT_EQ(thing.flags, 0x10u);
	ReaderFixture doom("Doom", "thing { class3 = true; dormant = true; friend = true; }");
	const FMapThing plain = doom.Thing();
	EXPECT_EQ(plain.ClassFilter, 0);
	EXPECT_EQ(plain.flags, 0x2000u);
}

TEST(TextMapThings, UserKeysMakeOneRunPerThingInNativeNamespaces)
{
	const std::string body = "thing { type = 1; user_a = 5; user_b = \"text\"; user_a = 2.5; }"
							 "vertex { x = 0; y = 0; } vertex { x = 64; y = 0; } sector { }"
							 "sidedef { sector = 0; } linedef { v1 = 0; v2 = 1; sidefront = 0; }";
	for (const char* ns : { "Orvik", "Doom" })
	{
		FLevelLocals level;
		MapLoader loader(&level);
		FMissingTextureTracker tally;
		TextMapReader reader(&loader, tally);
		const std::string text = std::string("namespace = \"") + ns + "\";" + body;
		reader.ParseText("TEXTMAP", text.c_str(), int(text.size()));
		ASSERT_EQ(loader.MapThingsConverted.Size(), 1u);
		if (std::string(ns) == "Doom")
		{
			EXPECT_EQ(loader.MapThingsUserData.Size(), 0u);
			EXPECT_EQ(loader.MapThingsUserDataIndex.CheckKey(0), nullptr);
		}
		else
		{
			ASSERT_EQ(loader.MapThingsUserData.Size(), 4u);
			ASSERT_NE(loader.MapThingsUserDataIndex.CheckKey(0), nullptr);
			EXPECT_EQ(*loader.MapThingsUserDataIndex.CheckKey(0), 0u);
			EXPECT_EQ(loader.MapThingsUserData[0].IntVal, 5);
			EXPECT_EQ(loader.MapThingsUserData[1].StringVal, FString("text"));
			EXPECT_EQ(loader.MapThingsUserData[2].Type, 1);
			EXPECT_EQ(loader.MapThingsUserData[3].Key, NAME_None);
		}
		level.ClearLevelData(true);
	}
}

TEST(TextMapLines, ActivationKeysDependOnTheNamespace)
{
	std::unique_ptr<DeveloperScope> developerLevel = std::make_unique<DeveloperScope>(2);
	struct Case
	{
		const char* ns;
		uint32_t activation;
		bool message;
	};
	const Case cases[] = { { "Doom", 0, false }, { "Hexen", 0x2, false }, { "OrvikTranslated", 0, true } };
	for (const Case& c : cases)
	{
		ReaderFixture fixture(c.ns, "linedef { v1 = 0; v2 = 1; sidefront = 0; playeruse = true; }");
		PrintCapture capture;
		const line_t line = fixture.Line();
		EXPECT_EQ(line.activation, c.activation) << c.ns;
		EXPECT_EQ(ContainsNoCase(capture.Take(), "Unknown UDMF linedef key playeruse"), c.message) << c.ns;
	}
	developerLevel.reset();
	DeveloperScope quietLevel(0);
	{
		ReaderFixture quiet("Orvik", "linedef { sidefront = 0; strangekey = 1; }");
		PrintCapture capture;
		quiet.Line();
		EXPECT_EQ(capture.Take(), "");
	}
}

TEST(TextMapLines, SpecialsAlphaPassUseAndIds)
{
	for (int special : { 9, 141 })
	{
		const std::string body = "linedef { sidefront = 0; special = " + std::to_string(special) + "; }";
		ReaderFixture hexen("Hexen", body);
		EXPECT_EQ(hexen.Line().special, 0) << special;
		ReaderFixture orvik("Orvik", body);
		EXPECT_EQ(orvik.Line().special, special) << special;
	}
	{
		ReaderFixture both("Orvik", "linedef { sidefront = 0; translucent = true; transparent = true; }");
		EXPECT_EQ(both.Line().alpha, 0.75);
		ReaderFixture kept("Orvik", "linedef { sidefront = 0; transparent = true; alpha = 0.5; }");
		EXPECT_EQ(kept.Line().alpha, 0.5);
	}
	{
		ReaderFixture pass("Orvik", "linedef { sidefront = 0; passuse = true; playeruse = true; }");
		EXPECT_EQ(pass.Line().activation, 0x40u);
	}
	{
		ReaderFixture ids("Orvik", "linedef { sidefront = 0; id = 3; moreids = \"5 0 7\"; }");
		ids.Line();
		ASSERT_EQ(ids.reader.lineIds.Size(), 1u);
		EXPECT_EQ(ids.reader.lineIds[0].Size(), 3u);
		EXPECT_EQ(ids.reader.lineIds[0][0], 3);
		EXPECT_EQ(ids.reader.lineIds[0][1], 5);
		EXPECT_EQ(ids.reader.lineIds[0][2], 7);
	}
	{
		PrintCapture capture;
		ReaderFixture noFront("Orvik", "linedef { v1 = 0; v2 = 1; }");
		const line_t line = noFront.Line();
		EXPECT_EQ(reinterpret_cast<uintptr_t>(line.sidedef[0]), 1u);
		EXPECT_TRUE(Contains(capture.Take(), "Line 0 has no first side.\n"));
	}
}

TEST(TextMapSides, OffsetsScalesAndScrollRequests)
{
	ReaderFixture fixture("Orvik", "sidedef { offsetx = 8; offsetx_mid = 2.5; scaley_bottom = 0; xscroll = 1; "
								   "xscrolltop = 2; texturemiddle = \"WALL\"; sector = 3; }");
	intmapsidedef_t names;
	const side_t side = fixture.Side(&names);
	EXPECT_EQ(side.textures[side_t::mid].xOffset, 10.5);
	EXPECT_EQ(side.textures[side_t::top].xOffset, 8);
	EXPECT_EQ(side.textures[side_t::bottom].xOffset, 8);
	EXPECT_EQ(side.textures[side_t::bottom].yScale, 1.0);
	EXPECT_EQ(names.midtexture, FString("WALL"));
	EXPECT_EQ(reinterpret_cast<uintptr_t>(side.sector), 3u);
	ASSERT_EQ(fixture.reader.wallScrolls.Size(), 2u);
	EXPECT_EQ(fixture.reader.wallScrolls[0].where, 1);
	EXPECT_EQ(fixture.reader.wallScrolls[0].x, 2);
	EXPECT_EQ(fixture.reader.wallScrolls[0].y, 0);
	EXPECT_EQ(fixture.reader.wallScrolls[1].where, 6);
	EXPECT_EQ(fixture.reader.wallScrolls[1].x, 1);
}

TEST(TextMapSectors, LightFogFrictionAndDamage)
{
	{
		ReaderFixture fixture("Orvik", "sector { lightlevel = 40000; fogdensity = 300; }");
		const sector_t sector = fixture.Sector();
		EXPECT_EQ(sector.lightlevel, 32767);
		EXPECT_EQ(sector.Colormap.FogDensity, 150);
		EXPECT_EQ(sector.Colormap.LightColor, 0xFFFFFFu);
	}
	{
		ReaderFixture fixture("Orvik", "sector { fogdensity = 1000; }");
		EXPECT_EQ(fixture.Sector().Colormap.FogDensity, 256);
	}
	{
		ReaderFixture fixture("Orvik", "sector { frictionfactor = 1.5; }");
		const sector_t sector = fixture.Sector();
		EXPECT_EQ(sector.friction, 1.0);
		EXPECT_TRUE(sector.Flags & 0x10);
		EXPECT_NEAR(sector.movefactor, 602.3529 / 65536, 1e-6);
	}
	{
		ReaderFixture fixture("Orvik", "sector { movefactor = 0; }");
		EXPECT_EQ(fixture.Sector().movefactor, 1 / 2048.);
	}
	{
		ReaderFixture fixture("Orvik", "sector { damagehazard = true; damagetype = \"Fire\"; }");
		const sector_t sector = fixture.Sector();
		EXPECT_EQ(sector.damagetype, NAME_None);
		EXPECT_FALSE(sector.Flags & 0x400);
	}
	{
		ReaderFixture fixture("Doom", "sector { silent = true; }");
		EXPECT_EQ(fixture.Sector().Flags, 0x4u);
	}
}

TEST(TextMapSectors, HexenTypesAndFadeColour)
{
	struct Case
	{
		const char* ns;
		int special;
		int expected;
	};
	const Case cases[] = { { "Hexen", 26, 26 }, { "Hexen", 5, 0 }, { "Hexen", 200, 0 }, { "Orvik", 5, 5 },
		{ "Orvik", 200, 200 } };
	for (const Case& c : cases)
	{
		ReaderFixture fixture(c.ns, "sector { special = " + std::to_string(c.special) + "; }");
		EXPECT_EQ(fixture.Sector().special, c.expected) << c.ns << " " << c.special;
	}
	ReaderFixture fade("Orvik", "sector { fadecolor = 0x204060; }");
	const sector_t sector = fade.Sector();
	EXPECT_EQ(sector.Colormap.LightColor, 0xFFFFFFu);
	EXPECT_EQ(sector.Colormap.FadeColor, 0x204060u);
	EXPECT_EQ(sector.Colormap.Desaturation, 0);
	EXPECT_EQ(sector.Colormap.FogDensity, 0);
}

TEST(TextMapSectors, PlanesAndScrollers)
{
	{
		ReaderFixture fixture("Orvik", "sector { floorplane_a = 0; floorplane_b = 0; floorplane_c = 2; "
									   "floorplane_d = -128; heightfloor = 16; }");
		const sector_t sector = fixture.Sector();
		EXPECT_EQ(sector.floorplane.normal.Z, 1.0);
		EXPECT_EQ(sector.floorplane.D, -128.0);
		EXPECT_EQ(sector.floorplane.negiC, -1.0);
	}
	{
		ReaderFixture fixture("Orvik", "sector { floorplane_a = 0.5; floorplane_c = 2; floorplane_d = -128; "
									   "heightfloor = 16; }");
		const sector_t sector = fixture.Sector();
		EXPECT_EQ(sector.floorplane.normal.X, 0.0);
		EXPECT_EQ(sector.floorplane.normal.Z, 1.0);
		EXPECT_EQ(sector.floorplane.D, -16.0);
	}
	{
		ReaderFixture fixture("Orvik", "sector { scroll_floor_x = 3.2; scroll_floor_type = \"physical\"; }"
									   "sector { xscrollfloor = 2; }");
		fixture.Sector();
		fixture.Sector();
		ASSERT_EQ(fixture.reader.sectorScrolls.Size(), 1u);
		EXPECT_EQ(fixture.reader.sectorScrolls[0].where, 0);
		EXPECT_DOUBLE_EQ(fixture.reader.sectorScrolls[0].x, 1.0);
		EXPECT_EQ(fixture.reader.sectorScrolls[0].scrolltype, 14);
	}
}

namespace
{

// Four vertices of a square room, one sector and the given extra blocks.
std::string SquareMap(const char* ns, const std::string& blocks)
{
	return std::string("namespace = \"") + ns + "\";"
		+ "vertex { x = 0; y = 0; } vertex { x = 0; y = 128; } vertex { x = 128; y = 128; } "
		  "vertex { x = 128; y = 0; } sector { heightceiling = 128; texturefloor = \"F\"; textureceiling = \"C\"; }"
		+ blocks;
}

}

TEST(TextMapAssembly, ZeroLengthLinesAreRemovedAndIdsFollowTheirLines)
{
	FLevelLocals level;
	MapLoader loader(&level);
	FMissingTextureTracker tally;
	TextMapReader reader(&loader, tally);
	const std::string text = SquareMap("Orvik",
		"sidedef { sector = 0; xscroll = 1; } sidedef { sector = 99; }"
		"linedef { v1 = 3; v2 = 3; sidefront = 0; id = 4; user_gone = 1; }"
		"linedef { v1 = 0; v2 = 1; sidefront = 0; id = 7; user_kept = \"12\"; user_frac = 2.75; user_kept = \"12\"; }"
		"linedef { v1 = 1; v2 = 2; sidefront = 0; sideback = 900; }"
		"linedef { v1 = 2; v2 = 3; sidefront = 1; }");
	PrintCapture capture;
	reader.ParseText("TEXTMAP", text.c_str(), int(text.size()));
	const std::string printed = capture.Take();
	EXPECT_TRUE(Contains(printed, "Removing 0-length line 0\n"));
	EXPECT_TRUE(Contains(printed, "Sidedef 2 has a bad sector\n"));
	EXPECT_TRUE(Contains(printed, "Map had 1 invalid side references\n"));
	EXPECT_TRUE(loader.NeedNodeBuild);

	ASSERT_EQ(level.lines.Size(), 3u);
	ASSERT_EQ(loader.linemap.Size(), 3u);
	EXPECT_EQ(loader.linemap[0], 1);
	EXPECT_EQ(loader.linemap[2], 3);
	EXPECT_TRUE(level.tagManager.LineHasID(0, 7));
	EXPECT_FALSE(level.tagManager.LineHasID(0, 4));
	EXPECT_EQ(GetUDMFInt(&level, UDMF_Line, 0, FName("user_kept")), 12);
	EXPECT_EQ(GetUDMFFloat(&level, UDMF_Line, 0, FName("user_kept")), 12.0);
	EXPECT_EQ(GetUDMFString(&level, UDMF_Line, 0, FName("user_kept")), FString("12"));
	EXPECT_EQ(GetUDMFInt(&level, UDMF_Line, 0, FName("user_frac")), 2);
	EXPECT_EQ(GetUDMFInt(&level, UDMF_Line, 0, FName("user_gone")), 0);
	EXPECT_EQ(GetUDMFInt(&level, 7, 0, FName("user_kept")), 0);
	EXPECT_EQ(GetUDMFFloat(&level, -1, 0, FName("user_kept")), 0.0);
	EXPECT_EQ(GetUDMFString(&level, 7, 0, FName("user_kept")), FString());

	// Sidedef 0 serves two lines: two copies, each scrolling.
	ASSERT_EQ(level.sides.Size(), 3u);
	EXPECT_EQ(level.sides[0].linedef, &level.lines[0]);
	EXPECT_EQ(level.sides[1].linedef, &level.lines[1]);
	EXPECT_EQ(level.lines[1].sidedef[1], nullptr);
	EXPECT_EQ(level.sides[2].sector, &level.sectors[0]);
	ASSERT_EQ(loader.Scrollers.Size(), 2u);
	EXPECT_EQ(loader.Scrollers[0].side, &level.sides[0]);
	EXPECT_EQ(loader.Scrollers[1].side, &level.sides[1]);
	EXPECT_EQ(loader.Scrollers[0].scrollpos, 7);
	level.ClearLevelData(true);
	EXPECT_EQ(GetUDMFInt(&level, UDMF_Line, 0, FName("user_kept")), 0);
}

// Each message names the line that holds the side in the assembled level:
// numbers after a removed line move down, and a sidedef shared by lines is
// reported once for each of its copies.
TEST(TextMapAssembly, MissingTexturesNameTheAssembledLineAndSide)
{
	FLevelLocals level;
	MapLoader loader(&level);
	FMissingTextureTracker tally;
	TextMapReader reader(&loader, tally);
	const std::string text = SquareMap("Orvik",
		"sidedef { sector = 0; } sidedef { sector = 0; texturetop = \"NOSUCH\"; }"
		"linedef { v1 = 3; v2 = 3; sidefront = 1; }"
		"linedef { v1 = 0; v2 = 1; sidefront = 0; }"
		"linedef { v1 = 1; v2 = 2; sidefront = 0; sideback = 1; }"
		"linedef { v1 = 2; v2 = 3; sidefront = 1; }");
	PrintCapture capture;
	reader.ParseText("TEXTMAP", text.c_str(), int(text.size()));
	const std::string printed = capture.Take();
	EXPECT_TRUE(Contains(printed, "Unknown top texture '\034INOSUCH\034G' on second side of linedef 1\n")) << printed;
	EXPECT_TRUE(Contains(printed, "Unknown top texture '\034INOSUCH\034G' on first side of linedef 2\n")) << printed;
	size_t count = 0;
	for (size_t at = printed.find("Unknown top texture"); at != std::string::npos; at = printed.find("Unknown top texture", at + 1))
	{
		count++;
	}
	EXPECT_EQ(count, 2u) << printed;
	level.ClearLevelData(true);
}

TEST(TextMapAssembly, LastUserKeyAssignmentWinsAndMissingPartsAreFatal)
{
	{
		ReaderFixture fixture("Orvik", "sector { user_x = 1; user_x = 2; }");
		fixture.Sector();
		EXPECT_EQ(GetUDMFInt(&fixture.level, UDMF_Sector, 0, FName("user_x")), 2);
	}
	struct Case
	{
		std::string text;
		const char* message;
	};
	const Case cases[] = {
		{ "namespace = \"Orvik\"; sector { }", "Map has no vertices." },
		{ "namespace = \"Orvik\"; vertex { x = 0; y = 0; }", "Map has no sectors. " },
		{ SquareMap("Orvik", "sidedef { sector = 0; }"), "Map has no linedefs." },
		{ SquareMap("Orvik", "linedef { v1 = 0; v2 = 1; }"), "Map has no sidedefs." },
		{ SquareMap("Orvik", "vertex { x = 40000; y = 0; } sidedef { sector = 0; } linedef { v1 = 0; v2 = 1; }"),
			"Map has out of range coordinates" },
		{ SquareMap("Orvik", "sidedef { sector = 0; } linedef { v1 = 0; v2 = 9; }"),
			"Line 0 has invalid vertices: 0 and/or 9.\nThe map only contains 4 vertices." },
	};
	for (const Case& c : cases)
	{
		FLevelLocals level;
		MapLoader loader(&level);
		FMissingTextureTracker tally;
		TextMapReader reader(&loader, tally);
		PrintCapture capture;
		try
		{
			reader.ParseText("TEXTMAP", c.text.c_str(), int(c.text.size()));
			ADD_FAILURE() << c.message;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_EQ(std::string(error.GetMessage()), c.message);
		}
		level.ClearLevelData(true);
	}
}

TEST(TextMapAssembly, SectorScrollersAndThrustersAreMadeInRequestOrder)
{
	FLevelLocals level;
	MapLoader loader(&level);
	FMissingTextureTracker tally;
	TextMapReader reader(&loader, tally);
	const std::string text = SquareMap("Orvik",
		"sector { scrollceilingmode = 3; xscrollceiling = 2; yscrollceiling = 1; xthrust = 4; thrustgroup = 2; "
		"thrustlocation = 1; }"
		"sidedef { sector = 0; } linedef { v1 = 0; v2 = 1; sidefront = 0; }");
	reader.ParseText("TEXTMAP", text.c_str(), int(text.size()));
	ASSERT_EQ(loader.Scrollers.Size(), 2u);
	EXPECT_EQ(loader.Scrollers[0].type, EScroll::sc_ceiling);
	EXPECT_EQ(loader.Scrollers[0].dx, -2);
	EXPECT_EQ(loader.Scrollers[0].scrollmode, 15);
	EXPECT_EQ(loader.Scrollers[1].type, EScroll::sc_carry_ceiling);
	EXPECT_EQ(loader.Scrollers[1].dx, 2);
	EXPECT_EQ(loader.Scrollers[1].scrollmode, 3);
	EXPECT_EQ(loader.Scrollers[1].sector, &level.sectors[1]);
	ASSERT_EQ(loader.Thrusters.Size(), 1u);
	EXPECT_EQ(loader.Thrusters[0].sector, &level.sectors[1]);
	EXPECT_EQ(loader.Thrusters[0].x, 4);
	EXPECT_EQ(loader.Thrusters[0].group, 2);
	EXPECT_EQ(loader.Thrusters[0].location, 1);
	level.ClearLevelData(true);
}

TEST(TextMapTranslation, TranslatedLinesKeepTheirFlagsAndThingsTakeTheLineSpecial)
{
	FXlatTranslator xlat;
	// Type 1: a repeatable use door for monsters too, tag and constants.
	xlat.LineEntries.Resize(4);
	xlat.LineEntries[1] = { 12, 0x1 | (1 << 1) | 0x10 | (XLAT_ARG_TAG << 20) | (XLAT_ARG_CONSTANT << 22)
			| (XLAT_ARG_ZERO << 24), { 99, 16, 77, 0, 0 } };
	ReaderFixture fixture("OrvikTranslated", "linedef { sidefront = 0; special = 1; arg0 = 5; twosided = true; "
											 "blocking = true; } thing { special = 1; arg0 = 6; }");
	fixture.level.Translator = &xlat;
	const line_t line = fixture.Line();
	EXPECT_EQ(line.special, 12);
	EXPECT_EQ(line.flags, 0x4u | 0x1u | 0x200u | 0x2000u);
	EXPECT_EQ(line.activation, 2u);
	EXPECT_EQ(line.args[0], 5);
	const FMapThing thing = fixture.Thing();
	EXPECT_EQ(thing.special, 12);
	EXPECT_EQ(thing.args[0], 6);
	EXPECT_EQ(thing.args[1], 16);
	fixture.level.Translator = nullptr;
}
