// The line translation language: lumps in a fixture archive parsed into
// translators, their messages, the cache, hostile lumps, and the engine
// archive's Doom translator over well-known line and sector types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <cstring>

#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "level/setup/translation_language.h"
#include "level/line_specials.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"

namespace
{
using LumpTexts = std::map<std::string, std::string>;

struct XlatLanguage : testing::Test
{
	testsupport::TempDir dir;
	PrintCapture printed;
	FXlatTranslator xlat;

	// Mounts the lumps as members of an archive, then parses the first one
	// (or the named one) into xlat.
	void Mount(const LumpTexts& lumps)
	{
		testsupport::ZipBuilder zip;
		for (const auto& [name, text] : lumps) zip.member(name, text);
		std::vector<std::string> files{ dir.write("xlat.pk3", zip.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	}

	void Parse(const std::string& text, LumpTexts more = {})
	{
		more["xlat/test.txt"] = text;
		Mount(more);
		P_ParseTranslator("xlat/test.txt", &xlat);
	}

	int Count(const std::string& what) const
	{
		int count = 0;
		for (size_t at = printed.text.find(what); at != std::string::npos; at = printed.text.find(what, at + 1)) count++;
		return count;
	}

	int SectorOf(int type)
	{
		FLevelLocals level;
		level.Translator = &xlat;
		return level.TranslateSectorSpecial(type);
	}
};
}

TEST(LineSpecialCatalogue, NamesAndNumbers)
{
	int minArgs = 99, maxArgs = 99;
	EXPECT_EQ(P_FindLineSpecial("door_open", &minArgs, &maxArgs), 11);
	EXPECT_EQ(minArgs, 2);
	EXPECT_EQ(maxArgs, 3);
	EXPECT_EQ(P_FindLineSpecial("TELEPORTSPECIAL", &minArgs, &maxArgs), 70);
	EXPECT_EQ(minArgs, 1);
	EXPECT_EQ(maxArgs, 3);
	minArgs = maxArgs = 99;
	EXPECT_EQ(P_FindLineSpecial("NoSuchSpecial", &minArgs, &maxArgs), 0);
	EXPECT_EQ(minArgs, 99);
	for (const char* name : { "Polyobj_StartLine", "Line_QuickPortal", "Generic_Door", "Exit_Normal" })
	{
		const int number = P_FindLineSpecial(name);
		ASSERT_NE(number, 0) << name;
		ASSERT_NE(P_GetLineSpecialInfo(number), nullptr);
		EXPECT_STREQ(P_GetLineSpecialInfo(number)->name, name);
	}
	EXPECT_EQ(P_GetLineSpecialInfo(108), nullptr);
	EXPECT_EQ(P_GetLineSpecialInfo(300), nullptr);
	EXPECT_EQ(P_GetLineSpecialInfo(-1), nullptr);
	EXPECT_EQ(P_GetMaxLineSpecial(), 301);
}

TEST_F(XlatLanguage, StatementsFillTheTables)
{
	Parse(R"(
		// comments /* of both */ kinds
		/* over
		   lines */
		define ONE (1)
		#define FOUR (ONE + 3)
		enum { A, B = 5, C }
		enum { }
		1 = FOUR | ONE, Door_Open(tag, 16 * 2, -(3 - 10))
		2 = 0, 12()
		[Generic_Door] (0x3c00, 0x3fff)
		{
			flags |= 0x80 [0x80:0x10]
			arg3 = 0x60 [0:1, 0x20:2]
			arg4 |= 24
		}
		sector A = 100;
		sector B = 101 nobitmask;
		sector C = 0x102;
		sector bitmask 0x60 >>= 5;
		sector bitmask 0x80 clear;
		sector bitmask 0x100;
		sector bitmask 0x200 <<= 2;
		lineflag 0 = 0x80000001;
		lineflag 15 & 0xfffffffe;
		lineflag 16 = 1;
		lineflag -1 = 1;
	)");
	EXPECT_EQ(printed.text, "");
	ASSERT_EQ(xlat.LineEntries.Size(), 3u);
	EXPECT_EQ(xlat.LineEntries[1].Special, 11);
	EXPECT_EQ(xlat.LineEntries[1].Bits, 5 | (XLAT_ARG_TAG << 20));
	EXPECT_EQ(xlat.LineEntries[1].Args[0], 0);
	EXPECT_EQ(xlat.LineEntries[1].Args[1], 32);
	EXPECT_EQ(xlat.LineEntries[1].Args[2], 7);
	EXPECT_EQ(xlat.LineEntries[2].Special, 12);
	EXPECT_EQ(xlat.ExprNodes.Size(), 0u) << "every argument folded or a bare tag";

	ASSERT_EQ(xlat.RangeCount, 1);
	const FXlatRange& range = xlat.Ranges[0];
	EXPECT_EQ(range.First, 0x3c00);
	EXPECT_EQ(range.Last, 0x3fff);
	EXPECT_EQ(range.Special, 202);
	ASSERT_EQ(range.Rules.Size(), 3u);
	EXPECT_EQ(range.Rules[0].Target, 4);
	EXPECT_TRUE(range.Rules[0].OrValue);
	EXPECT_EQ(range.Rules[0].Mask, 0x80);
	EXPECT_EQ(range.Rules[0].ListCount, 1);
	EXPECT_EQ(range.Rules[1].Target, 1);
	EXPECT_EQ(range.Rules[1].ListCount, 2);
	EXPECT_EQ(range.Rules[1].Keys[1], 0x20);
	EXPECT_EQ(range.Rules[1].Values[1], 2);
	EXPECT_EQ(range.Rules[2].Target, 2);
	EXPECT_EQ(range.Rules[2].ListCount, 0);
	EXPECT_EQ(range.Rules[2].Constant, 24);

	ASSERT_EQ(xlat.SectorEntries.Size(), 7u) << "enum values 0, 5 and 6";
	EXPECT_EQ(xlat.SectorEntries[0].Type, 100);
	EXPECT_FALSE(xlat.SectorEntries[5].KeepBits);
	EXPECT_EQ(xlat.SectorEntries[6].Type, 0x102);
	ASSERT_EQ(xlat.SectorRules.Size(), 4u);
	EXPECT_EQ(xlat.SectorRules[0].Op, -1);
	EXPECT_EQ(xlat.SectorRules[1].Amount, 1);
	EXPECT_EQ(xlat.SectorRules[2].Op, 0);
	EXPECT_EQ(xlat.SectorRules[2].Amount, 0);
	EXPECT_EQ(xlat.SectorRules[3].Op, 1);
	EXPECT_EQ(xlat.SectorRules[3].Amount, 2);

	EXPECT_EQ(xlat.FlagEntries[0].Value, int(0x80000001u));
	EXPECT_TRUE(xlat.FlagEntries[15].IsMask);
	EXPECT_EQ(xlat.FlagEntries[15].Value, ~0x1);
	for (int bit = 1; bit < 15; bit++) EXPECT_EQ(xlat.FlagEntries[bit].Value, 0) << bit;
}

TEST_F(XlatLanguage, ArgumentsAreClassified)
{
	Parse("1 = 0, Door_Open((2 + 3) * 4, tag * 2, (tag), lineid, 7 / (1 - 1))\n"
		"2 = 0, Door_Open(2 + 3 * 4, 1 | 6 & 3 ^ 1, -2 * -3 - 10 % 4, -tag, 0x10 / -1)\n");
	ASSERT_EQ(xlat.LineEntries.Size(), 3u);
	const FXlatLineEntry& entry = xlat.LineEntries[1];
	EXPECT_EQ((entry.Bits >> 20) & 3, XLAT_ARG_CONSTANT);
	EXPECT_EQ(entry.Args[0], 20);
	EXPECT_EQ((entry.Bits >> 22) & 3, XLAT_ARG_EXPRESSION);
	EXPECT_EQ((entry.Bits >> 24) & 3, XLAT_ARG_TAG);
	EXPECT_EQ((entry.Bits >> 26) & 3, XLAT_ARG_TAG);
	EXPECT_EQ((entry.Bits >> 28) & 3, XLAT_ARG_CONSTANT);
	EXPECT_EQ(entry.Args[4], 0);
	// Only the nodes of "tag * 2" and "-tag" stay.
	ASSERT_EQ(xlat.ExprNodes.Size(), 6u);
	EXPECT_EQ(entry.Args[1], 3);
	EXPECT_EQ(xlat.ExprNodes[3], XEXP_Mul);
	const FXlatLineEntry& precedence = xlat.LineEntries[2];
	EXPECT_EQ(precedence.Args[0], 14);
	EXPECT_EQ(precedence.Args[1], 1 | ((6 & 3) ^ 1));
	EXPECT_EQ(precedence.Args[2], 4);
	EXPECT_EQ((precedence.Bits >> 26) & 3, XLAT_ARG_EXPRESSION);
	EXPECT_EQ(precedence.Args[3], 5);
	EXPECT_EQ(precedence.Args[4], -16);
	EXPECT_EQ(printed.text, "Xlat: Division by 0 for line type 1\n");

	FLevelLocals level;
	level.Translator = &xlat;
	line_t line;
	maplinedef_t record{ 0, 1, 0, 1, 9, { 0, 0xFFFF } };
	level.TranslateLineDef(&line, &record, -1);
	EXPECT_EQ(line.args[1], 18);
	EXPECT_EQ(line.args[2], 9);
	record.special = 2;
	level.TranslateLineDef(&line, &record, -1);
	EXPECT_EQ(line.args[3], -9);
}

TEST_F(XlatLanguage, SectorTranslationsThroughTheLanguage)
{
	Parse("sector 1 = 50; sector 5 = 100;\n");
	EXPECT_EQ(SectorOf(-5), -5);
	EXPECT_EQ(SectorOf(3), 0) << "inside the table, never declared";
	EXPECT_EQ(SectorOf(1), 50);
	xlat = FXlatTranslator();
	Parse("sector 1 = 50; sector 5 = 100; sector 6 = 7 nobitmask; sector bitmask 0x60 >>= 5;\n");
	EXPECT_EQ(SectorOf(0x65), 103);
	EXPECT_EQ(SectorOf(0x66), 3) << "nobitmask: the extracted bits alone";
	EXPECT_EQ(SectorOf(6), 7);
}

TEST_F(XlatLanguage, SyntaxErrorsAreReportedAndParsingGoesOn)
{
	struct Case
	{
		const char* text;
		int errors;
		int lineEntries;
	};
	const Case cases[] = {
		{ "1 = 0, 11(tag);\n2 = 0, 11(tag)\n", 1, 3 },
		{ "define X (1)\ndefine X (2)\n", 1, 0 },
		{ "define Door_Open (2)\n", 1, 0 },
		{ "1 = 0, 11(undefined_name)\n", 1, 2 },
		// After an error, three tokens must be accepted before the next one
		// is reported.
		{ "; ; ; 1 = 0, 11() ;\n", 2, 2 },
		{ "sector 1 = 2\n", 1, 0 },
	};
	for (const Case& c : cases)
	{
		printed.Take();
		xlat = FXlatTranslator();
		Parse(c.text);
		EXPECT_EQ(Count("syntax error"), c.errors) << c.text << printed.text;
		EXPECT_EQ(int(xlat.LineEntries.Size()), c.lineEntries) << c.text;
	}
	// Lines count from 0; an error on the end of the text names the lump and
	// its last line too.
	printed.Take();
	xlat = FXlatTranslator();
	Parse("\n1 = 0, 11(tag);\n");
	EXPECT_EQ(printed.Take(), "xlat/test.txt, line 1: syntax error\n");
	Parse("sector 1 = 2\n");
	EXPECT_EQ(printed.Take(), "xlat/test.txt, line 1: syntax error\n");

	printed.Take();
	xlat = FXlatTranslator();
	Parse("1 = 0, 11(tag)\n!\n2 = 0, 11(tag)\n");
	EXPECT_EQ(printed.text, "") << "an unusable character ends the lump silently";
	EXPECT_EQ(xlat.LineEntries.Size(), 2u);
}

TEST_F(XlatLanguage, MessagesOfOverlongStatements)
{
	Parse(R"(1 = 0, Door_Open(1, 2, 3, 4, 5, 6, 7)
		2 = 0, NoSuchSpecial(tag)
		sector 1 = NOTDEFINED;
		[Generic_Floor] (1, 2) { arg2 = 0xff [1:1, 2:2, 3:3, 4:4, 5:5, 6:6, 7:7, 8:8, 9:9, 10:10, 11:11, 12:12,
			13:13, 14:14, 15:15, 16:16, 17:17] }
		sector 2 = 8 / 0;
	)");
	EXPECT_EQ(Count("Line special has too many arguments\n"), 1) << printed.text;
	EXPECT_EQ(Count("xlat/test.txt, line 2: NoSuchSpecial is undefined\n"), 1) << printed.text;
	EXPECT_EQ(Count("Unknown constant 'NOTDEFINED'\n"), 1) << printed.text;
	EXPECT_EQ(Count("Lists can only have 15 elements"), 1) << printed.text;
	EXPECT_EQ(Count("xlat/test.txt, line 5: Division by zero\n"), 1) << printed.text;
	EXPECT_EQ(Count("syntax error"), 0) << printed.text;
	ASSERT_EQ(xlat.LineEntries.Size(), 2u);
	EXPECT_EQ(xlat.LineEntries[1].Args[4], 5);
	ASSERT_EQ(xlat.RangeCount, 1);
	EXPECT_EQ(xlat.Ranges[0].Rules[0].ListCount, 15);
	EXPECT_EQ(xlat.SectorEntries[2].Type, 0);
}

TEST_F(XlatLanguage, TablesAreSizedByTheirNumbers)
{
	Parse("50 = 0, 11(tag)\nmaxlinespecial = 10;\n-3 = 0, 11(tag)\n");
	EXPECT_EQ(xlat.LineEntries.Size(), 11u);

	std::string ranges;
	for (int i = 0; i < 17; i++) ranges += "[202] (" + std::to_string(i * 10) + ", " + std::to_string(i * 10 + 9) + ") { }\n";
	// The range is stored when the parser sees what follows it, or the end of
	// the lump; either may stand lines further on, and the message names the
	// line (counted from 0) of the 17th statement all the same.
	for (const char* after : { "sector 1 = 1;\n", "\n\nsector 1 = 1;\n", "", "\n\n\n" })
	{
		printed.Take();
		xlat = FXlatTranslator();
		Parse(ranges + after);
		EXPECT_EQ(xlat.RangeCount, 16) << after;
		EXPECT_EQ(Count("xlat/test.txt, line 16: Too many BOOM translators\n"), 1) << after << printed.text;
		EXPECT_EQ(xlat.Ranges[15].First, 150) << after;
		EXPECT_EQ(Count("null"), 0) << printed.text;
	}
}

TEST_F(XlatLanguage, HugeNumbersAllocateNothing)
{
	Parse("maxlinespecial = 2000000000;\nmaxlinespecial = -2;\nsector 70000 = 1;\n70000 = 0, 11()\n"
		  "sector bitmask 0x60 <<= 40;\nsector 1 = 1;\n");
	EXPECT_EQ(Count("Value 2000000000 out of range (0-65535)"), 1) << printed.text;
	EXPECT_EQ(Count("Value -2 out of range (0-65535)"), 1) << printed.text;
	EXPECT_EQ(Count("Value 70000 out of range (0-65535)"), 2) << printed.text;
	EXPECT_EQ(xlat.LineEntries.Size(), 0u);
	EXPECT_EQ(xlat.SectorEntries.Size(), 2u);
	EXPECT_EQ(SectorOf(0x61), 1);
}

TEST_F(XlatLanguage, IncludesShareTheParse)
{
	// A statement may span lumps; symbols of an include are seen after it.
	Parse("include \"xlat/defs.txt\"\nSPEED;\n1 = 0, Door_Open(tag, SPEED)\ninclude \"xlat/missing.txt\"\n"
		  "2 = 0, 12(SPEED)\n",
		{ { "xlat/defs.txt", "define SPEED (16)\nsector 1 =" } });
	ASSERT_EQ(xlat.LineEntries.Size(), 3u) << printed.text;
	ASSERT_EQ(xlat.SectorEntries.Size(), 2u);
	EXPECT_EQ(xlat.SectorEntries[1].Type, 16);
	EXPECT_EQ(xlat.LineEntries[1].Args[1], 16);
	EXPECT_EQ(xlat.LineEntries[2].Args[0], 16);
	EXPECT_EQ(Count("xlat/test.txt, line 3: Lump 'xlat/missing.txt' not found\n"), 1) << printed.text;

	printed.Take();
	xlat = FXlatTranslator();
	Parse("include 5\n1 = 0, 11()\n");
	EXPECT_EQ(Count("xlat/test.txt, line 0: Include: String parameter expected\n"), 1) << printed.text;
	EXPECT_EQ(xlat.LineEntries.Size(), 0u) << "the rest of the lump is skipped";

	printed.Take();
	xlat = FXlatTranslator();
	P_ParseTranslator("xlat/absent.txt", &xlat);
	EXPECT_EQ(printed.text, "null, line 0: Lump 'xlat/absent.txt' not found\n");
	EXPECT_TRUE(xlat.Parsed);
}

TEST_F(XlatLanguage, IncludeLoopsAndChainsAreCut)
{
	Parse("1 = 0, 11()\ninclude \"xlat/test.txt\"\n2 = 0, 11()\n");
	EXPECT_EQ(Count("xlat/test.txt, line 1: Include: recursive include of 'xlat/test.txt'\n"), 1) << printed.text;
	EXPECT_EQ(xlat.LineEntries.Size(), 3u);

	LumpTexts chain;
	for (int i = 0; i < 40; i++)
	{
		chain["xlat/chain" + std::to_string(i) + ".txt"] =
			std::to_string(i + 10) + " = 0, 11()\ninclude \"xlat/chain" + std::to_string(i + 1) + ".txt\"\n";
	}
	printed.Take();
	xlat = FXlatTranslator();
	Parse("include \"xlat/chain0.txt\"\n", chain);
	EXPECT_EQ(Count("Include: recursive include of 'xlat/chain31.txt'"), 1) << printed.text;
	EXPECT_EQ(xlat.LineEntries.Size(), 41u) << "chain0 to chain30 read";
}

TEST_F(XlatLanguage, LongWordsAreCut)
{
	const std::string longName(200, 'n');
	Parse("include \"" + longName + "\"\ndefine " + longName + "x (3)\n1 = 0, 11(" + std::string(79, 'n') + ")\n");
	EXPECT_EQ(Count("xlat/test.txt, line 0: String too long, truncated\n"), 1) << printed.text;
	EXPECT_EQ(Count("Lump '" + std::string(79, 'n') + "' not found"), 1) << printed.text;
	EXPECT_EQ(xlat.LineEntries[1].Args[0], 3) << "a name cut to 79 characters";
}

TEST_F(XlatLanguage, TranslatorsAreCachedWithTheirOwnSymbols)
{
	Mount({ { "xlat/cached_one.txt", "define ONLYHERE (4)\nsector 1 = ONLYHERE;\n;\n" },
		{ "xlat/cached_two.txt", "sector 1 = ONLYHERE;\n" } });
	FXlatTranslator* first = P_LoadTranslator("xlat/cached_one.txt");
	EXPECT_EQ(Count("syntax error"), 1);
	EXPECT_EQ(P_LoadTranslator("xlat/cached_one.txt"), first);
	EXPECT_EQ(Count("syntax error"), 1) << "parsed once";
	EXPECT_EQ(first->SectorEntries[1].Type, 4);

	FXlatTranslator* second = P_LoadTranslator("xlat/cached_two.txt");
	EXPECT_NE(second, first);
	EXPECT_EQ(Count("Unknown constant 'ONLYHERE'"), 1) << printed.text;
}

namespace
{
// The engine archive's translators, read from the source tree.
std::string ReadDataFile(const char* relative)
{
	std::ifstream file(std::filesystem::path(VELMOR_SOURCE_DIR) / "data/velmor" / relative);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

struct DoomTranslator : XlatLanguage
{
	FLevelLocals level;

	void SetUp() override
	{
		Mount({ { "xlat/doom_base.txt", ReadDataFile("xlat/doom_base.txt") },
			{ "xlat/base_defines.txt", ReadDataFile("xlat/base_defines.txt") } });
		P_ParseTranslator("xlat/doom_base.txt", &xlat);
		level.Translator = &xlat;
	}

	line_t Translate(int type, int tag, uint16_t flags = 0)
	{
		line_t line;
		maplinedef_t record{ 0, 1, flags, int16_t(type), int16_t(tag), { 0, 0xFFFF } };
		level.TranslateLineDef(&line, &record, -1);
		return line;
	}
};
}

TEST_F(DoomTranslator, ParsesCleanly)
{
	EXPECT_EQ(printed.text, "");
	EXPECT_EQ(xlat.LineEntries.Size(), 348u);
	EXPECT_EQ(xlat.RangeCount, 7);
	for (unsigned type = 1; type <= 141; type++)
	{
		EXPECT_NE(xlat.LineEntries[type].Special, 0) << "line type " << type;
	}
}

TEST_F(DoomTranslator, WellKnownLineTypes)
{
	struct Case
	{
		int type;
		const char* special;
		unsigned activation;
		bool repeat;
		int args[5];
	};
	const Case cases[] = {
		{ 1, "Door_Raise", 2, true, { 0, 16, 150, 5, 0 } },
		{ 2, "Door_Open", 1, false, { 5, 16, 0, 0, 0 } },
		{ 11, "Exit_Normal", 2, false, { 0, 0, 0, 0, 0 } },
		{ 26, "Door_LockedRaise", 2, true, { 0, 16, 150, 130, 5 } },
		{ 36, "Floor_LowerToHighest", 1, false, { 5, 32, 136, 0, 0 } },
		{ 46, "Door_Open", 40, true, { 5, 16, 0, 0, 0 } },
		{ 48, "Scroll_Texture_Left", 1, false, { 64, 0, 0, 0, 0 } },
		{ 52, "Exit_Normal", 1, false, { 0, 0, 0, 0, 0 } },
		{ 62, "Plat_DownWaitUpStayLip", 2, true, { 5, 32, 105, 0, 0 } },
		{ 88, "Plat_DownWaitUpStayLip", 1, true, { 5, 32, 105, 0, 0 } },
		{ 97, "Teleport", 1, true, { 0, 5, 0, 0, 0 } },
		{ 117, "Door_Raise", 2, true, { 0, 64, 150, 5, 0 } },
		{ 125, "Teleport", 4, false, { 0, 5, 0, 0, 0 } },
		{ 141, "Ceiling_CrushAndRaiseSilentA", 1, false, { 5, 8, 8, 10, 0 } },
		{ 243, "Teleport_Line", 1, false, { 5, 5, 0, 0, 0 } },
	};
	for (const Case& c : cases)
	{
		const line_t line = Translate(c.type, 5);
		EXPECT_EQ(line.special, P_FindLineSpecial(c.special)) << c.type;
		EXPECT_EQ(line.activation, c.activation) << c.type;
		EXPECT_EQ((line.flags & 0x200) != 0, c.repeat) << c.type;
		for (int k = 0; k < 5; k++) EXPECT_EQ(line.args[k], c.args[k]) << c.type << " arg " << k;
	}
	EXPECT_EQ(Translate(1, 0).flags & 0x2000, 0x2000u) << "monsters open doors";
	EXPECT_EQ(Translate(103, 0, 0x200).activation, 64u) << "pass-through use";
	EXPECT_EQ(Translate(0, 0, 0x1 | 0x4 | 0x20 | 0x1000).flags, 0x1u | 0x4u | 0x20u);
}

TEST_F(DoomTranslator, GeneralisedLineTypes)
{
	// Door, normal speed, open-stay, monsters, repeatable switch.
	line_t door = Translate(0x3c00 | 0x08 | 0x20 | 0x80 | 3, 7);
	EXPECT_EQ(door.special, 202);
	EXPECT_EQ(door.args[0], 7);
	EXPECT_EQ(door.args[1], 32);
	EXPECT_EQ(door.args[2], 0x41);
	EXPECT_EQ(door.args[3], 8);
	EXPECT_EQ(door.activation, 2u);
	EXPECT_EQ(door.flags, 0x200u | 0x2000u);
	// The same as a manual door: the tag lights sectors.
	EXPECT_EQ(Translate(0x3c00 | 7, 7).args[2], 0x40 | 0x80);

	// Locked door, blue card or skull.
	line_t locked = Translate(0x3800 | 0x200 | 0x80 | 6, 3);
	EXPECT_EQ(locked.special, 202);
	EXPECT_EQ(locked.args[4], 130);
	EXPECT_EQ(Translate(0x3800 | 6, 3).args[4], 100) << "any key";

	// Floor: turbo, up, to 32 units, crushing, walk once.
	line_t floor = Translate(0x6000 | 0x18 | 0x40 | 0x380 | 0x1000 | 0, 4);
	EXPECT_EQ(floor.special, 200);
	EXPECT_EQ(floor.args[0], 4);
	EXPECT_EQ(floor.args[1], 64);
	EXPECT_EQ(floor.args[2], 32);
	EXPECT_EQ(floor.args[3], 0);
	EXPECT_EQ(floor.args[4], 8 | 16);
	EXPECT_EQ(floor.activation, 1u);
	// Monsters may walk over a floor trigger that changes nothing.
	EXPECT_EQ(Translate(0x6000 | 0x20 | 1, 4).activation, 128u);

	line_t lift = Translate(0x3400 | 0x300 | 0x40 | 2, 9);
	EXPECT_EQ(lift.special, 203);
	EXPECT_EQ(lift.args[2], 24);
	EXPECT_EQ(lift.args[3], 4);
	EXPECT_EQ(Translate(0x3000 | 0x100 | 0x40 | 4, 9).args[3], 1) << "stairs up";
	EXPECT_EQ(Translate(0x2f80 | 0x40 | 4, 9).args[3], 1) << "silent crusher";
	EXPECT_EQ(Translate(0x2f80 | 4, 9).activation, 8u) << "gun trigger";
}

TEST_F(DoomTranslator, SectorTypes)
{
	EXPECT_EQ(SectorOf(1), 65);
	EXPECT_EQ(SectorOf(9), 1024);
	EXPECT_EQ(SectorOf(17), 81);
	// Boom bits: 20% damage (0x60), secret (0x80), friction (0x100) on a
	// glowing light (8).
	EXPECT_EQ(SectorOf(8 | 0x60 | 0x80 | 0x100), 72 | 0x300 | 0x400 | 0x800);
	EXPECT_EQ(SectorOf(0x200), 0x1000);
}

TEST_F(DoomTranslator, EveryLineTypeOfFreedoomIsTranslated)
{
	testsupport::ZipBuilder zip;
	zip.member("xlat/doom_base.txt", ReadDataFile("xlat/doom_base.txt"));
	zip.member("xlat/base_defines.txt", ReadDataFile("xlat/base_defines.txt"));
	const std::string archive = dir.write("xlat2.pk3", zip.build()).string();

	int checkedWads = 0;
	for (const char* wadName : { "freedoom1.wad", "freedoom2.wad" })
	{
		const auto wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / wadName;
		if (!std::filesystem::exists(wad)) continue;
		std::vector<std::string> files{ wad.string(), archive };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		xlat = FXlatTranslator();
		P_ParseTranslator("xlat/doom_base.txt", &xlat);
		checkedWads++;

		std::string untranslated;
		int lines = 0;
		for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
		{
			const char* name = fileSystem.GetFileFullName(lump);
			if (name == nullptr || strcmp(name, "LINEDEFS") != 0) continue;
			const auto data = fileSystem.ReadFile(lump);
			const int count = int(data.size() / sizeof(maplinedef_t));
			const auto* records = reinterpret_cast<const maplinedef_t*>(data.data());
			for (int i = 0; i < count; i++, lines++)
			{
				const int type = uint16_t(records[i].special);
				if (type != 0 && Translate(type, records[i].tag).special == 0)
				{
					untranslated += std::string(fileSystem.GetFileFullName(lump - 2)) + ":" + std::to_string(type) + " ";
				}
			}
		}
		EXPECT_GT(lines, 10000) << wadName;
		EXPECT_EQ(untranslated, "") << wadName;
	}
	if (checkedWads == 0) GTEST_SKIP() << "freedoom is not installed";
}
