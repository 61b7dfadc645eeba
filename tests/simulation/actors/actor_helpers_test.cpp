// The smaller actor operations: revival, tags, crushing, massacres, charges,
// reflections, target choice, friendliness, local views, angles and sounds.

#include "support/actor_fixtures.h"

#include <cmath>
#include <memory>
#include <vector>

#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "common/audio/sound/recording_renderer.h"
#include "native_call.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/actor_info_printing.h"
#include "support/print_capture.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/touching_lists.h"
#include "utility/render_style.h"
#include "support/level_builder.h"
#include "utility/string_table.h"
#include "simulation/actors/gravity_setting.h"

namespace
{

std::vector<testsupport::DamageHookCall> HelperDamageCalls;
// Health the recording damage never takes an actor below (a buddha).
int HelperDamageFloor = 0;

struct HelperSound
{
	AActor* actor;
	int channel;
	int sound;
	float attenuation;
};
std::vector<HelperSound> HelperSounds;

// Every sound an actor asks for.
void HearHelperSound(AActor* actor, const TVector3<double>*, int channel, FSoundID sound, float, float attenuation)
{
	HelperSounds.push_back({ actor, channel, sound.index(), attenuation });
}

// The actors' "DamageMobj": the hit is recorded and taken off the health,
// down to the floor.
int RecordHelperDamage(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	HelperDamageCalls.push_back(hit);
	hit.target->health = std::max(hit.target->health - hit.damage, HelperDamageFloor);
	return testsupport::AnswerHook(ret, numret, hit.damage);
}

class ActorHelpersTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		SkillList.Push(FSkillInfo());
		HelperDamageCalls.clear();
		HelperDamageFloor = 0;
		HelperSounds.clear();
		hooks->Install(actor, "DamageMobj", RecordHelperDamage);
		SoundStarted = HearHelperSound;
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 256);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		monster = Derive("HelperMonster");
		Defaults(monster)->health = 60;
		Defaults(monster)->flags |= MF_SHOOTABLE | MF_SOLID | MF_COUNTKILL;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		Defaults(monster)->radius = 20;
		Defaults(monster)->Height = 56;
		Defaults(monster)->DesignatedTeam = TEAM_NONE;
		Defaults(monster)->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		Defaults(monster)->Alpha = 1;
		for (FState& state : states)
		{
			state.UseFlags = SUF_ACTOR;
		}
	}

	void TearDown() override
	{
		consoleplayer = 0;
		multiplayer = false;
		gameinfo.dontcrunchcorpses = false;
		SoundStarted = nullptr;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(PClassActor* cls, double x = 0, double y = 0)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
	}

	AActor* Corpse()
	{
		AActor* corpse = Make(monster);
		corpse->flags |= MF_CORPSE;
		corpse->health = 0;
		return corpse;
	}

	FState states[4] {};
	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
};

TEST_F(ActorHelpersTest, RevivalRestoresTheClassButKeepsTheCorpsesOwnBits)
{
	AActor* corpse = Corpse();
	corpse->target = Make(monster, 100);
	const int before = level->total_monsters;
	corpse->flags &= ~(MF_SHOOTABLE | MF_SOLID);
	corpse->flags9 |= 0x4;
	corpse->flags3 |= MF3_DONTGIB;
	corpse->PoisonDamageReceived = 5;
	corpse->SpawnFlags = 0x2000;
	corpse->Revive();
	EXPECT_EQ(corpse->flags & (MF_SHOOTABLE | MF_SOLID | MF_CORPSE), uint32_t(MF_SHOOTABLE | MF_SOLID));
	EXPECT_TRUE(corpse->flags & MF_FRIENDLY) << "the map spot made it friendly";
	EXPECT_EQ(corpse->flags9 & 0x4, 0x4u);
	EXPECT_FALSE(corpse->flags3 & MF3_DONTGIB);
	EXPECT_EQ(corpse->health, 60);
	EXPECT_EQ(corpse->target.Get(), nullptr);
	EXPECT_EQ(corpse->PoisonDamageReceived, 0);
	EXPECT_EQ(level->total_monsters, before) << "a friend is no kill";

	AActor* enemy = Corpse();
	const int total = level->total_monsters;
	enemy->Revive();
	EXPECT_EQ(level->total_monsters, total + 1);

	// A revived player is no longer poisoned.
	AActor* body = Corpse();
	player_t& player = players[0];
	player.poisoncount = 30;
	player.poisontype = FName("Poison");
	player.poisonpaintype = FName("Poison");
	body->player = &player;
	body->Revive();
	body->player = nullptr;
	EXPECT_EQ(player.poisoncount, 0);
	EXPECT_EQ(player.poisontype, NAME_None);
	EXPECT_EQ(player.poisonpaintype, NAME_None);
}

TEST_F(ActorHelpersTest, ACorpseRisesOnlyWhenItHasStoppedOrMayBeRaised)
{
	states[0].Tics = 5;
	states[1].StateFlags = STF_CANRAISE;
	SetStateLabel(monster, NAME_Raise, &states[2]);
	AActor* corpse = Corpse();
	corpse->curstate = &states[0];
	corpse->tics = 5;
	EXPECT_EQ(corpse->GetRaiseState(), nullptr) << "still falling";
	corpse->curstate = &states[1];
	EXPECT_EQ(corpse->GetRaiseState(), &states[2]);
	corpse->curstate = &states[0];
	corpse->tics = -1;
	EXPECT_EQ(corpse->GetRaiseState(), &states[2]);
	corpse->flags &= ~MF_CORPSE;
	EXPECT_EQ(corpse->GetRaiseState(), nullptr);
}

TEST_F(ActorHelpersTest, TagsAndTranslationsByName)
{
	AActor* mobj = Make(monster);
	EXPECT_STREQ(mobj->GetTag(), "HelperMonster");
	EXPECT_STREQ(mobj->GetTag("Thing"), "Thing");
	EXPECT_STREQ(mobj->GetCharacterName(), "HelperMonster");
	mobj->SetTag("Imp");
	EXPECT_STREQ(mobj->GetTag("Thing"), "Imp");
	EXPECT_STREQ(mobj->GetCharacterName(), "Imp");
	mobj->SetTag("");
	EXPECT_STREQ(mobj->GetTag(), "HelperMonster");
	LocalStrings.InsertString(0, default_table, "HELPER_TAG", "Horned Beast");
	mobj->SetTag("$HELPER_TAG");
	EXPECT_STREQ(mobj->GetTag(), "Horned Beast");
	EXPECT_STREQ(mobj->GetCharacterName(), "Horned Beast");
	LocalStrings.DeleteString(default_table, "HELPER_TAG");

	Defaults(monster)->Translation = 7;
	mobj->Translation = 99;
	mobj->SetTranslation(FName("NoSuchTranslation"));
	EXPECT_EQ(mobj->Translation, 99u);
	mobj->SetTranslation(NAME_None);
	EXPECT_EQ(mobj->Translation, 7u);
}

TEST_F(ActorHelpersTest, CrushedCorpsesAreFlattenedGibbedOrRemoved)
{
	// A game that keeps its corpses flattens them without gibs.
	gameinfo.dontcrunchcorpses = true;
	AActor* kept = Corpse();
	EXPECT_FALSE(kept->Grind(false));
	EXPECT_FALSE(kept->Flags & FlagDestroyed);
	EXPECT_FALSE(kept->flags & MF_SOLID);
	EXPECT_TRUE(kept->flags3 & MF3_DONTGIB);
	EXPECT_EQ(kept->radius, 0);
	EXPECT_EQ(kept->Height, 0);
	EXPECT_FALSE(kept->Grind(false)) << "a flattened corpse stays";
	EXPECT_FALSE(kept->Flags & FlagDestroyed);

	// Without gibs to show, the corpse is flattened as well.
	gameinfo.dontcrunchcorpses = false;
	AActor* noGibs = Corpse();
	EXPECT_FALSE(noGibs->Grind(false));
	EXPECT_FALSE(noGibs->Flags & FlagDestroyed);
	EXPECT_EQ(noGibs->Height, 0);

	// A bloodless corpse has nothing to leave: it goes.
	AActor* bloodless = Corpse();
	bloodless->flags |= MF_NOBLOOD;
	EXPECT_FALSE(bloodless->Grind(false));
	EXPECT_TRUE(bloodless->Flags & FlagDestroyed);

	// A class of its own crush state enters it.
	PClassActor* crushable = Derive("HelperCrushable", monster);
	states[3].Tics = -1;
	SetStateLabel(crushable, NAME_Crush, &states[3]);
	AActor* squashed = Make(crushable);
	squashed->flags |= MF_CORPSE;
	squashed->health = 0;
	EXPECT_FALSE(squashed->Grind(false));
	EXPECT_EQ(squashed->curstate, &states[3]);
	EXPECT_EQ(squashed->Height, 0);

	// The living block the mover unless they go off under it.
	AActor* alive = Make(monster, 200);
	EXPECT_TRUE(alive->Grind(false));
	alive->flags &= ~MF_SHOOTABLE;
	EXPECT_FALSE(alive->Grind(false));
	AActor* mine = Make(monster, 300);
	mine->flags6 |= MF6_TOUCHY | MF6_ARMED;
	EXPECT_TRUE(mine->Grind(false));
	ASSERT_EQ(HelperDamageCalls.size(), 1u);
	EXPECT_EQ(HelperDamageCalls[0].damage, 60);
	EXPECT_EQ(HelperDamageCalls[0].type, NAME_Crush);
	EXPECT_EQ(HelperDamageCalls[0].flags, DMG_FORCED);
	EXPECT_FALSE(mine->flags6 & MF6_ARMED);
	EXPECT_EQ(nativetest::CallActorNative("Grind", { VMValue(alive), VMValue(0) }), 0);
}

TEST_F(ActorHelpersTest, MassacreRepeatsWhileHitsStillTakeHealth)
{
	AActor* victim = Make(monster);
	victim->flags2 |= MF2_INVULNERABLE | MF2_DORMANT;
	victim->flags &= ~MF_SHOOTABLE;
	EXPECT_TRUE(victim->Massacre());
	ASSERT_EQ(HelperDamageCalls.size(), 1u);
	EXPECT_EQ(HelperDamageCalls[0].damage, TELEFRAG_DAMAGE);
	EXPECT_EQ(HelperDamageCalls[0].type, NAME_Massacre);
	EXPECT_FALSE(victim->Massacre()) << "the dead are not massacred again";

	HelperDamageCalls.clear();
	HelperDamageFloor = 1;
	AActor* survivor = Make(monster, 100);
	survivor->flags2 |= MF2_INVULNERABLE;
	EXPECT_FALSE(survivor->Massacre());
	EXPECT_EQ(HelperDamageCalls.size(), 2u) << "the second hit took nothing";
	EXPECT_TRUE(survivor->flags2 & MF2_INVULNERABLE) << "a survivor gets its flags back";
}

TEST_F(ActorHelpersTest, ASlamHurtsTheVictimAndEndsTheCharge)
{
	SetStateLabel(monster, NAME_Slam, &states[0]);
	states[0].Tics = 3;
	AActor* skull = Make(monster);
	AActor* victim = Make(monster, 100);
	skull->Damage = 3;
	skull->flags |= MF_SKULLFLY;
	skull->Vel = TVector3<double>(10, 0, 0);
	EXPECT_FALSE(skull->Slam(victim));
	EXPECT_FALSE(skull->flags & MF_SKULLFLY);
	EXPECT_EQ(skull->Vel.X, 0);
	ASSERT_EQ(HelperDamageCalls.size(), 1u);
	EXPECT_EQ(HelperDamageCalls[0].inflictor, skull);
	EXPECT_EQ(HelperDamageCalls[0].source, skull);
	EXPECT_EQ(HelperDamageCalls[0].type, NAME_Melee);
	EXPECT_EQ(HelperDamageCalls[0].damage % 3, 0);
	EXPECT_GE(HelperDamageCalls[0].damage, 3);
	EXPECT_LE(HelperDamageCalls[0].damage, 24);
	EXPECT_EQ(skull->curstate, &states[0]);

	// Only solid or shootable things stop a skull that slams only those.
	AActor* ghost = Make(monster, 300);
	ghost->flags &= ~(MF_SOLID | MF_SHOOTABLE);
	skull->flags8 |= MF8_ONLYSLAMSOLID;
	skull->flags |= MF_SKULLFLY;
	EXPECT_TRUE(skull->Slam(ghost));
	EXPECT_TRUE(skull->flags & MF_SKULLFLY);

	// A dormant skull stops where it is, frozen in its idle state.
	HelperDamageCalls.clear();
	skull->flags2 |= MF2_DORMANT;
	states[1].Tics = 5;
	SetStateLabel(monster, NAME_Idle, &states[1]);
	EXPECT_FALSE(skull->Slam(victim));
	EXPECT_TRUE(HelperDamageCalls.empty());
	EXPECT_EQ(skull->curstate, &states[1]);
	EXPECT_EQ(skull->tics, -1);
}

TEST_F(ActorHelpersTest, ReflectionsDependOnTheShieldAndTheMissile)
{
	AActor* missile = Make(monster);
	AActor* thing = Make(monster, 100);
	thing->Angles.Yaw = DAngle::fromDeg(180);
	DAngle angle = DAngle::fromDeg(170);

	missile->flags2 |= MF2_DONTREFLECT;
	EXPECT_TRUE(missile->AdjustReflectionAngle(thing, angle));
	missile->flags2 &= ~MF2_DONTREFLECT;

	thing->flags7 |= MF7_THRUREFLECT;
	EXPECT_FALSE(missile->AdjustReflectionAngle(thing, angle));
	EXPECT_EQ(angle.Degrees(), 170);
	thing->flags7 &= ~MF7_THRUREFLECT;

	thing->flags4 |= MF4_SHIELDREFLECT;
	EXPECT_FALSE(missile->AdjustReflectionAngle(thing, angle));
	EXPECT_EQ(std::fabs(angle.Degrees() - 170), 45);
	angle = DAngle::fromDeg(90);
	EXPECT_TRUE(missile->AdjustReflectionAngle(thing, angle)) << "from behind the shield";
	angle = DAngle::fromDeg(170);
	missile->flags7 |= MF7_NOSHIELDREFLECT;
	EXPECT_TRUE(missile->AdjustReflectionAngle(thing, angle));
	thing->flags4 &= ~MF4_SHIELDREFLECT;

	for (int i = 0; i < 32; i++)
	{
		angle = DAngle::fromDeg(10);
		EXPECT_FALSE(missile->AdjustReflectionAngle(thing, angle));
		EXPECT_GE(angle.Degrees(), 2);
		EXPECT_LE(angle.Degrees(), 17);
	}
}

TEST_F(ActorHelpersTest, SeekersSpareTheirShootersFriendsAndScreenSeekersLookAhead)
{
	AActor* shooter = Make(monster);
	shooter->flags |= MF_FRIENDLY;
	AActor* missile = Make(monster, 10);
	missile->flags |= MF_MISSILE;
	missile->target = shooter;
	AActor* ally = Make(monster, 300);
	ally->flags |= MF_FRIENDLY;
	AActor* enemy = Make(monster, 400, 0);
	AActor* behind = Make(monster, -400, 0);

	EXPECT_FALSE(missile->IsOkayToAttack(ally));
	EXPECT_FALSE(missile->IsOkayToAttack(shooter));
	EXPECT_FALSE(missile->IsOkayToAttack(missile));
	EXPECT_TRUE(missile->IsOkayToAttack(enemy));
	EXPECT_TRUE(missile->IsOkayToAttack(behind));
	enemy->flags2 |= MF2_DORMANT;
	EXPECT_FALSE(missile->IsOkayToAttack(enemy));
	enemy->flags2 &= ~MF2_DORMANT;

	missile->flags3 |= MF3_SCREENSEEKER;
	shooter->Angles.Yaw = DAngle::fromDeg(0);
	EXPECT_TRUE(missile->IsOkayToAttack(enemy));
	EXPECT_FALSE(missile->IsOkayToAttack(behind));
	shooter->Angles.Yaw = DAngle::fromDeg(21);
	EXPECT_TRUE(missile->IsOkayToAttack(enemy));
	shooter->Angles.Yaw = DAngle::fromDeg(22);
	EXPECT_FALSE(missile->IsOkayToAttack(enemy));

	// Summoned monsters fight for their summoner.
	AActor* summoned = Make(monster, 50);
	summoned->flags5 |= MF5_SUMMONEDMONSTER;
	summoned->tracer = enemy;
	EXPECT_FALSE(summoned->IsOkayToAttack(enemy));
	EXPECT_TRUE(summoned->IsOkayToAttack(ally));
}

TEST_F(ActorHelpersTest, CopiedFriendlinessMovesTheKillCount)
{
	AActor* leader = Make(monster);
	leader->flags |= MF_FRIENDLY;
	leader->FriendPlayer = 2;
	leader->DesignatedTeam = 3;
	leader->flags3 |= MF3_HUNTPLAYERS;
	AActor* prey = Make(monster, 200);
	leader->target = prey;
	AActor* follower = Make(monster, 100);
	follower->health = 10;
	AActor* enemy = Make(monster, 300);
	enemy->health = 5;
	const int before = level->total_monsters;
	follower->CopyFriendliness(leader, true, true);
	EXPECT_EQ(level->total_monsters, before - 1);
	EXPECT_TRUE(follower->flags & MF_FRIENDLY);
	EXPECT_EQ(follower->FriendPlayer, 2);
	EXPECT_EQ(follower->DesignatedTeam, 3);
	EXPECT_TRUE(follower->flags3 & MF3_HUNTPLAYERS);
	EXPECT_EQ(follower->target.Get(), prey);
	EXPECT_EQ(follower->LastHeard.Get(), prey);
	EXPECT_EQ(follower->health, 60);

	prey->flags3 |= MF3_NOTARGET;
	follower->target = nullptr;
	follower->CopyFriendliness(enemy, true, false);
	EXPECT_EQ(level->total_monsters, before) << "an enemy again";
	EXPECT_EQ(follower->target.Get(), nullptr) << "the enemy has no target";
	EXPECT_EQ(follower->health, 60);

	nativetest::CallActorNative("CopyFriendliness", { VMValue(follower), VMValue(leader), VMValue(0), VMValue(1) });
	EXPECT_TRUE(follower->flags & MF_FRIENDLY);
}

TEST_F(ActorHelpersTest, InventoryLookupsFollowTheChain)
{
	PClassActor* inventory = Derive("Inventory");
	PClassActor* key = Derive("HelperKey", inventory);
	PClassActor* redKey = Derive("HelperRedKey", key);
	AActor* holder = Make(monster);
	AActor* red = Make(redKey, 10);
	AActor* plain = Make(key, 20);
	holder->Inv = red;
	red->Inv = plain;
	EXPECT_EQ(holder->FindInventory(key), plain);
	EXPECT_EQ(holder->FindInventory(key, true), red);
	EXPECT_EQ(holder->FindInventory(FName("HelperRedKey")), red);
	EXPECT_EQ(holder->FindInventory(FName("NoSuchClass")), nullptr);
	EXPECT_EQ(holder->FindInventory(static_cast<PClassActor*>(nullptr)), nullptr);
	EXPECT_EQ(holder->GiveInventoryType(nullptr), nullptr);
	EXPECT_EQ(holder->GiveInventoryType(key), nullptr) << "nothing can pick items up without the item scripts";
}

TEST_F(ActorHelpersTest, LocalViewAndRendering)
{
	AActor* pawn = Make(monster);
	players[0].mo = pawn;
	pawn->player = &players[0];
	playeringame[0] = true;
	consoleplayer = 0;
	EXPECT_FALSE(pawn->CheckLocalView()) << "no camera yet";
	players[0].camera = pawn;
	EXPECT_TRUE(pawn->CheckLocalView());
	AActor* camera = Make(monster, 100);
	camera->flags3 &= ~MF3_ISMONSTER;
	players[0].camera = camera;
	EXPECT_TRUE(camera->CheckLocalView());
	EXPECT_TRUE(pawn->CheckLocalView()) << "seen through a security camera";
	camera->flags3 |= MF3_ISMONSTER;
	EXPECT_FALSE(pawn->CheckLocalView()) << "a monster's eyes are not the player's";
	consoleplayer = -1;
	EXPECT_FALSE(camera->CheckLocalView());
	consoleplayer = 0;

	pawn->DisableLocalRendering(1, true);
	EXPECT_TRUE(pawn->ShouldRenderLocally());
	pawn->DisableLocalRendering(0, true);
	EXPECT_FALSE(pawn->ShouldRenderLocally());
	EXPECT_FALSE(pawn->IsVisibleToPlayer());
	pawn->DisableLocalRendering(0, false);
	EXPECT_TRUE(pawn->IsVisibleToPlayer());
	pawn->player = nullptr;
	players[0] = player_t();
}

TEST_F(ActorHelpersTest, AngleSettersHandTurnsToTheViewInterpolation)
{
	AActor* thing = Make(monster);
	thing->SetPitch(DAngle::fromDeg(120), 0);
	EXPECT_EQ(thing->Angles.Pitch.Degrees(), 120) << "no limit without a player or the clamp flag";
	thing->SetPitch(DAngle::fromDeg(120), SPF_FORCECLAMP);
	EXPECT_EQ(thing->Angles.Pitch.Degrees(), 89);

	AActor* pawn = Make(monster, 100);
	players[0].mo = pawn;
	pawn->player = &players[0];
	players[0].MinPitch = -30;
	players[0].MaxPitch = 40;
	pawn->SetPitch(DAngle::fromDeg(60), SPF_INTERPOLATE);
	EXPECT_EQ(pawn->Angles.Pitch.Degrees(), 40);
	EXPECT_EQ(players[0].cheats & 0x4000, 0x4000u);
	players[0].cheats = 0;
	pawn->SetAngle(DAngle::fromDeg(350), SPF_SCALEDNOLERP);
	EXPECT_EQ(pawn->Angles.Yaw.Degrees(), 0) << "left for the view to turn";
	EXPECT_NEAR(players[0].angleOffsetTargets.Yaw.Degrees(), -10, 1e-6);
	EXPECT_EQ(players[0].cheats, 0x20000u);
	players[0].cheats = 0;
	pawn->SetViewPitch(DAngle::fromDeg(-50), SPF_INTERPOLATE);
	EXPECT_EQ(pawn->ViewAngles.Pitch.Degrees(), -30);
	EXPECT_EQ(players[0].cheats, 0x8000u);
	players[0].cheats = 0;
	pawn->SetViewRoll(DAngle::fromDeg(0), SPF_INTERPOLATE);
	EXPECT_EQ(players[0].cheats, 0u) << "no change, no interpolation";

	players[0].FOV = 100;
	pawn->PrevFieldOfView = 80;
	EXPECT_DOUBLE_EQ(pawn->GetFOV(0.25), 85);
	players[0].cheats = 0x10000;
	EXPECT_DOUBLE_EQ(pawn->GetFOV(0.25), 100);
	thing->CameraFOV = 60;
	thing->PrevFieldOfView = 60;
	EXPECT_DOUBLE_EQ(thing->GetFOV(0.5), 60);
	pawn->player = nullptr;
	players[0] = player_t();
}

TEST_F(ActorHelpersTest, SoundsWaitForTheirChannelAndShadesWithoutAPalette)
{
	soundtest::SoundFixture sounds;
	const FSoundID active = sounds.Define("helper/active", 1);
	AActor* thing = Make(monster);
	thing->ActiveSound = active;
	thing->PlayActiveSound();
	S_StopSound(thing, CHAN_ACTOR_VOICE);
	thing->flags3 |= MF3_FULLVOLACTIVE;
	thing->PlayActiveSound();
	thing->PlayActiveSound();
	ASSERT_EQ(HelperSounds.size(), 2u) << "not while the voice channel plays";
	EXPECT_EQ(HelperSounds[0].channel, 2);
	EXPECT_EQ(HelperSounds[0].sound, active.index());
	EXPECT_FLOAT_EQ(HelperSounds[0].attenuation, 1.001f);
	EXPECT_FLOAT_EQ(HelperSounds[1].attenuation, 0.f);

	thing->SetShade(0x12345678u);
	EXPECT_EQ(thing->fillcolor, 0x01345678u) << "index 1 without a game palette";
	thing->SetShade(1, 2, 3);
	EXPECT_EQ(thing->fillcolor, 0x01010203u);
}

TEST_F(ActorHelpersTest, RespawnedItemsReturnToTheirSpawnHeight)
{
	PClassActor* item = Derive("HelperItem");
	Defaults(item)->Height = 16;
	Defaults(item)->radius = 10;
	AActor* onSpot = Make(item, 100, 100);
	onSpot->SpawnPoint = TVector3<double>(-200, 50, 8);
	onSpot->RestoreSpecialPosition();
	EXPECT_EQ(onSpot->pos.X, -200);
	EXPECT_EQ(onSpot->pos.Y, 50);
	EXPECT_EQ(onSpot->pos.Z, 8);
	EXPECT_EQ(onSpot->Prev.X, -200);

	AActor* floater = Make(item, 100, 100);
	floater->flags2 |= MF2_SPAWNFLOAT;
	floater->SpawnPoint = TVector3<double>(0, 0, 0);
	for (int i = 0; i < 16; i++)
	{
		floater->RestoreSpecialPosition();
		EXPECT_GE(floater->pos.Z, 40);
		EXPECT_LE(floater->pos.Z, 256 - 16);
	}

	AActor* hanging = Make(item, 100, 100);
	hanging->flags |= MF_SPAWNCEILING;
	hanging->SpawnPoint = TVector3<double>(0, 0, 4);
	hanging->RestoreSpecialPosition();
	EXPECT_EQ(hanging->pos.Z, 256 - 16 - 4);
}

} // namespace

TEST_F(ActorHelpersTest, TheInformationDumpNamesFlagsStyleAndRelations)
{
	struct Case
	{
		FRenderStyle style;
		const char* shown;
	};
	// A combination no legacy style has.
	FRenderStyle custom = LegacyRenderStyles[STYLE_Add];
	custom.flags = 0x40;
	const Case cases[] = {
		{ LegacyRenderStyles[STYLE_Normal], "Render style = 1:Normal, alpha 1.000000" },
		{ LegacyRenderStyles[STYLE_Multiply], "Render style = 14:Custom" },
		{ custom, "Render style = 19:Custom" },
	};
	for (const Case& c : cases)
	{
		AActor* thing = Make(monster, 32, 64);
		thing->RenderStyle = c.style;
		thing->target = Make(monster);
		thing->target->Destroy();
		PrintCapture capture;
		PrintMiscActorInfo(thing);
		const std::string text = capture.Take();
		EXPECT_NE(text.find(c.shown), std::string::npos) << text;
		EXPECT_NE(text.find("HelperMonster @ "), std::string::npos);
		EXPECT_NE(text.find("   flags: "), std::string::npos);
		EXPECT_NE(text.find(" SOLID"), std::string::npos) << "set bits are named";
		EXPECT_NE(text.find("\n   flags9: 0"), std::string::npos);
		EXPECT_NE(text.find("Coord= x: 32.000000, y: 64.000000"), std::string::npos) << text;
		EXPECT_NE(text.find("Target: -\n"), std::string::npos) << "a destroyed target is none";
		EXPECT_NE(text.find("Last enemy: -\n"), std::string::npos);
	}
	PrintCapture capture;
	PrintMiscActorInfo(nullptr);
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(ActorHelpersTest, TheGravitySettingReachesTheRunningLevel)
{
	const float saved = *sv_gravity;
	const bool callbacksWereOn = FBaseCVar::m_UseCallback;
	// Starting the engine runs the settings' first calls: the gravity's
	// leaves the level alone (a new level reads the setting itself).
	level->gravity = 300;
	FBaseCVar::DisableCallbacks();
	FBaseCVar::EnableCallbacks();
	EXPECT_EQ(level->gravity, 300);
	sv_gravity = 200.f;
	EXPECT_EQ(level->gravity, 200) << "a change reaches the running level";
	sv_gravity = saved;
	EXPECT_EQ(level->gravity, saved);
	if (!callbacksWereOn)
	{
		FBaseCVar::DisableCallbacks();
	}
}
