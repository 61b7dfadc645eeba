// Finishing the patches: pickup classes, sprite numbers, texts and the
// weapons' ammunition use; the pickup class's type lookup.

#include "dehacked_fixture.h"

#include <filesystem>

#include "world/actor_info.h"

namespace
{

using dehtest::DehackedWorld;
using dehtest::FirstBFGFrame;
using dehtest::FirstPistolFrame;

TEST_F(DehackedWorld, SpecialThingsBecomeNumberedPickups)
{
	EXPECT_EQ(Apply("Thing 2\nBits = SPECIAL\nThing 3\nBits = SPECIAL+SOLID\n"), 1);
	Finish();
	PClass* first = PClass::FindClass("DehackedPickup0");
	PClass* second = PClass::FindClass("DehackedPickup1");
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_TRUE(first->IsDescendantOf(pickup));
	EXPECT_EQ(ActorInfo(monster)->Replacement, first);
	EXPECT_EQ(ActorInfo(first)->Replacee, monster);
	EXPECT_EQ(ActorInfo(barrel)->Replacement, second);
	EXPECT_EQ(Defaults(second)->flags, uint32_t(MF_SPECIAL | MF_SOLID));
	EXPECT_EQ(GetDefaultByType(second)->GetClass(), second);
}

TEST_F(DehackedWorld, TakenPickupNamesAreSkippedButNotForever)
{
	Make("DehackedPickup0");
	EXPECT_EQ(Apply("Thing 2\nBits = SPECIAL\n"), 1);
	Finish();
	EXPECT_EQ(ActorInfo(monster)->Replacement, PClass::FindClass("DehackedPickup1"));

	for (int i = 2; i < 1100; i++)
	{
		Make(("DehackedPickup" + std::to_string(i)).c_str());
	}
	EXPECT_EQ(Apply("Thing 3\nBits = SPECIAL\n"), 1);
	const std::string finished = Finish();
	EXPECT_NE(finished.find("Could not create a pickup class for Barrel\n"), std::string::npos) << finished;
	EXPECT_EQ(ActorInfo(barrel)->Replacement, nullptr);
}

TEST_F(DehackedWorld, WeaponAmmoUseFollowsTheFireSequence)
{
	const int bfgFire = FirstBFGFrame + 2;
	EXPECT_EQ(Apply("Weapon 1\nShooting frame = " + std::to_string(bfgFire) + "\n[CODEPTR]\nFrame " +
		std::to_string(bfgFire + 1) + " = FireBFG\n"), 1);
	Finish();
	EXPECT_EQ(*Var<int>(bfg, "AmmoUse1"), 40);
	EXPECT_TRUE(*Var<bool>(bfg, "bDehAmmo"));
	// The pistol's Fire states loop without a fire function.
	EXPECT_EQ(*Var<int>(pistol, "AmmoUse1"), 0);
}

TEST_F(DehackedWorld, ExplicitAmmoUseAndConsumeAmmoKeepTheValue)
{
	EXPECT_EQ(Apply("Weapon 1\nAmmo use = 9\n[CODEPTR]\nFrame " + std::to_string(FirstPistolFrame + 1) +
		" = A_ConsumeAmmo\nFrame " + std::to_string(FirstPistolFrame + 2) + " = FirePistol\n"), 1);
	Finish();
	EXPECT_EQ(*Var<int>(bfg, "AmmoUse1"), 9);
	EXPECT_FALSE(Defaults(bfg)->flags6 & MF6_INTRYMOVE);
	EXPECT_EQ(*Var<int>(pistol, "AmmoUse1"), 7);
	EXPECT_FALSE(pistolStates[1].StateFlags & STF_CONSUMEAMMO);
	EXPECT_EQ(WeaponNames.Size(), 0u);
}

TEST_F(DehackedWorld, PerAmmoScalesWeaponsThenFinishWorksOutUse)
{
	EXPECT_EQ(Apply("Ammo 0\nPer ammo = 20\n"), 1);
	EXPECT_EQ(*Var<int>(pistol, "AmmoGive1"), 40);
}

TEST_F(DehackedWorld, SpriteNumbersResolveAtTheEnd)
{
	EXPECT_EQ(Apply("Frame 2\nSprite number = 500\nFrame 3\nSprite number = 2\n[SPRITES]\n9 = ZZZZ\n"
		"Frame 4\nSprite number = 9\n"), 1);
	GetSpriteIndex("ZZZZ", false);
	const int before = monsterStates[1].sprite;
	const std::string finished = Finish();
	EXPECT_NE(finished.find("Frame 2: Sprite 500 out of range\n"), std::string::npos) << finished;
	EXPECT_EQ(monsterStates[1].sprite, before);
	EXPECT_EQ(monsterStates[2].sprite, GetSpriteIndex("MEDI", false));
	EXPECT_EQ(monsterStates[3].sprite, GetSpriteIndex("ZZZZ", false));
	EXPECT_EQ(PendingSpriteNumbers.CountUsed(), 0u);
}

TEST_F(DehackedWorld, FinishInstallsTheTextsAndFreesTheTables)
{
	EXPECT_EQ(Apply("[STRINGS]\nGOTMEDIKIT = Stitches!\nThing 2\nInitial frame = 3\n"), 1);
	Finish();
	EXPECT_STREQ(LocalStrings.GetString("GOTMEDIKIT"), "Stitches!");
	EXPECT_EQ(StateMap.Size(), 0u);
	EXPECT_EQ(PatchStrings.CountUsed(), 0u);
	EXPECT_EQ(DefaultStringsCopy.CountUsed(), 0u);
	EXPECT_TRUE(monsterStates[0].UseFlags & 0x10);
	EXPECT_TRUE(Defaults(medikit)->flags8 & MF8_RETARGETAFTERSLAM);
}

TEST_F(DehackedWorld, FinishWithoutPatchesChangesNothing)
{
	const uint32_t flags = Defaults(monster)->flags;
	Finish();
	EXPECT_EQ(Defaults(monster)->flags, flags);
	EXPECT_NE(LocalStrings.languageTables.CheckKey(dehacked_table), nullptr);
}

TEST_F(DehackedWorld, DetermineTypeFindsTheClassBySprite)
{
	auto* item = static_cast<AActor*>(pickup->CreateNew());
	item->sprite = GetSpriteIndex("MEDI", false);
	EXPECT_EQ(DehackedPickupType(item), medikit);
	item->sprite = GetSpriteIndex("TROO", false);
	EXPECT_EQ(DehackedPickupType(item), nullptr);
	// A pickup sprite renamed by a Text block keeps being found.
	EXPECT_EQ(Apply("Text 4 4\nMEDIZMED\n"), 1);
	item->sprite = GetSpriteIndex("ZMED", false);
	EXPECT_EQ(DehackedPickupType(item), medikit);
	const auto* record = actortest::FindNativeRecord("ADehackedPickup", "DetermineType");
	ASSERT_NE(record, nullptr);
	VMValue params[1] = {VMValue(static_cast<void*>(nullptr))};
	EXPECT_THROW(record->Entry(params, 1, nullptr, 0), CVMAbortException);
}

TEST_F(DehackedWorld, FreedoomPatchApplies)
{
	const std::filesystem::path wad = "/usr/share/games/doom/freedoom2.wad";
	if (!std::filesystem::exists(wad))
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	std::vector<FState> block(1000);
	PClassActor* owner = Make("BigBlock");
	Block(owner, block.data(), int(block.size()), "Spawn", 0);
	testsupport::WadBuilder base;
	base.lump("DEHSUPP", "StateMap { BigBlock, Spawn, 1000 };\nInfoNames { BigBlock };\nOrgSprNames { TROO };\n");
	const std::string support = dir.write("support.wad", base.build()).string();
	fileSystem.DeleteAll();
	std::vector<std::string> files = {support, wad.string()};
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	BaseGameLastFile = 1;
	PrintCapture capture;
	EXPECT_EQ(D_LoadDehLumps(DehFromBaseGame, 0), 1) << capture.text;
	EXPECT_NE(capture.text.find("Patch installed\n"), std::string::npos);
	// Some frame of the range was changed by the patch.
	bool changed = false;
	for (const FState& state : block)
	{
		changed |= state.GetDehacked();
	}
	EXPECT_TRUE(changed);
	D_ClearDehacked();
	ClearOwnedStates();
}

}
