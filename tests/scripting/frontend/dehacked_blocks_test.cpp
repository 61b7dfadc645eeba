// The DeHackEd blocks: things, frames, sprites, ammunition, weapons, the Misc
// values and the texts.

#include "dehacked_fixture.h"

#include "world/actor_info.h"

namespace
{

using dehtest::DehackedWorld;
using dehtest::FirstPistolFrame;

TEST_F(DehackedWorld, ThingBitsTranslateTheOldFlagWord)
{
	EXPECT_EQ(Apply("Thing 2\nBits = SOLID+SHOOTABLE|COUNTKILL\n"), 1);
	AActor* zombie = Defaults(monster);
	EXPECT_EQ(zombie->flags, uint32_t(MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL));
	EXPECT_TRUE(zombie->flags3 & MF3_ISMONSTER);
	EXPECT_TRUE(zombie->flags2 & MF2_CANPASS);

	EXPECT_EQ(Apply("Thing 1\nBits = SOLID SHOOTABLE COUNTKILL\n"), 1);
	EXPECT_EQ(Defaults(player)->flags, uint32_t(MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL | MF_FRIENDLY));
	EXPECT_FALSE(Defaults(player)->flags3 & MF3_ISMONSTER);

	// Bit 30 was "friendly" before it meant "stealth".
	EXPECT_EQ(Apply("Thing 3\nBits = 1073741826\n"), 1);
	EXPECT_EQ(Defaults(barrel)->flags, uint32_t(MF_FRIENDLY | MF_SOLID));
	EXPECT_TRUE(Defaults(barrel)->flags3 & MF3_NOBLOCKMONST);
	EXPECT_EQ(Apply("Thing 3\nBits = STEALTH\n"), 1);
	EXPECT_EQ(Defaults(barrel)->flags, uint32_t(MF_STEALTH));

	EXPECT_EQ(Apply("Thing 3\nBits = 0x7 BOGUS 67108864\n"), 1);
	EXPECT_EQ(Defaults(barrel)->Translation, 0x30000u);
	EXPECT_EQ(Defaults(barrel)->flags, 0u);
}

TEST_F(DehackedWorld, ThingShadowChoosesTheFuzzyStyleOnce)
{
	EXPECT_EQ(Apply("Thing 3\nBits = SHADOW\n"), 1);
	EXPECT_EQ(Defaults(barrel)->Alpha, 0.5);
	EXPECT_EQ(Defaults(barrel)->RenderStyle, LegacyRenderStyles[STYLE_OptFuzzy]);
	EXPECT_EQ(Apply("Thing 3\nBits = SOLID\nRender Style = Translucent\n"), 1);
	EXPECT_EQ(Defaults(barrel)->RenderStyle, LegacyRenderStyles[STYLE_Translucent]);
}

TEST_F(DehackedWorld, ThingNumbersAndTheirScales)
{
	EXPECT_EQ(Apply("Thing 2\nSpeed = 10\nfast speed = 255\nWidth = 1310720\nMelee range = 4194304\n"
		"Missile damage = 3\nMass = 400\nPain chance = 170\nID # = 3004\nReaction time = 8\n"), 1);
	AActor* zombie = Defaults(monster);
	EXPECT_EQ(zombie->Speed, 10);
	EXPECT_EQ(*Var<double>(monster, "FastSpeed"), 255);
	EXPECT_EQ(zombie->radius, 20);
	EXPECT_EQ(zombie->meleerange, 44);
	EXPECT_EQ(zombie->Damage, 3);
	EXPECT_EQ(zombie->Mass, 400);
	EXPECT_EQ(zombie->PainChance, 170);
	EXPECT_EQ(zombie->reactiontime, 8);
	EXPECT_EQ(ActorInfo(monster)->DoomEdNum, 3004);

	EXPECT_EQ(Apply("Thing 2\nSpeed = 655360\nfast speed = 256\n"), 1);
	EXPECT_EQ(zombie->Speed, 10);
	EXPECT_EQ(*Var<double>(monster, "FastSpeed"), 1. / 256);

	EXPECT_EQ(Apply("Thing 2\nHit points = 5000000000\nHit points = -2147483649\nHit points = 4294967295\n"), 1);
	EXPECT_NE(printed.find("Bad numeric constant 5000000000 for Hit points\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Bad numeric constant -2147483649 for Hit points\n"), std::string::npos) << printed;
	EXPECT_EQ(zombie->health, -1);
}

TEST_F(DehackedWorld, ThingHeightsComeInPairs)
{
	EXPECT_EQ(Apply("Thing 2\nPhysical height = 3670016\n"), -1);
	EXPECT_EQ(lastError, "Thing 2: DEHACKED actors that set 'Physical height' must also set 'Projectile pass height'\n");
	EXPECT_EQ(Apply("Thing 999\nProjectile pass height = 3670016\n"), -1);
	EXPECT_EQ(lastError, "Thing 999: DEHACKED actors that set 'Projectile pass height' must also set 'Physical height'\n");
	EXPECT_EQ(Apply("Thing 2\nPhysical height = 3670016\nProjectile pass height = 1310720\nHeight = 65536\n"), 1);
	EXPECT_EQ(Defaults(monster)->Height, 56);
	EXPECT_EQ(Defaults(monster)->projectilepassheight, 20);
}

TEST_F(DehackedWorld, ThingSpawnCeilingTakesTheOriginalHeight)
{
	EXPECT_EQ(Apply("Thing 3\nBits = SPAWNCEILING\n"), 1);
	EXPECT_EQ(Defaults(barrel)->Height, 42);
}

TEST_F(DehackedWorld, ThingMBF21BitsResetTheirDefaults)
{
	Defaults(monster)->flags2 |= MF2_RIPPER;
	EXPECT_EQ(Apply("Thing 2\nMBF21 Bits = BOSS\n"), 1);
	EXPECT_TRUE(Defaults(monster)->flags2 & MF2_BOSS);
	EXPECT_TRUE(Defaults(monster)->flags3 & MF3_NORADIUSDMG);
	EXPECT_FALSE(Defaults(monster)->flags2 & MF2_RIPPER);
	Defaults(monster)->Gravity = 3;
	EXPECT_EQ(Apply("Thing 2\nMBF21 Bits = 0\n"), 1);
	EXPECT_EQ(Defaults(monster)->Gravity, 1);
	EXPECT_FALSE(Defaults(monster)->flags2 & MF2_BOSS);
	EXPECT_EQ(Apply("Thing 2\nMBF21 Bits = LOGRAV|E1M8BOSS|RIP\n"), 1);
	EXPECT_EQ(Defaults(monster)->Gravity, 0.125);
	EXPECT_TRUE(Defaults(monster)->flags8 & MF8_E1M8BOSS);
	EXPECT_TRUE(Defaults(monster)->flags2 & MF2_RIPPER);
}

TEST_F(DehackedWorld, ThingUnknownKeysAreNamedWhateverTheirLength)
{
	const char* const unknown[] = {"Helth", "Hit pointz", "HP", "Bogus frame", "Squeal sound"};
	for (const char* key : unknown)
	{
		EXPECT_EQ(Apply(std::string("Thing 2\n") + key + " = 77\n"), 1);
		EXPECT_NE(printed.find(std::string("\nUnknown key ") + key + " encountered in Thing 2.\n"), std::string::npos)
			<< printed;
		EXPECT_NE(Defaults(monster)->health, 77) << key;
	}
	// Known keys, the player's attack states among them (it has none to
	// move), say nothing.
	for (const char* patch : {"Thing 1\nClose attack frame = 3\nFar attack frame = 3\n",
			 "Thing 2\nHit points = 77\nDeath sound = 3\nRespawn frame = 3\n"})
	{
		EXPECT_EQ(Apply(patch), 1);
		EXPECT_EQ(printed.find("Unknown key"), std::string::npos) << printed;
	}
	EXPECT_EQ(Defaults(monster)->health, 77);
}

TEST_F(DehackedWorld, ThingFramesSoundsAndDrops)
{
	EXPECT_EQ(Apply("Thing 2\nInitial frame = 3\nInjury frame = 5\nAlert sound = 3\nPain sound = misc/pain\n"
		"Dropped item = 4\nTag = Grunt  \nObituary = %o was shot.\n"), 1) << printed;
	AActor* zombie = Defaults(monster);
	EXPECT_EQ(zombie->SpawnState, &monsterStates[2]);
	EXPECT_EQ(FindStateByString(monster, "Pain"), &monsterStates[4]);
	EXPECT_EQ(zombie->SeeSound.index(), GlobalSoundEngine->FindSound("grunt/sight").index());
	EXPECT_EQ(zombie->PainSound.index(), GlobalSoundEngine->FindSound("misc/pain").index());
	ASSERT_NE(ActorInfo(monster)->DropItems, nullptr);
	EXPECT_EQ(ActorInfo(monster)->DropItems->Name, FName("Medikit"));
	EXPECT_STREQ(zombie->Tag, "Grunt");
	EXPECT_EQ(*Var<FString>(monster, "Obituary"), "%o was shot.");
	EXPECT_EQ(Apply("Thing 2\nDropped item = 0\n"), 1);
	EXPECT_NE(ActorInfo(monster)->DropItems, nullptr);
	EXPECT_EQ(Apply("Thing 2\nDropped item = -1\n"), 1);
	EXPECT_EQ(ActorInfo(monster)->DropItems, nullptr);
}

TEST_F(DehackedWorld, FrameFieldsAndTheirLimits)
{
	EXPECT_EQ(Apply("Frame 3\nDuration = 40000\nSprite subnumber = 32771\nUnknown 1 = 4\nNext frame = 7\n"
		"Sprite number = 1\nArgs1 = 5\nArgs8 = -7\nArgs9 = 1\n"), 1);
	FState* state = &monsterStates[2];
	EXPECT_EQ(state->Tics, 32767);
	EXPECT_EQ(state->Frame, 3);
	EXPECT_TRUE(state->GetFullbright());
	EXPECT_TRUE(state->GetDehacked());
	EXPECT_EQ(state->Misc1, 4);
	EXPECT_EQ(state->NextState, &monsterStates[6]);
	EXPECT_EQ(printed.find("Subnumber"), std::string::npos);
	EXPECT_NE(printed.find("Invalid frame arg 8\n"), std::string::npos) << printed;
	const DehStateArgs* args = StateArgs.CheckKey(state);
	ASSERT_NE(args, nullptr);
	EXPECT_EQ(args->Args[0], 5);
	EXPECT_EQ(args->Args[7], -7);
	EXPECT_EQ(args->ArgsUsed, 0x81u);
	ASSERT_NE(PendingSpriteNumbers.CheckKey(state), nullptr);

	EXPECT_EQ(Apply("Frame 3\nDuration = -5\nSprite subnumber = 64\nMBF21 Bits = SKILL5FAST\n"), 1);
	EXPECT_EQ(state->Tics, -1);
	EXPECT_EQ(state->Frame, 0);
	EXPECT_TRUE(state->GetFast());
	EXPECT_NE(printed.find("Frame 3: Subnumber must be in range [0,63]\n"), std::string::npos);
}

TEST_F(DehackedWorld, SpriteBlockRangeAndOffsets)
{
	// Doom 1.9's sprite names start at 129284 + 22044; entry 1 is SARG.
	EXPECT_EQ(Apply("Sprite 0\nOffset = 151336\nSprite -1\nOffset = 151336\nSprite 8\nOffset = 1\n"), 1);
	EXPECT_STREQ(SpriteDefinitions[GetSpriteIndex("SARG", false)].name, "SARG");
	EXPECT_EQ(GetSpriteIndex("TROO", false), -1);
	EXPECT_NE(printed.find("Sprite -1 out of range.\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Sprite 8 out of range.\n"), std::string::npos) << printed;
}

TEST_F(DehackedWorld, AmmoChangesReachWeaponsAndSubclasses)
{
	EXPECT_EQ(Apply("Ammo 0\nMax ammo = 300\nPer ammo = 20\nAmmo -1\nMax ammo = 5\nAmmo 1\nPer ammo = 4\n"), 1);
	EXPECT_EQ(*Var<int>(clip, "MaxAmount"), 300);
	EXPECT_EQ(*Var<int>(clip, "BackpackMaxAmount"), 600);
	EXPECT_EQ(*Var<int>(clip, "BackpackAmount"), 20);
	EXPECT_EQ(*Var<int>(clipBox, "Amount"), 100);
	EXPECT_EQ(*Var<int>(clipBox, "MaxAmount"), 300);
	EXPECT_EQ(*Var<int>(pistol, "AmmoGive1"), 40);
	EXPECT_EQ(*Var<int>(bfg, "AmmoGive1"), 40);
	EXPECT_NE(printed.find("Ammo -1 out of range.\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Ammo 1 out of range.\n"), std::string::npos) << printed;
}

TEST_F(DehackedWorld, WeaponAmmoTypeAndStates)
{
	EXPECT_EQ(Apply("Weapon 1\nAmmo type = 0\nShooting frame = 43\nBobbing frame = 44\nMin ammo = 2\n"
		"MBF21 Bits = NOTHRUST+SILENT\n"), 1) << printed;
	EXPECT_EQ(*Var<PClassActor*>(bfg, "AmmoType1"), clip);
	EXPECT_EQ(*Var<int>(bfg, "AmmoGive1"), 20);
	EXPECT_EQ(*Var<int>(bfg, "AmmoUse1"), 1);
	EXPECT_EQ(*Var<int>(bfg, "MinSelAmmo1"), 2);
	EXPECT_EQ(*Var<int>(bfg, "Kickback"), 0);
	EXPECT_EQ(*Var<int>(bfg, "WeaponFlags"), 0x10);
	EXPECT_EQ(FindStateByString(bfg, "Fire"), &pistolStates[2]);
	EXPECT_EQ(FindStateByString(bfg, "Ready"), &pistolStates[3]);

	// Past the table, the old fall-back entry 5 does not exist: no ammunition.
	for (const char* value : {"12", "-1", "99"})
	{
		EXPECT_EQ(Apply(std::string("Weapon 0\nAmmo type = ") + value + "\n"), 1);
		EXPECT_EQ(*Var<PClassActor*>(pistol, "AmmoType1"), nullptr) << value;
		EXPECT_EQ(*Var<int>(pistol, "AmmoUse1"), 0) << value;
	}
	for (const char* header : {"Weapon -1", "Weapon 9", "Weapon 2"})
	{
		EXPECT_EQ(Apply(std::string(header) + "\nAmmo use = 3\n"), 1);
		EXPECT_NE(printed.find(std::string(header) + " out of range.\n"), std::string::npos) << printed;
	}
}

TEST_F(DehackedWorld, MiscValuesAndPowerColours)
{
	EXPECT_EQ(Apply("Misc\nInitial Health = 150\nBFG Cells/Shot = 30\nGreen Armor Class = 2\n"
		"Monsters Infight = 221\nPowerup Color Invulnerability = 255 0 300 0.5\nPowerup Color Berserk = 1 2\n"
		"Rocket Explosion Style = Fuzzy\nRocket Explosion Alpha = 0.25\nWhatever = 1\n"), 1);
	EXPECT_EQ(deh.InitialHealth, 150);
	EXPECT_EQ(deh.BFGCells, 30);
	EXPECT_EQ(deh.ExplosionStyle, 4);
	EXPECT_EQ(deh.ExplosionAlpha, 0.25);
	EXPECT_EQ(Defaults(player)->health, 150);
	EXPECT_EQ(*Var<int>(greenArmor, "SaveAmount"), 200);
	EXPECT_EQ(*Var<double>(greenArmor, "SavePercent"), 50);
	EXPECT_EQ(int(infighting), 1);
	EXPECT_EQ(uint32_t(*Var<int>(power, "BlendColor")), 0x7FFF00FFu);
	EXPECT_NE(printed.find("Bad powerup color description \"1 2\" for Powerup Color Berserk\n"), std::string::npos);
	EXPECT_NE(printed.find("Unknown miscellaneous info Whatever.\n"), std::string::npos);
}

TEST_F(DehackedWorld, BexStringsDecodeEscapes)
{
	EXPECT_EQ(Apply("[STRINGS]\nX = \\x41B\nGOTREDSKULL = red\nLONG = one \\\n   two\\n\\101\\q\n"), 1);
	ASSERT_NE(PatchStrings.CheckKey(FName("X")), nullptr);
	EXPECT_EQ(PatchStrings.CheckKey(FName("X"))->variants[0], "AB");
	EXPECT_NE(PatchStrings.CheckKey(FName("GOTREDSKUL")), nullptr);
	EXPECT_EQ(PatchStrings.CheckKey(FName("LONG"))->variants[3], "one two\nAq");

	PatchStrings.Clear();
	EXPECT_EQ(Apply("[STRINGS]\nX = \\x41B\nY = \\\n", DEH_SKIP_BEX_STRINGS_IF_LANGUAGE), 1);
	EXPECT_EQ(PatchStrings.CountUsed(), 0u);
}

TEST_F(DehackedWorld, ParsSetLevelParTimes)
{
	LevelInfos.Resize(2);
	LevelInfos[0].MapName = "E1M2";
	LevelInfos[1].MapName = "MAP32";
	EXPECT_EQ(Apply("[PARS]\npar 1 2 300\npar 32 300\npar 10 120 # 02:00\npar 5\nbad = 1\n"), 1);
	EXPECT_EQ(LevelInfos[0].partime, 300);
	EXPECT_EQ(LevelInfos[1].partime, 300);
	EXPECT_NE(printed.find("Need data after par.\n"), std::string::npos);
	EXPECT_NE(printed.find("Unknown key in [PARS] section: bad\n"), std::string::npos);
	// The comment is not a third word: MAP10 (the default record) got 120.
	EXPECT_EQ(FindLevelInfo("MAP10", true)->partime, 120);
}

TEST_F(DehackedWorld, TextBlocksRenameSpritesOrReplaceStrings)
{
	const int troo = GetSpriteIndex("TROO", false);
	const int sarg = GetSpriteIndex("SARG", false);
	EXPECT_EQ(Apply("Text 4 4\nSARGTROO\nText 20 15\nPicked up the armor.Got some armor!\n"
		"Text 4\nThing 2\nHit points = 3\n"), 1) << printed;
	EXPECT_EQ(GetSpriteIndex("SARG", false), -1);
	EXPECT_EQ(GetSpriteIndex("TROO", false), troo);
	EXPECT_STREQ(SpriteDefinitions[sarg].name, "TROO");
	EXPECT_STREQ(OrgSprNames[1].c, "TROO");
	ASSERT_NE(PatchStrings.CheckKey(FName("GOTARMOR")), nullptr);
	EXPECT_EQ(PatchStrings.CheckKey(FName("GOTARMOR"))->variants[0], "Got some armor!");
	EXPECT_EQ(DefaultStringsCopy.CheckKey(FName("GOTARMOR")), nullptr);
	EXPECT_NE(printed.find("Text chunk is missing size of new string.\n"), std::string::npos);
	EXPECT_EQ(Defaults(monster)->health, 3);

	// A lookup answered just before a rename is not answered again after it,
	// even when the new name is not one the lookup finds.
	const int poss = GetSpriteIndex("POSS", false);
	ASSERT_GE(poss, 0);
	EXPECT_EQ(Apply("Text 4 4\nPOSSzzzz\n"), 1) << printed;
	EXPECT_STREQ(SpriteDefinitions[poss].name, "zzzz");
	EXPECT_EQ(GetSpriteIndex("POSS", false), -1);
}

TEST_F(DehackedWorld, TextLengthsThatLieAreBounded)
{
	EXPECT_EQ(Apply("Text -4 4\nabcd\nThing 2\nHit points = 4\n"), 1);
	EXPECT_NE(printed.find("Text chunk has a negative size.\n"), std::string::npos) << printed;
	EXPECT_EQ(Defaults(monster)->health, 4);
	// Reads at most to the end of the text.
	EXPECT_EQ(Apply("Text 2147483647 2147483647\nshort"), 1);
}

TEST_F(DehackedWorld, MusicSpritesAndSoundSections)
{
	GlobalSoundEngine->GetSfx(GlobalSoundEngine->FindSound("weapons/pistol"))->SampleHandle.data = &printed;
	EXPECT_EQ(Apply("[MUSIC]\nE1M1 = D_RUNNIN\n[SPRITES]\n9 = NEWS\n65536 = HUGE\n-3 = NEGA\n2 = TOOLONG\n"
		"[SOUNDS]\n1 = pistol2\n"), 1);
	EXPECT_EQ(PatchStrings.CheckKey(FName("MUSIC_E1M1"))->variants[0], "D_RUNNIN");
	ASSERT_EQ(OrgSprNames.Size(), 10u);
	EXPECT_STREQ(OrgSprNames[9].c, "NEWS");
	EXPECT_GE(GetSpriteIndex("NEWS", false), 0);
	EXPECT_NE(printed.find("Sprite 65536 out of range.\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Sprite name must be 4 characters long, got 'TOOLONG'\n"), std::string::npos);
	const sfxinfo_t* pistolSound = GlobalSoundEngine->GetSfx(GlobalSoundEngine->FindSound("weapons/pistol"));
	ASSERT_NE(pistolSound, nullptr);
	EXPECT_FALSE(pistolSound->SampleHandle.isValid());
}

}
