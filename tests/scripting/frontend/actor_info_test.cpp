#include "actor_world.h"

#include <cstring>
#include <vector>

#include "support/fixtures.h"
#include "support/tempdir.h"

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/mapinfo/map_info.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/mapinfo/skills.h"
#include "world/sprites.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "utility/scanner.h"

using actortest::ActorWorld;

namespace
{

class ActorInfoTest : public ActorWorld
{
protected:
	void TearDown() override
	{
		DamageTypeDefinition::Clear();
		SkillList.Clear();
		skill = 2;
		ActorWorld::TearDown();
	}

	void ParseDamageTypes(const char* text)
	{
		FMapInfoParser parser;
		parser.sc.OpenString("mapinfo", text);
		while (parser.sc.GetString())
		{
			ASSERT_TRUE(parser.sc.Compare("damagetype")) << parser.sc.TokenText;
			parser.ParseDamageDefinition();
		}
	}
};

TEST_F(ActorInfoTest, ReplacementsFollowChainsAndStopAtCycles)
{
	PClassActor* a = Derive("ReplA");
	PClassActor* b = Derive("ReplB");
	PClassActor* c = Derive("ReplC");
	ASSERT_TRUE(SetReplacement(b, FName("ReplA")));
	ASSERT_TRUE(SetReplacement(c, FName("ReplB")));
	EXPECT_EQ(GetReplacement(a, nullptr), c);
	EXPECT_EQ(GetReplacee(c, nullptr), a);
	EXPECT_EQ(GetReplacement(c, nullptr), c);

	PClassActor* x = Derive("CycleX");
	PClassActor* y = Derive("CycleY");
	ASSERT_TRUE(SetReplacement(y, FName("CycleX")));
	ASSERT_TRUE(SetReplacement(x, FName("CycleY")));
	EXPECT_EQ(GetReplacement(x, nullptr), x);
	EXPECT_EQ(GetReplacee(x, nullptr), x);
	// The links are back after the lookup.
	EXPECT_EQ(ActorInfo(x)->Replacement, y);

	EXPECT_TRUE(SetReplacement(a, NAME_None));
	EXPECT_FALSE(SetReplacement(a, FName("NoSuchActorClass")));
	EXPECT_FALSE(SetReplacement(a, FName("Object")));
	EXPECT_EQ(ActorInfo(a)->Replacement, b);
}

TEST_F(ActorInfoTest, SkillReplacementWinsAndABrokenOneIsDroppedWithAWarning)
{
	PClassActor* imp = Derive("SkillImp");
	PClassActor* hardImp = Derive("SkillHardImp");
	FSkillInfo& hard = SkillList[SkillList.Reserve(1)];
	hard.Name = FName("Hard");
	hard.SetReplacement(FName("SkillImp"), FName("SkillHardImp"));
	hard.SetReplacedBy(FName("SkillHardImp"), FName("SkillImp"));
	hard.SetReplacement(FName("SkillHardImp"), FName("SkillMissing"));
	skill = 0;

	PrintCapture capture;
	// The skill's class is asked for its own replacement without the skill.
	EXPECT_EQ(GetReplacement(imp, nullptr), hardImp);
	EXPECT_EQ(GetReplacee(hardImp, nullptr), imp);
	EXPECT_EQ(capture.Take(), "");

	EXPECT_EQ(GetReplacement(hardImp, nullptr), hardImp);
	EXPECT_EQ(capture.Take(), "Warning: incorrect actor name in definition of skill Hard: \n"
							  "class SkillHardImp is replaced by non-existent class SkillMissing\n"
							  "Skill replacement will be ignored for this actor.\n");
	EXPECT_EQ(hard.GetReplacement(FName("SkillHardImp")), NAME_None);
	EXPECT_EQ(GetReplacement(hardImp, nullptr), hardImp);
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(ActorInfoTest, DamageFactorsApplyTheTypeOrTheDefaultAndTruncate)
{
	struct Case
	{
		const char* type;
		int damage;
		int expected;
	};
	DmgFactors factors;
	factors.Push({ FName(NAME_None), 0.5 });
	factors.Push({ FName("Fire"), 3.0 });
	factors.Push({ FName("Ice"), -1.0 });
	const Case cases[] = {
		{ "None", 7, 3 },
		{ "Plasma", 7, 3 },   // no entry: the default's factor
		{ "Fire", 7, 21 },
		{ "Ice", 7, 7 },      // negative: unchanged
		{ "Fire", -3, -9 },
	};
	for (const Case& test : cases)
	{
		EXPECT_EQ(factors.Apply(FName(test.type), test.damage), test.expected) << test.type << " " << test.damage;
	}
	EXPECT_EQ(DmgFactors().Apply(FName("Fire"), 7), 7);
}

TEST_F(ActorInfoTest, MobjDamageFactorCombinesTheActorAndTheDamageType)
{
	ParseDamageTypes("damagetype Double { factor = 2 }\n"
					 "damagetype Replacing { FACTOR 2 REPLACEFACTOR obituary \"%o burned\" noarmor }\n"
					 "damagetype Zero { FACTOR 0 }\n");
	DmgFactors halves;
	halves.Push({ FName(NAME_None), 0.5 });
	DmgFactors fireOnly;
	fireOnly.Push({ FName("Fire"), 0.25 });
	struct Case
	{
		const char* type;
		const DmgFactors* factors;
		double expected;
	};
	const Case cases[] = {
		{ "Double", &halves, 1.0 },     // 0.5 x 2
		{ "Replacing", &halves, 2.0 },
		{ "Zero", &halves, 0.0 },       // a factor of 0 replaces
		{ "Unknown", &halves, 0.5 },
		{ "None", &fireOnly, 1.0 },
		{ "Fire", &fireOnly, 0.25 },
		{ "Double", &fireOnly, 2.0 },
		{ "Unknown", &fireOnly, 1.0 },
		{ "Double", nullptr, 2.0 },
		{ "Unknown", nullptr, 1.0 },
	};
	for (const Case& test : cases)
	{
		EXPECT_DOUBLE_EQ(DamageTypeDefinition::GetMobjDamageFactor(FName(test.type), test.factors), test.expected)
			<< test.type;
	}
	EXPECT_EQ(DamageTypeDefinition::ApplyMobjDamageFactor(7, FName("Double"), &halves), 7);
	EXPECT_STREQ(DamageTypeDefinition::GetObituary(FName("Replacing")).GetChars(), "%o burned");
	EXPECT_STREQ(DamageTypeDefinition::GetObituary(FName("Zero")).GetChars(), "");
	EXPECT_TRUE(DamageTypeDefinition::IgnoreArmor(FName("Replacing")));
	EXPECT_FALSE(DamageTypeDefinition::IgnoreArmor(FName("Zero")));
	EXPECT_FALSE(DamageTypeDefinition::IgnoreArmor(FName("Unknown")));

	// A later block of the same name replaces the earlier one.
	ParseDamageTypes("damagetype Zero { FACTOR 3 }");
	EXPECT_DOUBLE_EQ(DamageTypeDefinition::Get(FName("Zero"))->DefaultFactor, 3.0);
	EXPECT_FALSE(DamageTypeDefinition::Get(FName("Zero"))->ReplaceFactor);
}

TEST_F(ActorInfoTest, UnknownDamageTypeKeywordIsAScriptError)
{
	try
	{
		ParseDamageTypes("damagetype Fire { BOGUS }");
		FAIL() << "no error";
	}
	catch (CRecoverableError& error)
	{
		EXPECT_NE(strstr(error.GetMessage(), "Unexpected data (BOGUS) in damagetype definition."), nullptr)
			<< error.GetMessage();
	}
	EXPECT_EQ(DamageTypeDefinition::Get(FName("Fire")), nullptr);
}

TEST_F(ActorInfoTest, SubclassesInheritOnlyTheListsNameAndStateUsage)
{
	PClassActor* parent = Derive("InfoParent");
	FActorInfo* info = ActorInfo(parent);
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->DoomEdNum, -1);
	SetDamageFactor(parent, FName("Fire"), 0.5);
	SetPainChance(parent, FName("Ice"), 300);
	SetPainChance(parent, FName("Slime"), -1);
	info->DisplayName = "Parent";
	info->DefaultStateUsage = 5;
	info->DoomEdNum = 3004;
	info->SpawnID = 7;
	info->GameFilter = 1;
	info->VisibleToPlayerClass.Push(parent);
	ASSERT_TRUE(SetReplacement(parent, FName("Actor")));

	PClassActor* child = Derive("InfoChild", parent);
	FActorInfo* inherited = ActorInfo(child);
	ASSERT_NE(inherited, nullptr);
	ASSERT_NE(inherited, info);
	ASSERT_EQ(inherited->DamageFactors.Size(), 1u);
	EXPECT_EQ(*inherited->DamageFactors.CheckFactor(FName("Fire")), 0.5);
	ASSERT_EQ(inherited->PainChances.Size(), 1u);
	EXPECT_EQ(inherited->PainChances[0].second, 256); // limited when added
	EXPECT_STREQ(inherited->DisplayName.GetChars(), "Parent");
	EXPECT_EQ(inherited->DefaultStateUsage, 5);
	EXPECT_EQ(inherited->VisibleToPlayerClass.Size(), 1u);
	EXPECT_EQ(inherited->DoomEdNum, -1);
	EXPECT_EQ(inherited->SpawnID, 0);
	EXPECT_EQ(inherited->GameFilter, 0);
	EXPECT_EQ(inherited->Replacee, nullptr);

	// The copies are the child's own.
	SetDamageFactor(child, FName("Fire"), 2.0);
	SetPainChance(child, FName("Ice"), -5);
	EXPECT_EQ(*info->DamageFactors.CheckFactor(FName("Fire")), 0.5);
	EXPECT_EQ(inherited->PainChances[0].second, -5);
	EXPECT_EQ(info->PainChances[0].second, 256);
}

TEST_F(ActorInfoTest, DefaultsAreCopiedFromTheParentAndTheNewPartZeroed)
{
	Defaults(actor)->health = 1000;
	Defaults(actor)->Flags |= FlagTransient;
	PClassActor* parent = Derive("DefaultsParent");
	AddVar(parent, "Extra", BuiltinInt32);
	*static_cast<int*>(Defaults(parent)->ScriptVar(FName("Extra"), nullptr)) = 17;
	Defaults(parent)->health = 60;
	PClassActor* child = Derive("DefaultsChild", parent, 8);
	EXPECT_EQ(Defaults(child)->health, 60);
	EXPECT_EQ(*static_cast<int*>(Defaults(child)->ScriptVar(FName("Extra"), nullptr)), 17);
	EXPECT_EQ(Defaults(child)->Flags & FlagTransient, uint32_t(FlagTransient));
	const uint8_t* block = child->DefaultsBlock;
	for (unsigned i = parent->InstanceSize; i < child->InstanceSize; i++)
	{
		EXPECT_EQ(block[i], 0) << i;
	}
}

TEST_F(ActorInfoTest, SpriteTableStartsWithTheThreeSpecialNamesAndNeverCachesAMiss)
{
	ResetSpriteTable();
	ASSERT_EQ(SpriteDefinitions.Size(), 3u);
	EXPECT_EQ(GetSpriteIndex("TNT1", false), 0);
	EXPECT_EQ(GetSpriteIndex("----", false), 1);
	EXPECT_EQ(GetSpriteIndex("####", false), 2);
	EXPECT_EQ(GetSpriteIndex("tnt1xyz", false), 0);

	EXPECT_EQ(GetSpriteIndex("POSS", false), -1);
	// The same name again, now with add: the earlier miss must not stick.
	EXPECT_EQ(GetSpriteIndex("POSS", true), 3);
	EXPECT_STREQ(SpriteDefinitions[3].name, "POSS");
	EXPECT_EQ(GetSpriteIndex("poss", false), 3);
	EXPECT_EQ(GetSpriteIndex("TROO"), 4);
	EXPECT_EQ(GetSpriteIndex("POSSA1"), 3);
	EXPECT_EQ(SpriteDefinitions.Size(), 5u);
	EXPECT_EQ(GetSpriteIndex("AB", true), 5);
	EXPECT_STREQ(SpriteDefinitions[5].name, "AB");
}

TEST_F(ActorInfoTest, IgnoreArmorNativeAnswersByName)
{
	ParseDamageTypes("damagetype Poison { NOARMOR }");
	const NativeFunctionRecord* record = actortest::FindNativeRecord("_DamageTypeDefinition", "IgnoreArmor");
	ASSERT_NE(record, nullptr);
	VMValue argument(FName("Poison").GetIndex());
	int result = -1;
	VMReturn ret(&result);
	EXPECT_EQ(record->Entry(&argument, 1, &ret, 1), 1);
	EXPECT_EQ(result, 1);
	argument = VMValue(FName("Fire").GetIndex());
	EXPECT_EQ(record->Entry(&argument, 1, &ret, 1), 1);
	EXPECT_EQ(result, 0);
}

}

namespace
{

class ActorNumbersTest : public ActorWorld
{
protected:
	void TearDown() override
	{
		EditorNumberMap.Clear();
		SpawnableThings.Clear();
		ClearStrifeTypes();
		AllActorClasses.Clear();
		gameinfo.gametype = 0;
		ActorWorld::TearDown();
	}
};

TEST_F(ActorNumbersTest, NumbersAreRegisteredForTheGameAndDuplicatesReported)
{
	gameinfo.gametype = GAME_Doom;
	PClassActor* first = Derive("NumFirst");
	PClassActor* second = Derive("NumSecond");
	PClassActor* heretic = Derive("NumHeretic");
	ActorInfo(first)->DoomEdNum = 3004;
	ActorInfo(first)->SpawnID = 4;
	ActorInfo(first)->ConversationID = 9;
	ActorInfo(second)->DoomEdNum = 3004;
	ActorInfo(heretic)->DoomEdNum = 66;
	ActorInfo(heretic)->SpawnID = 5;
	ActorInfo(heretic)->ConversationID = 10;
	ActorInfo(heretic)->GameFilter = GAME_Heretic;
	CollectActorClasses();
	EXPECT_NE(AllActorClasses.Find(actor), AllActorClasses.Size());
	EXPECT_NE(AllActorClasses.Find(second), AllActorClasses.Size());

	PrintCapture capture;
	StaticSetActorNums();
	EXPECT_EQ(capture.Take(), "\034GEditor number 3004 defined twice for classes 'NumSecond' and 'NumFirst'\n");
	ASSERT_NE(FindEditorNumber(3004), nullptr);
	EXPECT_EQ(FindEditorNumber(3004)->Type, second);
	EXPECT_EQ(FindEditorNumber(3004)->Special, -2);
	EXPECT_EQ(FindEditorNumber(66), nullptr);
	ASSERT_NE(SpawnableThings.CheckKey(4), nullptr);
	EXPECT_EQ(*SpawnableThings.CheckKey(4), first);
	EXPECT_EQ(SpawnableThings.CheckKey(5), nullptr);
	// Conversations do not depend on the game.
	ASSERT_NE(StrifeTypes.CheckKey(10), nullptr);
	EXPECT_EQ(*StrifeTypes.CheckKey(10), heretic);
}

}

namespace
{

class AltHudTest : public ActorWorld
{
protected:
	void TearDown() override
	{
		fileSystem.DeleteAll();
		ActorWorld::TearDown();
	}
};

TEST_F(AltHudTest, ConfigurationLumpsSetItemIconsAndReportBadClasses)
{
	PClassActor* inventory = Derive("Inventory");
	AddVar(inventory, "AltHUDIcon", BuiltinTextureID);
	PClassActor* medkit = Derive("AltMedkit", inventory);
	*static_cast<int*>(Defaults(medkit)->ScriptVar(FName("AltHUDIcon"), nullptr)) = 77;
	Derive("AltDecoration");

	testsupport::TempDir folder;
	const std::vector<uint8_t> wad = testsupport::WadBuilder()
		.lump("ALTHUDCF", "Health MISSING\nAltMedkit 0\nAltDecoration SOMEPIC\nGhostItem SOMEPIC\nBerserk NULL\n")
		.build();
	const auto path = folder.write("althud.wad", wad);
	ASSERT_TRUE(fileSystem.InitSingleFile(path.string().c_str()));

	PrintCapture capture;
	InitAltHudIcons();
	EXPECT_EQ(capture.Take(), "Invalid item class 'AltDecoration' in ALTHUDCF\nUnknown item class 'GhostItem' in ALTHUDCF\n");
	// "0" clears the icon; graphics that do not exist leave the defaults.
	EXPECT_EQ(*static_cast<int*>(Defaults(medkit)->ScriptVar(FName("AltHUDIcon"), nullptr)), -1);
	EXPECT_EQ(AltHudHealthIcon, -1);
	EXPECT_EQ(AltHudBerserkIcon, -1);
}

}
