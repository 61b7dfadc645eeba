#include "actor_world.h"

#include <cstring>
#include <set>
#include <strings.h>
#include <utility>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "objects/serializer.h"
#include "scripting/frontend/actor_flag_natives.h"
#include "simulation/actors/actor_flag_changes.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "world/player.h"

using actortest::ActorWorld;

namespace
{

#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const int FlagsWord = int(offsetof(AActor, flags));
const int Flags4Word = int(offsetof(AActor, flags4));
const int BounceWord = int(offsetof(AActor, bounceflags));
const int EffectsWord = int(offsetof(AActor, effects));

class ActorFlagsTest : public ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		k = Derive("K");
		inventory = Derive("Inventory");
	}

	AActor* Spawn(PClassActor* cls)
	{
		auto* actor = static_cast<AActor*>(cls->CreateNew());
		actor->Level = &level;
		return actor;
	}

	PClassActor* k = nullptr;
	PClassActor* inventory = nullptr;
	FLevelLocals level;
};

TEST_F(ActorFlagsTest, TablesHoldEveryNameOnceAndNoWordBitTwice)
{
	EXPECT_EQ(FlagTableSize(0), 289);
	EXPECT_EQ(FlagTableSize(1), 30);
	EXPECT_EQ(FlagTableSize(2), 26);
	// Every name of every table is found by its own lookup path, and no two
	// public records share word and mask.
	std::set<std::pair<int, uint32_t>> bits;
	int publicWithWord = 0;
	for (uint32_t bit = 1; bit != 0; bit <<= 1)
	{
		for (int word : { FlagsWord, int(offsetof(AActor, flags2)), int(offsetof(AActor, flags9)), BounceWord })
		{
			const char* name = GetFlagName(bit, word);
			if (strcmp(name, "(unknown)") != 0)
			{
				publicWithWord++;
				auto found = FindFlag(actor, name, nullptr, false);
				ASSERT_TRUE(found.has_value()) << name;
				EXPECT_EQ(found->flagbit, bit) << name;
				EXPECT_EQ(found->structoffset, word) << name;
				EXPECT_TRUE(bits.insert({ word, bit }).second) << name;
			}
		}
	}
	EXPECT_EQ(publicWithWord, 30 + 29 + 9 + 19);
}

TEST_F(ActorFlagsTest, FindFlagByNameQualifiedAndStrict)
{
	struct Case
	{
		const char* part1;
		const char* part2;
		bool strict;
		PClassActor** cls;
		const char* expectedName; // null: not found
		uint32_t bit;
		int word;
	};
	PClassActor* actorClass = actor;
	const Case cases[] = {
		{ "bounceonwalls", nullptr, false, &actorClass, "BOUNCEONWALLS", 0x1, BounceWord },
		{ "Actor", "SOLID", false, &k, "SOLID", 0x2, FlagsWord },
		{ "actor", "solid", true, &k, "SOLID", 0x2, FlagsWord },
		{ "Inventory", "SOLID", false, &inventory, nullptr, 0, 0 },
		{ "Actor", "SOLID", false, &inventory, "SOLID", 0x2, FlagsWord },
		{ "ARMED", nullptr, false, &k, nullptr, 0, 0 },
		{ "Actor", "ARMED", false, &k, nullptr, 0, 0 },
		{ "DONTHURTSPECIES", nullptr, false, &k, "DONTHURTSPECIES", 0x1000000, Flags4Word },
		{ "DONTHURTSPECIES", nullptr, true, &k, "DONTHURTSPECIES", 0x1000000, Flags4Word },
		{ "USESPECIAL", nullptr, false, &k, "USESPECIAL", 0x2000, int(offsetof(AActor, flags5)) },
		{ "MissileMore", nullptr, false, &k, "MISSILEMORE", DEPF_MISSILEMORE, -1 },
		{ "FIREDAMAGE", nullptr, false, &k, "FIREDAMAGE", DEPF_FIREDAMAGE, -1 },
		{ "CLIENTSIDEONLY", nullptr, false, &k, "CLIENTSIDEONLY", 0, -1 },
		{ "VISIBILITYPULSE", nullptr, false, &k, "VISIBILITYPULSE", 0x40, EffectsWord },
		{ "NOSAVEGAME", nullptr, false, &k, "NOSAVEGAME", 0x800, int(DObject::FlagsOffset) },
		{ "NOPE", nullptr, false, &k, nullptr, 0, 0 },
	};
	for (const Case& test : cases)
	{
		auto found = FindFlag(*test.cls, test.part1, test.part2, test.strict);
		SCOPED_TRACE(std::string(test.part1) + "." + (test.part2 ? test.part2 : ""));
		if (test.expectedName == nullptr)
		{
			EXPECT_FALSE(found.has_value());
			continue;
		}
		ASSERT_TRUE(found.has_value());
		EXPECT_STREQ(found->name, test.expectedName);
		EXPECT_EQ(found->flagbit, test.bit);
		EXPECT_EQ(found->structoffset, test.word);
	}
	auto deprecated = FindFlag(k, "HIGHERMPROB", nullptr);
	ASSERT_TRUE(deprecated.has_value());
	EXPECT_EQ(deprecated->varflags, int(VARF_Deprecated));
	EXPECT_EQ(deprecated->deprecationVersion.major, 4);
	EXPECT_EQ(deprecated->deprecationVersion.minor, 13);
	auto readOnly = FindFlag(k, "NOBLOCKMAP", nullptr);
	ASSERT_TRUE(readOnly.has_value());
	EXPECT_EQ(readOnly->varflags, int(VARF_Native | VARF_ReadOnly | VARF_InternalAccess));
	EXPECT_FALSE(FindFlag(nullptr, "SOLID", nullptr).has_value());
	EXPECT_FALSE(FindFlag(RUNTIME_CLASS(DObject), "SOLID", nullptr).has_value());
}

TEST_F(ActorFlagsTest, ScriptDeclaredFlagsAndTheirRecordsStayApart)
{
	PClassType* type = k->ScriptType;
	PField* word = k->AddField(FName("ownflags"), BuiltinInt32, 0);
	ASSERT_NE(word, nullptr);
	ASSERT_NE(type->MemberSymbols.AddSymbol(new PPropFlag(FName("@flagdef@SHINY"), word, 3, true)), nullptr);
	ASSERT_NE(type->MemberSymbols.AddSymbol(new PPropFlag(FName("@flagdef@K.SHINY"), word, 3, true)), nullptr);
	ASSERT_NE(type->MemberSymbols.AddSymbol(new PPropFlag(FName("@flagdef@OLDSTYLE"), nullptr, 12, false)), nullptr);

	// Old-style definitions find the unqualified alias; strict lookups must
	// qualify it.
	auto loose = FindFlag(k, "SHINY", nullptr, false);
	ASSERT_TRUE(loose.has_value());
	EXPECT_EQ(loose->flagbit, 8u);
	EXPECT_EQ(loose->structoffset, int(word->Offset));
	EXPECT_FALSE(FindFlag(k, "SHINY", nullptr, true).has_value());
	auto qualified = FindFlag(k, "K", "SHINY", true);
	ASSERT_TRUE(qualified.has_value());

	// A later lookup does not change a record already handed out.
	auto coded = FindFlag(k, "OLDSTYLE", nullptr, true);
	ASSERT_TRUE(coded.has_value());
	EXPECT_EQ(coded->structoffset, -1);
	EXPECT_EQ(coded->flagbit, uint32_t(DEPF_INTERHUBSTRIP));
	EXPECT_EQ(coded->varflags, int(VARF_Deprecated));
	EXPECT_EQ(loose->flagbit, 8u);
	EXPECT_EQ(loose->structoffset, int(word->Offset));

	AActor* thing = Spawn(k);
	ModActorFlag(thing, *qualified, true);
	EXPECT_EQ(*static_cast<int*>(thing->ScriptVar(FName("ownflags"), nullptr)), 8);
	EXPECT_EQ(CheckActorFlag(thing, "K.SHINY"), 8);
}

TEST_F(ActorFlagsTest, SynthesizedFieldsExposeEveryPublicAndInternalFlag)
{
	SynthesizeFlagFields();
	PClassType* type = actor->ScriptType;
	auto field = [&](const char* name) {
		PSymbol* symbol = type->MemberSymbols.FindSymbol(FName(name), false);
		return symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PField)) ? static_cast<PField*>(symbol) : nullptr;
	};
	PField* solid = field("bSOLID");
	ASSERT_NE(solid, nullptr);
	EXPECT_EQ(solid->Type, BuiltinBool);
	EXPECT_EQ(solid->Offset, size_t(FlagsWord));
	EXPECT_EQ(solid->BitValue, 1);
	PField* iceCorpse = field("bICECORPSE");
	ASSERT_NE(iceCorpse, nullptr);
	EXPECT_EQ(iceCorpse->Offset, size_t(FlagsWord + 3));
	EXPECT_EQ(iceCorpse->BitValue, 7);
	EXPECT_NE(field("bARMED"), nullptr);
	EXPECT_NE(field("bRESPAWNINVUL"), nullptr);
	EXPECT_NE(field("bNOSAVEGAME"), nullptr);
	ASSERT_NE(field("bNOSECTOR"), nullptr);
	EXPECT_TRUE(field("bNOSECTOR")->Flags & VARF_ReadOnly);
	// Compatibility-only names get no field.
	EXPECT_EQ(field("bFIREDAMAGE"), nullptr);
	EXPECT_EQ(field("bDONTHURTSPECIES"), nullptr);

	PField* missileMore = field("bMISSILEMORE");
	ASSERT_NE(missileMore, nullptr);
	EXPECT_EQ(missileMore->BitValue, 78);
	EXPECT_STREQ(missileMore->DeprecationMessage.GetChars(), "Use missilechancemult property instead");
	EXPECT_TRUE(missileMore->Flags & VARF_Deprecated);
	EXPECT_EQ(missileMore->Version.major, 4);
	EXPECT_EQ(missileMore->Version.minor, 13);
	ASSERT_NE(field("bMISSILEEVENMORE"), nullptr);
	EXPECT_EQ(field("bMISSILEEVENMORE")->BitValue, 79);

	// ARMED stays out of the name lookup.
	EXPECT_FALSE(FindFlag(actor, "ARMED", nullptr).has_value());
}

TEST_F(ActorFlagsTest, DeprecatedFlagsSetClearAndTestTheirProperties)
{
	AddVar(k, "PickupFlash", NewClassPointer(actor));
	AddVar(k, "InterHubAmount", BuiltinInt32);
	PClassActor* flash = Derive("PickupFlash");
	AActor* thing = Defaults(k);
	struct Case
	{
		int code;
		std::function<bool()> setEffect;
		std::function<bool()> clearEffect;
	};
	const Case cases[] = {
		{ DEPF_FIREDAMAGE, [&] { return thing->DamageType == FName("Fire"); }, [&] { return thing->DamageType == NAME_None; } },
		{ DEPF_ICEDAMAGE, [&] { return thing->DamageType == FName("Ice"); }, [&] { return thing->DamageType == NAME_None; } },
		{ DEPF_LOWGRAVITY, [&] { return thing->Gravity == 0.125; }, [&] { return thing->Gravity == 1.0; } },
		{ DEPF_LONGMELEERANGE, [&] { return thing->meleethreshold == 196; }, [&] { return thing->meleethreshold == 0; } },
		{ DEPF_SHORTMISSILERANGE, [&] { return thing->maxtargetrange == 896; }, [&] { return thing->maxtargetrange == 0; } },
		{ DEPF_PICKUPFLASH, [&] { return *static_cast<PClass**>(thing->ScriptVar(FName("PickupFlash"), nullptr)) == flash; },
			[&] { return *static_cast<PClass**>(thing->ScriptVar(FName("PickupFlash"), nullptr)) == nullptr; } },
		{ DEPF_QUARTERGRAVITY, [&] { return thing->Gravity == 0.25; }, [&] { return thing->Gravity == 1.0; } },
		{ DEPF_FIRERESIST, [&] { return *ActorInfo(k)->DamageFactors.CheckFactor(FName("Fire")) == 0.5; },
			[&] { return *ActorInfo(k)->DamageFactors.CheckFactor(FName("Fire")) == 1.0; } },
		{ DEPF_HERETICBOUNCE, [&] { return (thing->bounceflags & 0x10EF) == 0xC6; }, [&] { return (thing->bounceflags & 0x10EF) == 0; } },
		{ DEPF_HEXENBOUNCE, [&] { return (thing->bounceflags & 0x10EF) == 0x8F; }, [&] { return (thing->bounceflags & 0x10EF) == 0; } },
		{ DEPF_DOOMBOUNCE, [&] { return (thing->bounceflags & 0x10EF) == 0xAF; }, [&] { return (thing->bounceflags & 0x10EF) == 0; } },
		{ DEPF_INTERHUBSTRIP, [&] { return *static_cast<int*>(thing->ScriptVar(FName("InterHubAmount"), nullptr)) == 0; },
			[&] { return *static_cast<int*>(thing->ScriptVar(FName("InterHubAmount"), nullptr)) == 1; } },
		{ DEPF_HIGHERMPROB, [&] { return thing->MinMissileChance == 160; }, [&] { return thing->MinMissileChance == 200; } },
		{ DEPF_MISSILEMORE, [&] { return thing->missilechancemult == 0.5; }, [&] { return thing->missilechancemult == 1.0; } },
		{ DEPF_MISSILEEVENMORE, [&] { return thing->missilechancemult == 0.125; }, [&] { return thing->missilechancemult == 1.0; } },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.code);
		HandleDeprecatedFlags(thing, true, test.code);
		EXPECT_TRUE(test.setEffect());
		EXPECT_TRUE(CheckDeprecatedFlags(thing, test.code));
		HandleDeprecatedFlags(thing, false, test.code);
		EXPECT_TRUE(test.clearEffect());
		EXPECT_FALSE(CheckDeprecatedFlags(thing, test.code));
	}
	for (int code : { 0, 16, -1, 100 })
	{
		HandleDeprecatedFlags(thing, true, code);
		EXPECT_FALSE(CheckDeprecatedFlags(thing, code));
	}
}

TEST_F(ActorFlagsTest, BounceTypesKeepOtherBitsAndMissileChancesCombine)
{
	AActor* thing = Defaults(k);
	thing->bounceflags = 0x1 | 0x200; // BOUNCEONWALLS, NOBOUNCESOUND
	HandleDeprecatedFlags(thing, true, DEPF_HERETICBOUNCE);
	EXPECT_EQ(thing->bounceflags, 0x2u | 0x4u | 0x40u | 0x80u | 0x200u);
	HandleDeprecatedFlags(thing, false, DEPF_HERETICBOUNCE);
	EXPECT_EQ(thing->bounceflags, 0x200u);

	thing->missilechancemult = 1.0;
	HandleDeprecatedFlags(thing, true, DEPF_MISSILEMORE);
	HandleDeprecatedFlags(thing, true, DEPF_MISSILEEVENMORE);
	EXPECT_EQ(thing->missilechancemult, 0.0625);
	EXPECT_TRUE(CheckDeprecatedFlags(thing, DEPF_MISSILEMORE));
	EXPECT_TRUE(CheckDeprecatedFlags(thing, DEPF_MISSILEEVENMORE));
	HandleDeprecatedFlags(thing, false, DEPF_MISSILEMORE);
	EXPECT_EQ(thing->missilechancemult, 0.125);
	EXPECT_TRUE(CheckDeprecatedFlags(thing, DEPF_MISSILEEVENMORE));
	EXPECT_FALSE(CheckDeprecatedFlags(thing, DEPF_MISSILEMORE));
}

TEST_F(ActorFlagsTest, ModActorFlagByNameKeepsTotalsAndWorldLinks)
{
	AActor* monster = Spawn(k);
	monster->health = 20;
	EXPECT_TRUE(ModActorFlag(monster, "COUNTKILL", true));
	EXPECT_EQ(level.total_monsters, 1);
	EXPECT_TRUE(ModActorFlag(monster, "Actor.FRIENDLY", true));
	EXPECT_EQ(level.total_monsters, 0);
	EXPECT_TRUE(ModActorFlag(monster, "friendly", false));
	EXPECT_EQ(level.total_monsters, 1);
	EXPECT_TRUE(ModActorFlag(monster, "COUNTITEM", true));
	EXPECT_TRUE(ModActorFlag(monster, "COUNTSECRET", true));
	EXPECT_EQ(level.total_items, 1);
	EXPECT_EQ(level.total_secrets, 1);
	EXPECT_TRUE(ModActorFlag(monster, "COUNTITEM", false));
	EXPECT_EQ(level.total_items, 0);

	const int unlinks = AActor::UnlinkCount;
	const int links = AActor::LinkCount;
	EXPECT_TRUE(ModActorFlag(monster, "NOBLOCKMAP", true));
	EXPECT_TRUE(monster->flags & MF_NOBLOCKMAP);
	EXPECT_EQ(AActor::UnlinkCount, unlinks + 1);
	EXPECT_EQ(AActor::LinkCount, links + 1);
	EXPECT_TRUE(ModActorFlag(monster, "SOLID", true));
	EXPECT_EQ(AActor::UnlinkCount, unlinks + 1);

	// A flag without a word goes to the deprecated handling.
	EXPECT_TRUE(ModActorFlag(monster, "LOWGRAVITY", true));
	EXPECT_EQ(monster->Gravity, 0.125);
	EXPECT_TRUE(CheckActorFlag(monster, "LOWGRAVITY"));
	EXPECT_TRUE(ModActorFlag(monster, "ROCKETTRAIL", true));
	EXPECT_EQ(monster->effects & 1, 1);
	EXPECT_EQ(CheckActorFlag(monster, "SOLID"), 2);
	EXPECT_EQ(CheckActorFlag(monster, "SHOOTABLE"), 0);
}

TEST_F(ActorFlagsTest, UnknownFlagNamesChangeNothingAndSaySo)
{
	AActor* monster = Spawn(k);
	monster->health = 20;
	monster->flags = MF_COUNTKILL;
	level.total_monsters = 5;
	const uint32_t flags = monster->flags;
	PrintCapture capture;
	developer = 0;
	EXPECT_FALSE(ModActorFlag(monster, "NOPE", true, true));
	EXPECT_EQ(capture.Take(), "");
	developer = 1;
	EXPECT_FALSE(ModActorFlag(monster, "NOPE", true, true));
	// Class names print as the name table first met them, which another test
	// may have done in other letter case.
	const std::string className = FName("K").GetChars();
	EXPECT_EQ(capture.Take(), "ACS/ZOVAVIVO: 'NOPE' is not a flag in '" + className + "'\n");
	EXPECT_FALSE(ModActorFlag(monster, "NOPE", true, false));
	EXPECT_EQ(capture.Take(), "");
	EXPECT_FALSE(ModActorFlag(nullptr, "SOLID", true));
	EXPECT_EQ(monster->flags, flags);
	EXPECT_EQ(level.total_monsters, 5);

	EXPECT_EQ(CheckActorFlag(monster, "NOPE"), 0);
	EXPECT_EQ(capture.Take(), "Unknown flag 'NOPE' in '" + className + "'\n");
	EXPECT_EQ(CheckActorFlag(monster, "NOPE", false), 0);
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(ActorFlagsTest, FlagNamesAndBinaryAngles)
{
	EXPECT_STREQ(GetFlagName(0x2, FlagsWord), "SOLID");
	EXPECT_STREQ(GetFlagName(0x2000, FlagsWord), "(unknown)");
	EXPECT_STREQ(GetFlagName(0x1000000, Flags4Word), "DONTHARMCLASS");
	EXPECT_STREQ(GetFlagName(0x40, EffectsWord), "VISIBILITYPULSE");
	EXPECT_STREQ(GetFlagName(0x2, -1), "(unknown)");

	const std::pair<double, int> angles[] = {
		{ 90.0, 1073741824 }, { 360.0, 0 }, { 180.0, INT32_MIN }, { -90.0, -1073741824 }, { 45.0, 536870912 },
		{ 450.0, 1073741824 }, { 0.0, 0 },
	};
	for (const auto& [degrees, expected] : angles)
	{
		EXPECT_EQ(BAM(degrees), expected) << degrees;
	}
}

TEST_F(ActorFlagsTest, NativesOfTheFlagTable)
{
	const NativeFunctionRecord* bam = actortest::FindNativeRecord("DObject", "BAM");
	const NativeFunctionRecord* handle = actortest::FindNativeRecord("DObject", "HandleDeprecatedFlags");
	const NativeFunctionRecord* check = actortest::FindNativeRecord("DObject", "CheckDeprecatedFlags");
	ASSERT_NE(bam, nullptr);
	ASSERT_NE(handle, nullptr);
	ASSERT_NE(check, nullptr);
	int result = 0;
	VMReturn ret(&result);
	VMValue angle(270.0);
	EXPECT_EQ(bam->Entry(&angle, 1, &ret, 1), 1);
	EXPECT_EQ(result, -1073741824);

	AActor* thing = Spawn(k);
	VMValue setArguments[3] = { VMValue(static_cast<DObject*>(thing)), VMValue(1), VMValue(int(DEPF_QUARTERGRAVITY)) };
	EXPECT_EQ(handle->Entry(setArguments, 3, nullptr, 0), 0);
	EXPECT_EQ(thing->Gravity, 0.25);
	VMValue checkArguments[2] = { VMValue(static_cast<DObject*>(thing)), VMValue(int(DEPF_QUARTERGRAVITY)) };
	EXPECT_EQ(check->Entry(checkArguments, 2, &ret, 1), 1);
	EXPECT_EQ(result, 1);

	// A null self is the null-parameter abort, not a crash.
	checkArguments[0] = VMValue(static_cast<DObject*>(nullptr));
	EXPECT_THROW(check->Entry(checkArguments, 2, &ret, 1), CVMAbortException);
	setArguments[0] = VMValue(static_cast<DObject*>(nullptr));
	EXPECT_THROW(handle->Entry(setArguments, 3, nullptr, 0), CVMAbortException);

	A_ChangeFlag(thing, "NOGRAVITY", true);
	EXPECT_TRUE(thing->flags & MF_NOGRAVITY);
	EXPECT_TRUE(CheckFlag(thing, "NOGRAVITY", AAPTR_DEFAULT));
	EXPECT_FALSE(CheckFlag(thing, "NOGRAVITY", AAPTR_TARGET)) << "no actor";
}

class CVarPointerTest : public ActorFlagsTest
{
protected:
	void TearDown() override
	{
		for (bool& present : playeringame)
		{
			present = false;
		}
		ActorFlagsTest::TearDown();
	}

	// Reads the pointer saved as json under "ptr".
	FBaseCVar* Load(const std::string& json)
	{
		PType* pointer = NewPointer(NewStruct(FName("CVar"), nullptr, true));
		slot = reinterpret_cast<FBaseCVar*>(1);
		FSerializer reader;
		EXPECT_TRUE(reader.OpenReader(json.data(), json.size()));
		pointer->ReadValue(reader, "ptr", &slot);
		reader.Close();
		return slot;
	}

	FBaseCVar* slot = nullptr;
};

TEST_F(CVarPointerTest, UnknownVariableEndsTheLoad)
{
	try
	{
		Load("{\"ptr\":{\"name\":\"nope\"}}");
		FAIL() << "no error";
	}
	catch (CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Attempt to load pointer to inexisted CVar 'nope'");
	}
}

TEST_F(CVarPointerTest, PlayerCopiesResolveAfterThePlayersAndOnlyForPlayersInTheGame)
{
	FIntCVar global("actorinfo_test_global", 3, 0);
	FIntCVar user("actorinfo_test_user", 4, CVarFlags::UserInfo);
	EXPECT_EQ(Load("{\"ptr\":{\"name\":\"actorinfo_test_global\"}}"), &global);

	PType* pointer = NewPointer(NewStruct(FName("CVar"), nullptr, true));
	FBaseCVar* saved = &global;
	FBaseCVar* none = nullptr;
	FSerializer writer;
	writer.OpenWriter();
	pointer->WriteValue(writer, "ptr", &saved);
	pointer->WriteValue(writer, "none", &none);
	EXPECT_EQ(std::string(writer.GetOutput()), "{\"ptr\":{\"name\":\"actorinfo_test_global\"}}");
	writer.Close();

	playeringame[2] = true;
	SetupLoadingCVars();
	EXPECT_EQ(Load("{\"ptr\":{\"name\":\"actorinfo_test_user\",\"player\":2}}"), nullptr);
	PrintCapture capture;
	for (int player : { 3, 9, -1 })
	{
		EXPECT_EQ(Load("{\"ptr\":{\"name\":\"actorinfo_test_user\",\"player\":" + std::to_string(player) + "}}"), nullptr);
		EXPECT_EQ(capture.Take(), "Warning: pointer to CVar 'actorinfo_test_user' names player " + std::to_string(player) +
				", who is not in the game\n");
	}
	// Only the valid entry waits; it resolves once the players are back.
	EXPECT_EQ(Load("{\"ptr\":{\"name\":\"actorinfo_test_user\",\"player\":2}}"), nullptr);
	FinishLoadingCVars();
	EXPECT_EQ(slot, &user);
	SetupLoadingCVars();
}

TEST_F(ActorFlagsTest, MapRecordPointersSaveAsIndicesAndLoadOnlyValidOnes)
{
	level.sectors.Resize(3);
	FLevelLocals* savedLevel = Level;
	Level = &level;
	PType* pointer = NewPointer(NewStruct(FName("Sector"), nullptr, true));
	sector_t* sector = &level.sectors[2];
	sector_t* none = nullptr;

	FSerializer writer;
	writer.OpenWriter();
	pointer->WriteValue(writer, "sec", &sector);
	pointer->WriteValue(writer, "none", &none);
	const std::string json = writer.GetOutput();
	writer.Close();
	EXPECT_EQ(json, "{\"sec\":2}");

	auto load = [&](const std::string& text) {
		sector_t* loaded = reinterpret_cast<sector_t*>(&level);
		FSerializer reader;
		EXPECT_TRUE(reader.OpenReader(text.data(), text.size()));
		pointer->ReadValue(reader, "sec", &loaded);
		reader.Close();
		return loaded;
	};
	EXPECT_EQ(load(json), sector);
	EXPECT_EQ(load("{}"), nullptr);
	EXPECT_EQ(load("{\"sec\":-1}"), nullptr);
	EXPECT_THROW(load("{\"sec\":3}"), CRecoverableError);

	PType* playerPointer = NewPointer(NewStruct(FName("PlayerInfo"), nullptr, true));
	player_t* loadedPlayer = nullptr;
	FSerializer reader;
	const std::string players = "{\"p\":1,\"bad\":8}";
	ASSERT_TRUE(reader.OpenReader(players.data(), players.size()));
	playerPointer->ReadValue(reader, "p", &loadedPlayer);
	EXPECT_EQ(loadedPlayer, &::players[1]);
	EXPECT_THROW(playerPointer->ReadValue(reader, "bad", &loadedPlayer), CRecoverableError);
	reader.Close();
	Level = savedLevel;
}

}
