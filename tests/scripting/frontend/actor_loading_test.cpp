// The start-up load of actor definitions: units compiled in order, the
// checks of every actor class afterwards, and the totals it reports.

#include "support/text_search.h"
#include "actor_loading_fixture.h"

#include <strings.h>

#include "world/world_state.h"
#include "world/light_defaults.h"
#include "world/state_lights.h"
#include "world/sprites.h"
#include "simulation/movement/bots/bot_weapons.h"
#include "world/state_labels.h"
#include "simulation/actors/states/state_definitions.h"
#include "scripting/frontend/actor_loading.h"

using loadtest::ActorLoading;

namespace
{

// In any letter case: names keep the spelling the name table first saw,
// which other tests may have decided.
using testsupport::ContainsNoCase;

TEST_F(ActorLoading, BasePackageLoadsCleanly)
{
	EXPECT_EQ(Load({}), "") << printed;
	EXPECT_TRUE(ContainsNoCase(printed, "script parsing took ")) << printed;
	EXPECT_TRUE(PClass::bVMOperational);
	PClassActor* actor = Class("Actor");
	ASSERT_NE(actor, nullptr);
	EXPECT_EQ(actor, RUNTIME_CLASS(AActor));
	ASSERT_NE(FindState(actor, FName("Spawn")), nullptr);
	EXPECT_EQ(FindState(actor, FName("Spawn"))->Tics, -1);
	EXPECT_EQ(Defaults("Actor")->ConversationRoot, 1);
	// Items are pick-ups from their defaults on.
	EXPECT_NE(Defaults("Inventory")->flags & MF_SPECIAL, 0u);
	EXPECT_EQ(Defaults("Actor")->flags & MF_SPECIAL, 0u);
	// Positions are for messages while loading; a state made afterwards, or
	// any state once loading is over, has none.
	FState later = {};
	EXPECT_STREQ(GetStateSource(&later).SourceFile.GetChars(), "unknown file");
	EXPECT_EQ(GetStateSource(&later).SourceLine, 0);
	EXPECT_EQ(GetStateSource(FindState(actor, FName("Spawn"))).SourceLine, 0);
}

TEST_F(ActorLoading, ErrorLogRunIsQuiet)
{
	batchrun = true;
	const std::string error = Load({});
	batchrun = false;
	EXPECT_EQ(error, "");
	EXPECT_FALSE(ContainsNoCase(printed, "script parsing took")) << printed;
}

TEST_F(ActorLoading, WeaponsDefineTheirMainStatesAllOrNone)
{
	struct Case
	{
		const char* states;
		const char* error;
	};
	const Case cases[] = {
		{"Ready: TNT1 A 1; Loop; Fire: TNT1 A 1; Goto Ready;", "Weapon W doesn't define a select state."},
		{"Ready: TNT1 A 1; Loop; Select: TNT1 A 1; Loop; Fire: TNT1 A 1; Goto Ready;",
			"Weapon W doesn't define a deselect state."},
		{"Select: TNT1 A 1; Loop;", "Weapon W doesn't define a ready state."},
		{"Ready: TNT1 A 1; Loop; Select: TNT1 A 1; Loop; Deselect: TNT1 A 1; Loop; Fire: TNT1 A 1; Goto Ready;", ""},
		{"Spawn: TNT1 A 1; Stop;", ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.states);
		const std::string error = Load({std::string("version \"4.14\"\nclass W : Weapon { States { ") + c.states + " } }\n"});
		if (c.error[0] == 0)
		{
			EXPECT_EQ(error, "") << printed;
		}
		else
		{
			EXPECT_TRUE(ContainsNoCase(printed, c.error)) << printed;
			EXPECT_TRUE(ContainsNoCase(error, "1 errors, 0 warnings while compiling ")) << error;
		}
		TearDown();
		SetUp();
	}
}

TEST_F(ActorLoading, WarningsAreCountedAndMayBeFatal)
{
	const std::string unit = "version \"4.14\"\nclass K : Actor replaces Nope {}\n";
	EXPECT_EQ(Load({unit}), "");
	EXPECT_TRUE(ContainsNoCase(printed, "Replaced type 'Nope' not found for K")) << printed;
	EXPECT_TRUE(ContainsNoCase(printed, "1 warnings while parsing scripts\n")) << printed;
	TearDown();
	SetUp();

	warningstoerrors = true;
	const std::string error = Load({unit});
	warningstoerrors = false;
	EXPECT_EQ(error, "1 warnings while parsing scripts\n");
}

TEST_F(ActorLoading, FirstUnitWithErrorsEndsTheLoad)
{
	const std::string error = Load({
		"version \"4.14\"\nclass First : Actor {}\n",
		"version \"4.14\"\nclass Second : Actor { default { +NOPE; } }\n",
		"version \"4.14\"\nclass Third : Actor {}\n",
	});
	EXPECT_TRUE(ContainsNoCase(error, "1 errors, 0 warnings while compiling ")) << error;
	EXPECT_TRUE(ContainsNoCase(error, "mod2.pk3:fennic.txt")) << error;
	EXPECT_TRUE(ContainsNoCase(printed, "Unknown flag 'NOPE'")) << printed;
	EXPECT_NE(Class("First"), nullptr);
	EXPECT_EQ(Class("Third"), nullptr);
}

TEST_F(ActorLoading, ClassReferencedButNeverDefinedIsAnError)
{
	const std::string error = Load({R"(version "4.14"
class Holder : Actor
{
	class<Actor> Spawned;
	property Spawned: Spawned;
	default { Holder.Spawned "Missing"; }
}
)"});
	EXPECT_EQ(error, "1 errors during actor postprocessing") << printed;
	EXPECT_TRUE(ContainsNoCase(printed, "Class Missing referenced but not defined")) << printed;
}

// Old-style definitions may name classes of add-ons that are not loaded:
// those references only warn, and the class becomes a plain actor.
TEST_F(ActorLoading, OptionalReferenceToAMissingClassOnlyWarns)
{
	Mount({});
	PClass* ghost = FindClassTentativeChecked("Ghost", RUNTIME_CLASS(AActor), true);
	ASSERT_NE(ghost, nullptr);
	{
		PrintCapture capture;
		EXPECT_NO_THROW(LoadActors());
		printed = capture.Take();
	}
	EXPECT_TRUE(ContainsNoCase(printed, "Class Ghost referenced but not defined")) << printed;
	EXPECT_EQ(FScriptPosition::WarningCount, 1);
	EXPECT_EQ(ghost->ParentClass, RUNTIME_CLASS(AActor));
	EXPECT_EQ(ghost->InstanceSize, RUNTIME_CLASS(AActor)->InstanceSize);
}

TEST_F(ActorLoading, StatesLinkedAcrossUseRestrictionsAreReported)
{
	const std::string error = Load({R"(version "4.14"
class Mixed : Actor
{
	States(Actor)
	{
	Spawn:
		TNT1 A 1;
		Goto Special;
	}
	States(Overlay)
	{
	Special:
		TNT1 A 1;
		Stop;
	}
}
)"});
	EXPECT_EQ(error, "1 errors during actor postprocessing") << printed;
	EXPECT_TRUE(ContainsNoCase(printed, "State Mixed.0 links to a state with incompatible restrictions.")) << printed;
}

}

namespace
{

// The bots' weapon table is read once the classes exist; a mistake in it
// stops the start-up with the scanner's message.
TEST_F(ActorLoading, BotSupportLumpsDescribeWeapons)
{
	const std::string classes = R"(
class Launcher : Weapon {}
class Pistol2 : Weapon {}
class Rocket2 : Actor {}
class PlasmaBall : Actor {}
)";
	struct Case
	{
		const char* lump;
		const char* error; // "" when the lump is good
	};
	const Case cases[] = {
		{ "Launcher, 1024, BOT_EXPLOSIVE, rocket2, bot_reaction_skill_thing\nPistol2, 0\nPistol2, 256, BOT_BFG\n", "" },
		{ "Rocket2, 100\n", "Rocket2 is not a weapon type" },
		{ "Launcher, 5, Nothing\n", "Unknown token Nothing" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.lump);
		BotWeaponInfo.Clear();
		Mount({}, classes, { { "botsupp.txt", c.lump } });
		{
			PrintCapture capture;
			LoadActors();
		}
		std::string error;
		try
		{
			InitBotStuff();
		}
		catch (const CRecoverableError& failure)
		{
			error = failure.GetMessage();
		}
		if (c.error[0] != '\0')
		{
			EXPECT_TRUE(ContainsNoCase(error, c.error)) << error;
		}
		else
		{
			EXPECT_EQ(error, "");
			FBotWeaponInfo launcher = GetBotWeaponInfo(FName("Launcher"));
			EXPECT_EQ(launcher.CombatDistance, 1024);
			EXPECT_EQ(launcher.Flags, BOT_EXPLOSIVE | BOT_REACTION_SKILL_THING);
			EXPECT_EQ(launcher.ProjectileType, Class("Rocket2"));
			// The later record replaces the whole entry.
			FBotWeaponInfo pistol = GetBotWeaponInfo(FName("Pistol2"));
			EXPECT_EQ(pistol.CombatDistance, 256);
			EXPECT_EQ(pistol.Flags, BOT_BFG);
			EXPECT_EQ(pistol.ProjectileType, nullptr);
			EXPECT_EQ(GetBotWeaponInfo(FName("Fist")).CombatDistance, 0);
			EXPECT_NE(Defaults("PlasmaBall")->flags3 & MF3_WARNBOT, 0u);
			EXPECT_EQ(Defaults("Rocket2")->flags3 & MF3_WARNBOT, 0u);
		}
		TearDown();
		SetUp();
	}

	// A record of a hundred items reads like a short one.
	std::string longRecord = "Launcher, 300";
	for (int i = 0; i < 99; i++) longRecord += i % 2 ? ", BOT_BFG" : ", Rocket2";
	longRecord += ", bot_explosive\n";
	BotWeaponInfo.Clear();
	Mount({}, classes, { { "botsupp.txt", longRecord } });
	{
		PrintCapture capture;
		LoadActors();
	}
	InitBotStuff();
	const FBotWeaponInfo launcher = GetBotWeaponInfo(FName("Launcher"));
	EXPECT_EQ(launcher.CombatDistance, 300);
	EXPECT_EQ(launcher.Flags, BOT_BFG | BOT_EXPLOSIVE);
	EXPECT_EQ(launcher.ProjectileType, Class("Rocket2"));
	BotWeaponInfo.Clear();
}

}

namespace
{

TEST_F(ActorLoading, LightAssociationsGoToTheirClasses)
{
	const std::string classes = R"(
class Lamp : Actor {}
class SmallLamp : Lamp {}
class DehackedPickup : Inventory {}
class Lamp2 : Actor {}
class PatchedLamp : DehackedPickup replaces Lamp2 {}
class Lamp3 : Actor {}
class OtherLamp : Actor replaces Lamp3 {}
)";
	ASSERT_EQ(Load({}, classes), "") << printed;
	const int boss = GetSpriteIndex("BOSS");
	auto* light1 = new FLightDefaults();
	light1->Name = "LIGHT1";
	AddLightDefaults(light1, 1.0);
	TArray<FLightAssociation> list;
	for (const auto& [actor, frame] : std::initializer_list<std::pair<const char*, const char*>> {
			 { "Lamp", "BOSSA" }, { "Lamp", "bossb0" }, { "Lamp", "BOSSA1" }, { "Lamp", "XQXQA" },
			 { "Nope", "BOSSA" }, { "Thinker", "BOSSA" }, { "Lamp2", "BOSSC" }, { "Lamp3", "BOSSD" } })
	{
		list.Push({ FName(actor), frame, FName("LIGHT1") });
	}
	// No definition carries this light: the association is dropped.
	list.Push({ FName("Lamp"), "BOSSE", FName("NOLIGHT") });
	InitializeActorLights(list);

	const auto& lamp = ActorInfo(Class("Lamp"))->LightAssociations;
	ASSERT_EQ(lamp.Size(), 4u);
	const int expected[][2] = { { boss, 0 }, { boss, 1 }, { boss, -1 }, { -1, 0 } };
	for (unsigned i = 0; i < 4; i++)
	{
		EXPECT_EQ(lamp[i]->Sprite, expected[i][0]) << i;
		EXPECT_EQ(lamp[i]->Frame, expected[i][1]) << i;
		EXPECT_EQ(lamp[i]->Light, light1);
	}
	EXPECT_EQ(ActorInfo(Class("SmallLamp"))->LightAssociations.Size(), 0u);
	// A patched pickup glows like the item it stands in for; other
	// replacements leave the lights where they were written.
	EXPECT_EQ(ActorInfo(Class("Lamp2"))->LightAssociations.Size(), 0u);
	EXPECT_EQ(ActorInfo(Class("PatchedLamp"))->LightAssociations.Size(), 1u);
	EXPECT_EQ(ActorInfo(Class("Lamp3"))->LightAssociations.Size(), 1u);
	EXPECT_EQ(ActorInfo(Class("OtherLamp"))->LightAssociations.Size(), 0u);
	ClearLightDefinitions();
}

}
