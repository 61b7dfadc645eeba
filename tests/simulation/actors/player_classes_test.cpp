// The player-class list built from the game definition, colour sets and
// pain flashes looked up through a class's ancestors, the class natives and
// the skin choice for a class.

#include "support/actor_fixtures.h"

#include <string>

#include "world/user_info.h"
#include "level/gamedefs/game_info.h"
#include "simulation/actors/skin_choice.h"
#include "scripting/frontend/actor_properties.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

namespace
{

class PlayerClassListTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		savedNames = gameinfo.PlayerClassNames;
		pawn = Derive("PlayerPawn");
		PlayerClasses.Clear();
		ClearColorSetsAndPainFlashes();
	}

	void TearDown() override
	{
		PlayerClasses.Clear();
		ClearColorSetsAndPainFlashes();
		gameinfo.PlayerClassNames = savedNames;
		ActorFixture::TearDown();
	}

	PClassActor* NamedPawn(const char* name, const char* displayName, PClassActor* parent = nullptr)
	{
		PClassActor* cls = Derive(name, parent != nullptr ? parent : pawn);
		SetPlayerClassDisplayName(cls, displayName);
		return cls;
	}

	static FPlayerColorSet Set(const char* name, uint8_t first)
	{
		FPlayerColorSet set;
		set.Name = name != nullptr ? FName(name) : FName(NAME_None);
		set.FirstColor = first;
		return set;
	}

	static int CallClassNative(const char* name, FPlayerClass* self, VMValue argument)
	{
		const NativeFunctionRecord* record = actortest::FindNativeRecord("FPlayerClass", name);
		EXPECT_NE(record, nullptr) << name;
		if (record == nullptr)
		{
			return 0;
		}
		VMValue params[] = { VMValue(static_cast<void*>(self)), argument };
		int result = 0;
		VMReturn ret(&result);
		record->Entry(params, 2, &ret, 1);
		return result;
	}

	TArray<FName> savedNames;
	PClassActor* pawn = nullptr;
};

}

TEST_F(PlayerClassListTest, TheGameDefinitionKeepsOnlyNamedPawnClasses)
{
	PClassActor* marine = NamedPawn("TestMarine", "Marine");
	PClassActor* hidden = NamedPawn("TestHidden", "Hidden");
	Defaults(hidden)->flags6 |= MF6_NOMENU;
	NamedPawn("TestNameless", "");
	Derive("TestRock");
	gameinfo.PlayerClassNames.Clear();
	for (const char* name : { "TestMarine", "NoSuchClass", "TestRock", "TestNameless", "TestHidden" })
	{
		gameinfo.PlayerClassNames.Push(FName(name));
	}
	PlayerClasses.Push(FPlayerClass());

	PrintCapture printed;
	SetupPlayerClasses();

	ASSERT_EQ(PlayerClasses.Size(), 2u) << "the list is rebuilt, not appended to";
	EXPECT_EQ(PlayerClasses[0].Type, marine);
	EXPECT_EQ(PlayerClasses[0].Flags, 0u);
	EXPECT_EQ(PlayerClasses[1].Type, hidden);
	EXPECT_EQ(PlayerClasses[1].Flags, uint32_t(PCF_NOMENU));
	EXPECT_EQ(printed.Take(), "Unknown player class 'NoSuchClass'\n"
							  "Invalid player class 'TestRock'\n"
							  "Missing displayname for player class 'TestNameless'\n");

	testsupport::RunCommand("playerclasses");
	EXPECT_EQ(printed.Take(), "  0: Class = TestMarine, Name = Marine\n  1: Class = TestHidden, Name = Hidden\n");
}

TEST_F(PlayerClassListTest, ColourSetsFollowTheNewestDefinitionOfEachClassLine)
{
	PClassActor* base = NamedPawn("TestBase", "Base");
	PClassActor* sub = NamedPawn("TestSub", "Sub", base);
	PClassActor* other = NamedPawn("TestOther", "Other");
	ColorSets.Push({ base, 0, Set("Green", 10) });
	ColorSets.Push({ base, 1, Set("Gray", 20) });
	ColorSets.Push({ base, 2, Set("Brown", 30) });
	ColorSets.Push({ sub, 1, Set(nullptr, 0) });
	ColorSets.Push({ sub, 2, Set("Red", 40) });

	TArray<int> numbers;
	EnumColorSets(sub, &numbers);
	EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), (std::vector<int> { 0, 2 }));
	EnumColorSets(base, &numbers);
	EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), (std::vector<int> { 0, 1, 2 }));
	EnumColorSets(other, &numbers);
	EXPECT_EQ(numbers.Size(), 0u);
	EnumColorSets(nullptr, &numbers);
	EXPECT_EQ(numbers.Size(), 0u);

	EXPECT_EQ(GetColorSet(sub, 1), nullptr) << "cleared for the subclass";
	ASSERT_NE(GetColorSet(base, 1), nullptr);
	EXPECT_EQ(GetColorSet(sub, 2)->FirstColor, 40);
	EXPECT_EQ(GetColorSet(base, 2)->FirstColor, 30) << "a subclass's redefinition stays its own";
	EXPECT_EQ(GetColorSet(sub, 0)->FirstColor, 10);
	EXPECT_EQ(GetColorSet(base, 7), nullptr);

	FPlayerClass entry;
	entry.Type = sub;
	EXPECT_EQ(CallClassNative("GetColorSetName", &entry, VMValue(2)), FName("Red").GetIndex());
	EXPECT_EQ(CallClassNative("GetColorSetName", &entry, VMValue(1)), int(NAME_None));
	const NativeFunctionRecord* enumerate = actortest::FindNativeRecord("FPlayerClass", "EnumColorSets");
	ASSERT_NE(enumerate, nullptr);
	TArray<int> out;
	out.Push(99);
	VMValue params[] = { VMValue(static_cast<void*>(&entry)), VMValue(static_cast<void*>(&out)) };
	enumerate->Entry(params, 2, nullptr, 0);
	EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int> { 0, 2 }));
}

TEST_F(PlayerClassListTest, PainFlashesAndSkinsOfAClass)
{
	PClassActor* base = NamedPawn("TestFlashBase", "Base");
	PClassActor* sub = NamedPawn("TestFlashSub", "Sub", base);
	PainFlashes.Push({ base, FName("Fire"), PalEntry(0x80ff0000) });
	PainFlashes.Push({ sub, FName("Fire"), PalEntry(0x8000ff00) });
	EXPECT_EQ(GetPainFlash(sub, FName("Fire")), 0x8000ff00u);
	EXPECT_EQ(GetPainFlash(base, FName("Fire")), 0x80ff0000u);
	EXPECT_EQ(GetPainFlash(base, FName("Ice")), 0u);

	AActor* body = Spawn(sub);
	const NativeFunctionRecord* native = actortest::FindNativeRecord("APlayerPawn", "GetPainFlashForType");
	ASSERT_NE(native, nullptr);
	int color = 0;
	VMReturn ret(&color);
	VMValue params[] = { VMValue(static_cast<DObject*>(body)), VMValue(FName("Fire").GetIndex()) };
	native->Entry(params, 2, &ret, 1);
	EXPECT_EQ(uint32_t(color), 0x8000ff00u);

	FPlayerClass entry;
	entry.Type = base;
	entry.Skins.Push(3);
	EXPECT_TRUE(entry.CheckSkin(3));
	EXPECT_FALSE(entry.CheckSkin(2));
	EXPECT_EQ(CallClassNative("CheckSkin", &entry, VMValue(3)), 1);
	EXPECT_EQ(CallClassNative("CheckSkin", &entry, VMValue(4)), 0);
	body->Destroy();
}

TEST_F(PlayerClassListTest, SkinsAreChosenByNameForTheClass)
{
	PClassActor* first = NamedPawn("TestSkinFirst", "First");
	PClassActor* second = NamedPawn("TestSkinSecond", "Second");
	PlayerClasses.Push(FPlayerClass());
	PlayerClasses.Push(FPlayerClass());
	PlayerClasses[0].Type = first;
	PlayerClasses[1].Type = second;
	for (const char* name : { "base0", "base1", "Stealth", "Armored", "StealthOperativeOne" })
	{
		FPlayerSkin skin;
		skin.SkinName = name;
		PlayerSkins.Push(skin);
	}
	PlayerClasses[1].Skins.Push(2);
	PlayerClasses[1].Skins.Push(4);

	struct Case
	{
		const char* name;
		int playerClass;
		int expected;
	};
	const Case cases[] = {
		{ "base", 1, 1 },
		{ "stealth", 1, 2 },
		{ "Stealth", 0, 0 },     // the first class does not take it
		{ "Armored", 1, 1 },     // nor does the second take this one
		{ "Nothing", 1, 1 },
		{ "StealthOperativeTwo", 1, 1 }, // names are compared whole
		{ "stealthoperativeone", 1, 4 },
		{ "base", 9, 0 },        // a class number from a peer outside the list
		{ "Stealth", -3, 0 },
	};
	for (const Case& test : cases)
	{
		EXPECT_EQ(R_FindSkin(test.name, test.playerClass), test.expected) << test.name << " " << test.playerClass;
	}
}

TEST_F(PlayerClassListTest, UserSettingsNameClassesAndSkinsOfTheLists)
{
	PClassActor* fighter = NamedPawn("TestFighter", "Fighter");
	PClassActor* cleric = NamedPawn("TestCleric", "Cleric");
	EXPECT_EQ(D_PlayerClassToInt("Cleric"), 0) << "one class or none leaves nothing to choose";
	PlayerClasses.Push(FPlayerClass());
	PlayerClasses.Push(FPlayerClass());
	PlayerClasses[0].Type = fighter;
	PlayerClasses[1].Type = cleric;
	EXPECT_EQ(D_PlayerClassToInt("cleric"), 1);
	EXPECT_EQ(D_PlayerClassToInt("Fighter"), 0);
	EXPECT_EQ(D_PlayerClassToInt("Random"), -1);
	EXPECT_EQ(D_PlayerClassToInt("Mage"), -1);

	for (const char* name : { "base0", "base1", "Stealth" })
	{
		FPlayerSkin skin;
		skin.SkinName = name;
		PlayerSkins.Push(skin);
	}
	PlayerClasses[1].Skins.Push(2);
	players[3].userinfo.Reset(3);
	EXPECT_EQ(players[3].userinfo.SkinChanged("stealth", 1), 2);
	EXPECT_EQ(players[3].userinfo.GetSkin(), 2);
	EXPECT_EQ(players[3].userinfo.SkinChanged("stealth", 0), 0);
	const std::string strings = D_GetUserInfoStrings(3).GetChars();
	EXPECT_NE(strings.find("\\skin\\base0"), std::string::npos) << strings;
	players[3].userinfo.SkinNumChanged(2);
	players[3].userinfo.PlayerClassChanged("Cleric");
	const std::string chosen = D_GetUserInfoStrings(3).GetChars();
	EXPECT_NE(chosen.find("\\skin\\Stealth"), std::string::npos) << chosen;
	EXPECT_NE(chosen.find("\\playerclass\\Cleric"), std::string::npos) << chosen;
	// A number from a peer beyond the lists.
	players[3].userinfo.SkinNumChanged(40);
	EXPECT_NE(std::string(D_GetUserInfoStrings(3).GetChars()).find("\\skin\\base"), std::string::npos);
	players[3].userinfo.Clear();
}
