// Old-style line records and sector types in the engine's form, through a
// translator's flag, simple-line and sector tables.
#include <gtest/gtest.h>

#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "level/setup/line_translator.h"

namespace
{
struct Translation : testing::Test
{
	FXlatTranslator xlat;
	FLevelLocals level;

	void SetUp() override
	{
		level.Translator = &xlat;
		xlat.FlagEntries[0].Value = 0x1;            // blocking
		xlat.FlagEntries[1].Value = int(0x80000001); // into flags2
		xlat.FlagEntries[2].Value = int(0x80000000); // still flags
		xlat.FlagEntries[3] = { XLAT_FLAG_ALPHA25, false };
		xlat.FlagEntries[4] = { XLAT_FLAG_PASSTHROUGH, false };
		xlat.FlagEntries[5].Value = 0x20;           // secret
		xlat.FlagEntries[15] = { ~0x1, true };      // masks out blocking
		xlat.LineEntries.Resize(12);
		// Type 1: repeatable use (code 1) with monsters, tag and constant args.
		xlat.LineEntries[1] = { 12, 0x1 | (1 << 1) | 0x10 | (XLAT_ARG_TAG << 20) | (XLAT_ARG_CONSTANT << 22) |
			(XLAT_ARG_ZERO << 24), { 99, 16, 77, 0, 0 } };
		// Type 2: activation code 3, first side only.
		xlat.LineEntries[2] = { 13, (3 << 1) | 0x20, {} };
		xlat.SectorEntries.Resize(10);
		xlat.SectorEntries[1] = { 65, true };
		xlat.SectorEntries[2] = { 66, false };
		xlat.SectorRules.Push({ 0x60, -1, 5 });
	}

	line_t Translate(uint16_t flags, int16_t type, int16_t tag, int lineIndex = -1)
	{
		line_t line;
		line.activation = 0xABC;
		maplinedef_t record{ 0, 1, flags, type, tag, { 0, 0xFFFF } };
		level.TranslateLineDef(&line, &record, lineIndex);
		return line;
	}
};
}

TEST_F(Translation, FlagBitsGoWhereTheirEntriesSay)
{
	const line_t line = Translate(0x0F, 0, 0);
	EXPECT_EQ(line.flags, 0x80000001u);
	EXPECT_EQ(line.flags2, 0x80000001u);
	EXPECT_EQ(line.alpha, 0.25);
	// A mask entry removes bits of the translated record; untranslated bits
	// never reach the line.
	EXPECT_EQ(Translate(0x8001 | 0x4000, 0, 0).flags, 0u);
}

TEST_F(Translation, LineTypesBecomeSpecialsWithActivation)
{
	line_t plain = Translate(0, 0, 7, 3);
	EXPECT_EQ(plain.special, 0);
	EXPECT_EQ(plain.args[0], 7);
	EXPECT_EQ(plain.activation, 0xABCu);
	EXPECT_TRUE(level.tagManager.LineHasID(3, 7));

	line_t door = Translate(0, 1, 5);
	EXPECT_EQ(door.special, 12);
	EXPECT_EQ(door.flags, 0x200u | 0x2000u);
	EXPECT_EQ(door.activation, 2u);
	EXPECT_EQ(door.args[0], 5);
	EXPECT_EQ(door.args[1], 16);
	EXPECT_EQ(door.args[2], 0);

	EXPECT_EQ(Translate(0x10, 1, 5).activation, 64u) << "pass-through use";
	EXPECT_EQ(Translate(0x20, 1, 5).flags & 0x2000u, 0u) << "secret use lines keep monsters out";

	line_t impact = Translate(0, 2, 0);
	EXPECT_EQ(impact.activation, 40u);
	EXPECT_EQ(impact.flags, 0x800000u);

	line_t unknown = Translate(0x1, 11, 9);
	EXPECT_EQ(unknown.special, 0);
	EXPECT_EQ(unknown.args[0], 0);
	EXPECT_EQ(unknown.flags, 0x1u);
}

TEST_F(Translation, SectorTypesThroughEntriesAndRules)
{
	EXPECT_EQ(level.TranslateSectorSpecial(1), 65);
	EXPECT_EQ(level.TranslateSectorSpecial(3), 0) << "an entry never declared";
	EXPECT_EQ(level.TranslateSectorSpecial(-128), -128);
	EXPECT_EQ(level.TranslateSectorSpecial(1 | 0x20), 65 | 1);
	EXPECT_EQ(level.TranslateSectorSpecial(2 | 0x40), 2) << "extracted bits alone";
	EXPECT_EQ(level.TranslateSectorSpecial(272), 272);
	EXPECT_EQ(level.TranslateSectorSpecial(300), (300 & ~0x20) | 1) << "a rule applies beyond the table too";
	FLevelLocals untranslated;
	EXPECT_EQ(untranslated.TranslateSectorSpecial(7), 7);
}
