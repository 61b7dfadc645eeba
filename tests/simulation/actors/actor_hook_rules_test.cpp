// Script hooks of the actor helpers, visibility for the console player,
// script-named sounds, gibbing of crushed corpses and relinking revivals.

#include "support/actor_fixtures.h"

#include <memory>
#include <vector>

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "world/viewpoint.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "world/actor_flag_bits.h"
#include "common/audio/sound/recording_renderer.h"
#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "utility/render_style.h"
#include "support/player_settings.h"

namespace
{

struct HookRuleSound
{
	int channel;
	int sound;
	float attenuation;
};
std::vector<HookRuleSound> HookRuleSounds;

// Every sound an actor asks for.
void HearHookRuleSound(AActor*, const TVector3<double>*, int channel, FSoundID sound, float, float attenuation)
{
	HookRuleSounds.push_back({ channel, sound.index(), attenuation });
}
int HookRuleDamageCalls = 0;

// The actors' "DamageMobj": counted and dealt in full, health untouched.
int CountHookRuleDamage(VMValue* params, int, VMReturn* ret, int numret)
{
	HookRuleDamageCalls++;
	return testsupport::AnswerHook(ret, numret, params[3].i);
}

class ActorHookRulesTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		SkillList.Push(FSkillInfo());
		HookRuleSounds.clear();
		HookRuleDamageCalls = 0;
		hooks->Install(actor, "DamageMobj", CountHookRuleDamage);
		SoundStarted = HearHookRuleSound;
		savedSprites = SpriteDefinitions;
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 256);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		monster = Derive("HookRuleMonster");
		Defaults(monster)->health = 40;
		Defaults(monster)->flags |= MF_SHOOTABLE | MF_SOLID;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 16;
		Defaults(monster)->DesignatedTeam = TEAM_NONE;
		Defaults(monster)->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		Defaults(monster)->Alpha = 1;
		for (FState& state : states)
		{
			state.UseFlags = SUF_ACTOR;
		}
		// Monsters wait in a state of their own, so that one that returns
		// to its spawn state stays.
		states[1].Tics = -1;
		Defaults(monster)->SpawnState = &states[1];
	}

	void TearDown() override
	{
		teamplay = false;
		consoleplayer = 0;
		MainViewpoint = FRenderViewpoint();
		SpriteDefinitions = savedSprites;
		SoundStarted = nullptr;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(PClassActor* cls, double x = 0, double y = 0)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
	}

	// Player 0 in the game, watching through its own pawn.
	AActor* ConsolePawn(PClassActor* cls)
	{
		AActor* pawn = Make(cls, -500);
		players[0].mo = pawn;
		players[0].camera = pawn;
		pawn->player = &players[0];
		playeringame[0] = true;
		consoleplayer = 0;
		return pawn;
	}

	FState states[3] {};
	TArray<spritedef_t> savedSprites;
	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
};

int HalveAbsorbed(VMValue* param, int, VMReturn*, int)
{
	*static_cast<int*>(param[3].a) = param[1].i / 2;
	// An item that uses itself up leaves the chain.
	static_cast<AActor*>(param[0].a)->Inv = nullptr;
	return 0;
}

int SubtractAbsorbed(VMValue* param, int, VMReturn*, int)
{
	*static_cast<int*>(param[3].a) = param[1].i - 3;
	return 0;
}

int PassThroughSlam(VMValue*, int, VMReturn* ret, int returnCount)
{
	return NativeReturnInt(ret, returnCount, 1);
}

int AlwaysUse(VMValue* param, int, VMReturn* ret, int returnCount)
{
	return NativeReturnInt(ret, returnCount, param[1].a != nullptr);
}

TEST_F(ActorHookRulesTest, ItemsAbsorbInChainOrderAndHooksOverrideTheDefaults)
{
	PClassActor* inventory = Derive("Inventory");
	PClassActor* halver = Derive("HookRuleHalver", inventory);
	PClassActor* subtracter = Derive("HookRuleSubtracter", inventory);
	testsupport::HookRegistry itemHooks(inventory);
	itemHooks.Declare("AbsorbDamage");
	itemHooks.Install(halver, "AbsorbDamage", HalveAbsorbed);
	itemHooks.Install(subtracter, "AbsorbDamage", SubtractAbsorbed);
	AActor* holder = Make(monster);
	AActor* first = Make(halver, 10);
	AActor* second = Make(subtracter, 20);
	holder->Inv = first;
	first->Inv = second;
	EXPECT_EQ(holder->AbsorbDamage(20, NAME_None, nullptr, nullptr, 0), 7)
		<< "halved, then 3 less; the second item was found before the first left the chain";

	PClassActor* passer = Derive("HookRulePasser", monster);
	hooks->Install(passer, "Slam", PassThroughSlam);
	hooks->Install(passer, "UseInventory", AlwaysUse);
	hooks->Declare("GetBloodType");
	AActor* ghost = Make(passer, 100);
	AActor* plain = Make(monster, 200);
	EXPECT_TRUE(ghost->CallSlam(plain));
	EXPECT_EQ(HookRuleDamageCalls, 0);
	plain->flags |= MF_SKULLFLY;
	EXPECT_FALSE(plain->CallSlam(ghost)) << "the native charge";
	EXPECT_EQ(HookRuleDamageCalls, 1);
	EXPECT_FALSE(plain->flags & MF_SKULLFLY);

	EXPECT_TRUE(ghost->UseInventory(plain));
	EXPECT_FALSE(plain->UseInventory(ghost));
	EXPECT_EQ(plain->GetBloodType(0), nullptr);
	EXPECT_EQ(plain->DropInventory(ghost, 1), nullptr) << "no drop function without the item scripts";
	EXPECT_EQ(plain->SpecialMissileHit(ghost), -1);
}

TEST_F(ActorHookRulesTest, ScriptNamedSoundsPlayOnTheBodyChannelOnce)
{
	soundtest::SoundFixture sounds;
	const FSoundID howl = sounds.Define("hookrule/howl", 1);
	PClassActor* howler = Derive("HookRuleHowler", monster);
	AddVar(howler, "HowlSound", BuiltinInt32);
	*static_cast<int*>(Defaults(howler)->ScriptVar(NAME_HowlSound, nullptr)) = howl.index();
	AActor* wolf = Make(howler);
	wolf->Howl();
	wolf->PlayPushSound();
	wolf->Howl();
	ASSERT_EQ(HookRuleSounds.size(), 1u) << "no push sound declared, and no second howl while one plays";
	EXPECT_EQ(HookRuleSounds[0].channel, 4);
	EXPECT_EQ(HookRuleSounds[0].sound, howl.index());
	EXPECT_FLOAT_EQ(HookRuleSounds[0].attenuation, 1.f);
}

TEST_F(ActorHookRulesTest, VisibilityByTeamAndPlayerClass)
{
	PClassActor* marine = Derive("HookRuleMarine");
	PClassActor* scout = Derive("HookRuleScout", marine);
	PClassActor* priest = Derive("HookRulePriest");
	AActor* thing = Make(monster, 100);
	EXPECT_TRUE(thing->IsVisibleToPlayer()) << "nobody is watching";

	AActor* pawn = ConsolePawn(scout);
	testsupport::SetPlayerTeam(players[0], 2);
	thing->VisibleToTeam = 2;
	EXPECT_TRUE(thing->IsVisibleToPlayer()) << "teams count only in team play";
	teamplay = true;
	EXPECT_FALSE(thing->IsVisibleToPlayer());
	thing->VisibleToTeam = 3;
	EXPECT_TRUE(thing->IsVisibleToPlayer());

	ActorInfo(monster)->VisibleToPlayerClass.Push(marine);
	EXPECT_TRUE(thing->IsVisibleToPlayer()) << "a scout is a marine";
	AActor* other = Make(priest, -300);
	players[0].mo = other;
	other->player = &players[0];
	players[0].camera = other;
	EXPECT_FALSE(thing->IsVisibleToPlayer());
	ActorInfo(monster)->VisibleToPlayerClass.Clear();
	pawn->player = nullptr;
	other->player = nullptr;
	players[0] = player_t();
}

TEST_F(ActorHookRulesTest, MaskedRotationShowsOnlyTheVisibleArc)
{
	AActor* thing = Make(monster);
	ConsolePawn(monster);
	thing->renderflags |= RF_MASKROTATION;
	thing->VisibleStartAngle = 30;
	thing->VisibleEndAngle = -30;
	thing->VisibleStartPitch = -90;
	thing->VisibleEndPitch = 90;
	struct Case
	{
		double x, y, facing;
		bool absolute, visible;
	};
	const Case cases[] = {
		{ 200, 0, 0, false, true },
		{ 200, 200, 0, false, false },
		{ -200, 0, 0, false, false },
		{ -200, 0, 180, false, true },
		{ -200, 0, 180, true, false },
		{ 200, 100, 0, false, true },
	};
	for (const Case& c : cases)
	{
		MainViewpoint.Pos.X = c.x;
		MainViewpoint.Pos.Y = c.y;
		MainViewpoint.Pos.Z = 0;
		thing->Angles.Yaw = DAngle::fromDeg(c.facing);
		thing->renderflags = (thing->renderflags & ~RF_ABSMASKANGLE) | (c.absolute ? uint32_t(RF_ABSMASKANGLE) : 0u);
		EXPECT_EQ(thing->IsInsideVisibleAngles(), c.visible) << c.x << ", " << c.y << " facing " << c.facing;
	}
	thing->VisibleStartPitch = 10;
	thing->VisibleEndPitch = 20;
	MainViewpoint.Pos.X = 200;
	MainViewpoint.Pos.Y = 0;
	thing->Angles.Yaw = DAngle::fromDeg(0);
	MainViewpoint.Pos.Z = -50;
	EXPECT_TRUE(thing->IsInsideVisibleAngles()) << "seen from below: a positive pitch";
	MainViewpoint.Pos.Z = 100;
	EXPECT_FALSE(thing->IsInsideVisibleAngles());
	thing->renderflags &= ~RF_MASKROTATION;
	EXPECT_TRUE(thing->IsInsideVisibleAngles());
}

TEST_F(ActorHookRulesTest, CrushedCorpsesLeaveGibsWhenTheGameHasThem)
{
	spritedef_t gibSprite;
	gibSprite.numframes = 1;
	SpriteDefinitions.Push(gibSprite);
	PClassActor* gibs = Derive("RealGibs");
	states[0].sprite = int(SpriteDefinitions.Size() - 1);
	states[0].Tics = -1;
	Defaults(gibs)->SpawnState = &states[0];
	Defaults(gibs)->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	soundtest::SoundFixture sounds;
	const FSoundID splat = sounds.Define("misc/fallingsplat", 1);

	AActor* corpse = Make(monster);
	corpse->flags |= MF_CORPSE;
	corpse->health = 0;
	corpse->BloodTranslation = 12;
	corpse->Alpha = 0.5;
	EXPECT_FALSE(corpse->Grind(false));
	EXPECT_TRUE(corpse->Flags & FlagDestroyed);
	ASSERT_EQ(HookRuleSounds.size(), 1u);
	EXPECT_EQ(HookRuleSounds[0].channel, 4);
	EXPECT_EQ(HookRuleSounds[0].sound, splat.index()) << "the falling splat";
	int found = 0;
	for (AActor* mobj = level->sectors[0].thinglist; mobj != nullptr; mobj = mobj->snext)
	{
		if (mobj->GetClass() == gibs)
		{
			found++;
			EXPECT_EQ(mobj->Translation, 12u);
			EXPECT_EQ(mobj->Alpha, 0.5);
			EXPECT_EQ(mobj->Height, 0);
		}
	}
	EXPECT_EQ(found, 1);

	// A player's body stays for the player; it only disappears.
	AActor* body = Make(monster, 100);
	players[1].mo = body;
	body->player = &players[1];
	body->flags |= MF_CORPSE;
	body->health = 0;
	EXPECT_FALSE(body->Grind(false));
	EXPECT_FALSE(body->Flags & FlagDestroyed);
	EXPECT_TRUE(body->renderflags & RF_INVISIBLE);
	EXPECT_TRUE(body->flags & MF_NOCLIP);
	body->player = nullptr;
	players[1] = player_t();
}

TEST_F(ActorHookRulesTest, RevivalRelinksOnlyWhenTheLinkFlagsChange)
{
	AActor* corpse = Make(monster);
	corpse->flags |= MF_CORPSE;
	corpse->health = 0;
	const int unlinks = AActor::UnlinkCount;
	corpse->Revive();
	EXPECT_EQ(AActor::UnlinkCount, unlinks);
	corpse->flags |= MF_CORPSE | MF_NOBLOCKMAP;
	corpse->Revive();
	EXPECT_EQ(AActor::UnlinkCount, unlinks + 1);
	EXPECT_EQ(AActor::LinkCount - AActor::UnlinkCount, 1) << "unlinked and linked again in pairs";
	EXPECT_FALSE(corpse->flags & MF_NOBLOCKMAP);
	EXPECT_EQ(corpse->health, 40);
}

} // namespace
