// Old-style line records and sector types in the engine's form, through a
// translator's flag, simple-line and sector tables.
#include <gtest/gtest.h>

#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "level/setup/line_translator.h"
#include "support/print_capture.h"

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
	xlat.LineEntries[4] = { 13, 7 << 1, {} };
	EXPECT_EQ(Translate(0, 4, 0).activation, 40u) << "activation code 7";
	xlat.LineEntries[5] = { 13, 4 << 1, {} };
	EXPECT_EQ(Translate(0, 5, 0).activation, 16u) << "activation code 4";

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

namespace
{
// Generalised ranges and argument expressions, as a translator's tables hold
// them.
struct GeneralisedTranslation : Translation
{
	void SetUp() override
	{
		Translation::SetUp();
		FXlatRange& doors = xlat.Ranges[0];
		doors = { 0x3c00, 0x3fff, 202, {} };
		FXlatArgRule kind;
		kind.Target = 1; // args[2]
		kind.Mask = 0x60;
		kind.ListCount = 3;
		kind.Keys[0] = 0x20, kind.Values[0] = 1;
		kind.Keys[1] = 0x40, kind.Values[1] = 2;
		kind.Keys[2] = 0x20, kind.Values[2] = 9; // the same key again: the later wins
		doors.Rules.Push(kind);
		FXlatArgRule monsters;
		monsters.Target = 4;
		monsters.OrValue = true;
		monsters.Mask = 0x80;
		monsters.ListCount = 1;
		monsters.Keys[0] = 0x80, monsters.Values[0] = 0x10;
		doors.Rules.Push(monsters);
		FXlatRange& floors = xlat.Ranges[1];
		floors = { 0x6000, 0x7fff, 200, {} };
		FXlatArgRule speed;
		speed.Target = 0;
		speed.Constant = 16;
		floors.Rules.Push(speed);
		FXlatArgRule crush; // a list that matches nothing leaves the argument
		crush.Target = 0;
		crush.Mask = 0x1000;
		crush.ListCount = 1;
		crush.Keys[0] = 0x1000, crush.Values[0] = 99;
		floors.Rules.Push(crush);
		FXlatArgRule monstersToo = monsters;
		monstersToo.Mask = 0x20;
		monstersToo.Keys[0] = 0x20;
		floors.Rules.Push(monstersToo);
		xlat.RangeCount = 2;
	}
};
}

TEST_F(GeneralisedTranslation, RangesGiveTriggerArgumentsAndFlags)
{
	// Manual door (trigger 7, repeatable use) of kind 1 that monsters use.
	line_t door = Translate(0, int16_t(0x3c00 | 0x80 | 0x20 | 7), 12);
	EXPECT_EQ(door.special, 202);
	EXPECT_EQ(door.args[0], 12) << "Generic_Door keeps the tag as a light tag";
	EXPECT_EQ(door.args[2], 9 | 0x80);
	EXPECT_EQ(door.activation, 2u);
	EXPECT_EQ(door.flags, 0x200u | 0x2000u);
	EXPECT_EQ(Translate(0x10, int16_t(0x3c00 | 6), 12).activation, 64u) << "pass-through use";

	// A door trigger on another special loses its tag.
	line_t floorUse = Translate(0, int16_t(0x6000 | 6), 12);
	EXPECT_EQ(floorUse.special, 200);
	EXPECT_EQ(floorUse.args[0], 0);
	EXPECT_EQ(floorUse.args[1], 16);

	// Walk triggers: monsters let anything cross; impact triggers.
	EXPECT_EQ(Translate(0, int16_t(0x6000 | 0x20 | 1), 3).activation, 128u);
	line_t walk = Translate(0, int16_t(0x6000 | 1), 3);
	EXPECT_EQ(walk.activation, 1u);
	EXPECT_EQ(walk.args[0], 3);
	EXPECT_EQ(walk.flags, 0x200u);
	EXPECT_EQ(Translate(0, int16_t(0x6000 | 4), 3).activation, 8u);

	// Outside every range and the table: nothing.
	line_t none = Translate(0, int16_t(0x2000), 3);
	EXPECT_EQ(none.special, 0);
	EXPECT_EQ(none.args[0], 0);
}

TEST_F(GeneralisedTranslation, ArgumentExpressionsReadTheTagWithWrapAround)
{
	// (tag * 2) - 1; tag / 0; -(tag % -1) | (INT_MIN / -1).
	const int nodes[] = { XEXP_Tag, 2, XEXP_Const, XEXP_Mul, 1, XEXP_Const, XEXP_Sub, // root 6
		XEXP_Tag, 0, XEXP_Const, XEXP_Div,                                           // root 10
		XEXP_Tag, -1, XEXP_Const, XEXP_Mod, XEXP_Neg, int(0x80000000u), XEXP_Const, -1, XEXP_Const, XEXP_Div,
		XEXP_Or }; // root 21
	for (int node : nodes) xlat.ExprNodes.Push(node);
	xlat.LineEntries[3] = { 80, (XLAT_ARG_EXPRESSION << 20) | (XLAT_ARG_EXPRESSION << 22) | (XLAT_ARG_EXPRESSION << 24),
		{ 6, 10, 21, 0, 0 } };
	PrintCapture printed;
	line_t line = Translate(0, 3, 21);
	EXPECT_EQ(line.special, 80);
	EXPECT_EQ(line.args[0], 41);
	EXPECT_EQ(line.args[1], 0);
	EXPECT_EQ(line.args[2], int(0x80000000u));
	EXPECT_EQ(printed.Take(), "Xlat: Division by 0 for line type 3\n");
}

TEST_F(Translation, SectorShiftsOutsideTheWordDropTheBits)
{
	xlat.SectorRules.Push({ 0x60, 1, 40 });
	xlat.SectorRules.Push({ 0x180, -1, -3 });
	EXPECT_EQ(level.TranslateSectorSpecial(1 | 0x40), 65);
	EXPECT_EQ(level.TranslateSectorSpecial(1 | 0x100), 65);
}
