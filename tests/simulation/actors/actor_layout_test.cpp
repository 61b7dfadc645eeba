// The shape of the actor record: the native virtual operations in table
// order, the fields in declared order, and class defaults that survive the
// constructor of a new actor.

#include "support/actor_fixtures.h"

#include <cstddef>
#include <cstring>

#include "level/level_locals.h"
#include "world/light_defaults.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{

using testsupport::ActorFixture;

// The slot of a virtual member function, read from its pointer-to-member
// form: the Itanium ABI stores the byte offset into the virtual table, with
// the virtual mark in the low bit of the pointer word (of the adjustment word
// on ARM).
template<class F>
int SlotOf(F member)
{
	struct
	{
		uintptr_t pointer;
		ptrdiff_t adjustment;
	} form;
	static_assert(sizeof(member) == sizeof(form));
	memcpy(&form, &member, sizeof(form));
#if defined(__arm__) || defined(__aarch64__)
	EXPECT_TRUE(form.adjustment & 1);
	return int(form.pointer / sizeof(void*));
#else
	EXPECT_TRUE(form.pointer & 1);
	return int((form.pointer - 1) / sizeof(void*));
#endif
}

TEST(ActorLayoutTest, VirtualOperationsKeepTheTableOrder)
{
	// Slots 1 and 2 are the two destructors, which have no member pointer.
	EXPECT_EQ(SlotOf(&AActor::StaticType), 0);
	EXPECT_EQ(SlotOf(&AActor::Serialize), 3);
	EXPECT_EQ(SlotOf(&AActor::OnDestroy), 4);
	EXPECT_EQ(SlotOf(&AActor::PointerSubstitution), 5);
	EXPECT_EQ(SlotOf(&AActor::PropagateMark), 6);
	EXPECT_EQ(SlotOf(&AActor::EnableNetworking), 7);
	EXPECT_EQ(SlotOf(&AActor::Tick), 8);
	EXPECT_EQ(SlotOf(&AActor::PostBeginPlay), 9);
	EXPECT_EQ(SlotOf(&AActor::CallPostBeginPlay), 10);
	EXPECT_EQ(SlotOf(&AActor::PostSerialize), 11);
	EXPECT_EQ(SlotOf(&AActor::BeginPlay), 12);
	EXPECT_EQ(SlotOf(&AActor::Activate), 13);
	EXPECT_EQ(SlotOf(&AActor::Deactivate), 14);
	EXPECT_EQ(SlotOf(&AActor::Die), 15);
	EXPECT_EQ(SlotOf(&AActor::DoSpecialDamage), 16);
	EXPECT_EQ(SlotOf(&AActor::TakeSpecialDamage), 17);
	EXPECT_EQ(SlotOf(&AActor::Slam), 18);
	EXPECT_EQ(SlotOf(&AActor::FallAndSink), 19);
	EXPECT_EQ(SlotOf(&AActor::GetMaxHealth), 20);
	EXPECT_EQ(SlotOf(&AActor::SetOrigin), 21);
}

TEST(ActorLayoutTest, FieldsLieInDeclaredOrderAfterTheThinker)
{
	struct Field
	{
		const char* name;
		size_t offset;
	};
#define FIELD(name) Field { #name, offsetof(AActor, name) }
	const Field fields[] = {
		FIELD(snext), FIELD(sectorLinkPrev), FIELD(pos), FIELD(SpriteAngle), FIELD(SpriteRotation),
		FIELD(AutomapOffsets), FIELD(IsoYScale), FIELD(IsoRotation), FIELD(Angles), FIELD(ViewAngles), FIELD(ViewPos),
		FIELD(Scale), FIELD(Alpha), FIELD(sprite), FIELD(frame), FIELD(effects), FIELD(fountaincolor),
		FIELD(RenderStyle), FIELD(picnum), FIELD(fillcolor), FIELD(Translation), FIELD(RenderRequired),
		FIELD(RenderHidden), FIELD(LocalRenderOff), FIELD(renderflags), FIELD(renderflags2), FIELD(flags),
		FIELD(flags2), FIELD(flags3), FIELD(flags4), FIELD(flags5), FIELD(flags6), FIELD(flags7), FIELD(flags8),
		FIELD(flags9), FIELD(Floorclip), FIELD(radius), FIELD(Height), FIELD(VisibleStartAngle),
		FIELD(VisibleStartPitch), FIELD(VisibleEndAngle), FIELD(VisibleEndPitch), FIELD(Vel), FIELD(SpriteOffset),
		FIELD(WorldOffset), FIELD(Speed), FIELD(FloatSpeed), FIELD(modelData), FIELD(BlockNodeList), FIELD(Sector),
		FIELD(subsector), FIELD(CurSection), FIELD(floorz), FIELD(ceilingz), FIELD(dropoffz), FIELD(ThruBits),
		FIELD(floorpic), FIELD(floorterrain), FIELD(ceilingpic), FIELD(floorsector), FIELD(ceilingsector),
		FIELD(renderradius), FIELD(projectilepassheight), FIELD(CameraHeight), FIELD(CameraFOV),
		FIELD(RadiusDamageFactor), FIELD(SelfDamageFactor), FIELD(StealthAlpha), FIELD(WoundHealth), FIELD(tics),
		FIELD(curstate), FIELD(Damage), FIELD(projectileKickback), FIELD(DamageFunc), FIELD(special1),
		FIELD(special2), FIELD(specialf1), FIELD(specialf2), FIELD(VisibleToTeam), FIELD(weaponspecial),
		FIELD(health), FIELD(reactiontime), FIELD(threshold), FIELD(DefThreshold), FIELD(movedir), FIELD(visdir),
		FIELD(movecount), FIELD(strafecount), FIELD(LightLevel), FIELD(SpawnAngle), FIELD(target), FIELD(lastenemy),
		FIELD(LastHeard), FIELD(player), FIELD(LastLookActor), FIELD(SpawnPoint), FIELD(StartHealth),
		FIELD(WeaveIndexXY), FIELD(WeaveIndexZ), FIELD(skillrespawncount), FIELD(TIDtoHate), FIELD(Species),
		FIELD(alternative), FIELD(tracer), FIELD(master), FIELD(damagesource), FIELD(tid), FIELD(special),
		FIELD(args), FIELD(accuracy), FIELD(stamina), FIELD(tidNext), FIELD(tidPrevLink), FIELD(goal),
		FIELD(waterlevel), FIELD(waterdepth), FIELD(boomwaterlevel), FIELD(MinMissileChance),
		FIELD(LastLookPlayerNumber), FIELD(bounceflags), FIELD(SpawnFlags), FIELD(meleerange), FIELD(meleethreshold),
		FIELD(maxtargetrange), FIELD(missilechancemult), FIELD(bouncefactor), FIELD(wallbouncefactor), FIELD(Gravity),
		FIELD(Friction), FIELD(pushfactor), FIELD(ShadowAimFactor), FIELD(ShadowPenaltyFactor), FIELD(bouncecount),
		FIELD(FastChaseStrafeCount), FIELD(lastpush), FIELD(activationtype), FIELD(lastbump), FIELD(Score),
		FIELD(Tag), FIELD(DesignatedTeam), FIELD(friendlyseeblocks), FIELD(BlockingMobj), FIELD(BlockingLine),
		FIELD(MovementBlockingLine), FIELD(Blocking3DFloor), FIELD(BlockingCeiling), FIELD(BlockingFloor),
		FIELD(freezetics), FIELD(PoisonDamage), FIELD(PoisonDamageType), FIELD(PoisonDuration), FIELD(PoisonPeriod),
		FIELD(PoisonDamageReceived), FIELD(PoisonDamageTypeReceived), FIELD(PoisonDurationReceived),
		FIELD(PoisonPeriodReceived), FIELD(Poisoner), FIELD(SectorNodes), FIELD(PortalSectorNodes),
		FIELD(PortalLineNodes), FIELD(RenderSectorNodes), FIELD(RenderFrameStamp), FIELD(Inv), FIELD(InventoryID),
		FIELD(smokecounter), FIELD(FloatBobPhase), FIELD(FriendPlayer), FIELD(FloatBobStrength),
		FIELD(FloatBobFactor), FIELD(BloodColor), FIELD(BloodTranslation), FIELD(SeeSound), FIELD(AttackSound),
		FIELD(PainSound), FIELD(DeathSound), FIELD(ActiveSound), FIELD(UseSound), FIELD(BounceSound),
		FIELD(WallBounceSound), FIELD(CrushPainSound), FIELD(MaxDropOffHeight), FIELD(MaxStepHeight),
		FIELD(MaxSlopeSteepness), FIELD(Mass), FIELD(PainChance), FIELD(PainThreshold), FIELD(DamageType),
		FIELD(DamageTypeReceived), FIELD(DamageFactor), FIELD(DamageMultiply), FIELD(PainType), FIELD(DeathType),
		FIELD(TeleFogSourceType), FIELD(TeleFogDestType), FIELD(RipperLevel), FIELD(RipLevelMin), FIELD(RipLevelMax),
		FIELD(ConversationRoot), FIELD(Conversation), FIELD(SpawnState), FIELD(SeeState), FIELD(MeleeState),
		FIELD(MissileState), FIELD(DecalGenerator), FIELD(Prev), FIELD(PrevRotation), FIELD(PrevFieldOfView),
		FIELD(DynamicLightList), FIELD(userlights), FIELD(PrevSectorGroup), FIELD(SpawnTime), FIELD(spawnorder),
		FIELD(UnmorphTime), FIELD(MorphFlags), FIELD(PremorphProperties), FIELD(MorphExitFlash), FIELD(LandingSpeed),
		FIELD(HasModel)
	};
#undef FIELD
	EXPECT_GE(fields[0].offset, sizeof(DThinker));
	for (size_t i = 1; i < std::size(fields); i++)
	{
		EXPECT_LT(fields[i - 1].offset, fields[i].offset) << fields[i - 1].name << " before " << fields[i].name;
	}
}

class ActorDefaultsTest : public ActorFixture
{
};

TEST_F(ActorDefaultsTest, NewActorsKeepEveryClassDefaultTheConstructorCouldReset)
{
	PClassActor* cls = Derive("DefaultsKeeper");
	AActor* defaults = Defaults(cls);
	defaults->RenderStyle = FRenderStyle(3, 4, 5, 6);
	defaults->picnum = FTextureID(7);
	defaults->floorpic = FTextureID(8);
	defaults->ceilingpic = FTextureID(9);
	defaults->SeeSound = FSoundID(11);
	defaults->ActiveSound = FSoundID(12);
	defaults->CrushPainSound = FSoundID(13);
	defaults->Angles = DRotator(DAngle::fromDeg(10), DAngle::fromDeg(20), DAngle::fromDeg(30));
	defaults->Scale = TVector2<double>(0.5, 2);
	defaults->Species = FName("Demon");
	defaults->health = 61;

	AActor* mobj = Spawn(cls);
	EXPECT_EQ(mobj->RenderStyle, FRenderStyle(3, 4, 5, 6));
	EXPECT_EQ(mobj->picnum, FTextureID(7));
	EXPECT_EQ(mobj->floorpic, FTextureID(8));
	EXPECT_EQ(mobj->ceilingpic, FTextureID(9));
	EXPECT_EQ(mobj->SeeSound, FSoundID(11));
	EXPECT_EQ(mobj->ActiveSound, FSoundID(12));
	EXPECT_EQ(mobj->CrushPainSound, FSoundID(13));
	EXPECT_EQ(mobj->Angles, defaults->Angles);
	EXPECT_EQ(mobj->Scale, TVector2<double>(0.5, 2));
	EXPECT_EQ(mobj->Species, FName("Demon"));
	EXPECT_EQ(mobj->health, 61);
	EXPECT_EQ(mobj->DynamicLightList.Size(), 0u);
	EXPECT_EQ(mobj->userlights.Size(), 0u);

	// Lights given by scripts belong to the actor: the leak check of the
	// sanitized build sees them freed with it.
	mobj->userlights.Push(new FLightDefaults);
	mobj->userlights.Push(new FLightDefaults);
	mobj->Destroy();
}

TEST_F(ActorDefaultsTest, TheConstructorLeavesEveryCopiedByteAlone)
{
	// Every field but the two light lists, which are built afresh, must come
	// out of creation exactly as the defaults hold it, padding included.
	PClassActor* cls = Derive("PatternKeeper");
	auto* block = reinterpret_cast<uint8_t*>(Defaults(cls));
	const size_t firstField = offsetof(AActor, snext);
	const size_t lightsStart = offsetof(AActor, DynamicLightList);
	const size_t lightsEnd = offsetof(AActor, userlights) + sizeof(AActor::userlights);
	for (size_t i = firstField; i < sizeof(AActor); i++)
	{
		block[i] = uint8_t(0x5A + i * 7);
	}
	memset(block + lightsStart, 0, lightsEnd - lightsStart);
	auto* mobj = Spawn(cls);
	auto* made = reinterpret_cast<uint8_t*>(mobj);
	for (size_t i = firstField; i < sizeof(AActor); i++)
	{
		if (i >= lightsStart && i < lightsEnd)
		{
			continue;
		}
		EXPECT_EQ(made[i], block[i]) << "byte " << i << " of the record";
	}
	EXPECT_EQ(mobj->DynamicLightList.Size(), 0u);
	// The pattern is no valid pointer: neither the collector nor the tear-down
	// may follow it.
	memset(block + firstField, 0, sizeof(AActor) - firstField);
	memset(made + firstField, 0, lightsStart - firstField);
	memset(made + lightsEnd, 0, sizeof(AActor) - lightsEnd);
}

TEST_F(ActorDefaultsTest, PostBeginPlayOwesTheNoDelayActionAndStartsInterpolationHere)
{
	AActor* mobj = Spawn();
	mobj->Angles = DRotator(DAngle::fromDeg(1), DAngle::fromDeg(2), DAngle::fromDeg(3));
	mobj->PrevRotation = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0));
	mobj->flags7 = 0;
	mobj->flags8 = 0;
	mobj->curstate = nullptr;
	mobj->PostBeginPlay();
	EXPECT_EQ(mobj->PrevRotation, mobj->Angles);
	EXPECT_TRUE(mobj->flags7 & MF7_HANDLENODELAY);
	EXPECT_FALSE(mobj->flags8 & MF8_RECREATELIGHTS) << "no class lights and no state light";

	FState lit;
	lit.Light = 1;
	mobj->curstate = &lit;
	mobj->PostBeginPlay();
	EXPECT_TRUE(mobj->flags8 & MF8_RECREATELIGHTS);
}

TEST_F(ActorDefaultsTest, SetOriginPlacesWithOrWithoutInterpolation)
{
	AActor* mobj = Spawn();
	mobj->pos = TVector3<double>(1, 2, 3);
	mobj->Prev = mobj->pos;
	mobj->Sector = nullptr;
	mobj->PrevSectorGroup = 5;
	mobj->SetOrigin(10, 20, 30, true);
	EXPECT_EQ(mobj->pos, TVector3<double>(10, 20, 30));
	EXPECT_EQ(mobj->Prev, TVector3<double>(1, 2, 3)) << "a move interpolates from the old place";
	EXPECT_EQ(AActor::UnlinkCount, 1);
	EXPECT_EQ(AActor::LinkCount, 1);
	mobj->SetOrigin(40, 50, 60, false);
	EXPECT_EQ(mobj->Prev, TVector3<double>(40, 50, 60));
	EXPECT_EQ(mobj->PrevSectorGroup, 0);
}

TEST_F(ActorDefaultsTest, SpecialDamageSparesGodModeBodiesOnly)
{
	AActor* shooter = Spawn();
	AActor* monster = Spawn();
	AActor* body = Spawn();
	monster->player = nullptr;
	body->player = &players[0];
	players[0].mo = body;
	EXPECT_EQ(shooter->DoSpecialDamage(monster, 40, NAME_None), 40);
	EXPECT_EQ(shooter->DoSpecialDamage(body, 40, NAME_None), 40);
	for (uint32_t god : { 0x2u, 0x2000000u })
	{
		players[0].cheats = god;
		EXPECT_EQ(shooter->DoSpecialDamage(body, 40, NAME_None), -1);
		EXPECT_EQ(shooter->DoSpecialDamage(body, 999, NAME_None), -1);
		EXPECT_EQ(shooter->DoSpecialDamage(body, 1000, NAME_None), 1000) << "a telefrag kills a god";
	}
	// A voodoo doll is not the player's own body.
	AActor* doll = Spawn();
	doll->player = &players[0];
	EXPECT_EQ(shooter->DoSpecialDamage(doll, 40, NAME_None), 40);
	EXPECT_EQ(shooter->GetMaxHealth(), 100);
}

class ActorLifeTest : public ActorFixture
{
};

TEST_F(ActorLifeTest, DestroyingAMorphedBodyTakesItsHiddenBodyAlong)
{
	FLevelLocals level;
	struct Case
	{
		uint32_t visibleFlags;
		bool hiddenGoes;
	};
	// The unmorphed body is the hidden one: destroying it spares the visible.
	for (const Case& test : { Case { 0, true }, Case { MF_UNMORPHED, false } })
	{
		level.total_monsters = 1;
		level.total_items = 1;
		AActor* visible = Spawn();
		AActor* hidden = Spawn();
		visible->Level = hidden->Level = &level;
		visible->flags = test.visibleFlags;
		hidden->flags = MF_COUNTKILL | MF_COUNTITEM;
		hidden->flags5 = 0;
		hidden->health = 20;
		visible->alternative = hidden;
		hidden->alternative = visible;
		visible->Destroy();
		EXPECT_EQ(visible->alternative.ForceGet(), nullptr);
		EXPECT_EQ(bool(hidden->Flags & FlagDestroyed), test.hiddenGoes);
		if (test.hiddenGoes)
		{
			EXPECT_EQ(hidden->alternative.ForceGet(), nullptr);
			EXPECT_EQ(level.total_monsters, 0);
			EXPECT_EQ(level.total_items, 0);
			EXPECT_EQ(hidden->flags & (MF_COUNTKILL | MF_COUNTITEM), 0u);
		}
		else
		{
			EXPECT_EQ(level.total_monsters, 1);
		}
		hidden->Destroy();
		visible->Level = hidden->Level = nullptr;
	}
}

TEST_F(ActorLifeTest, CountersAreWithdrawnOnlyForWhatCounts)
{
	FLevelLocals level;
	struct Case
	{
		uint32_t flags;
		uint32_t flags5;
		int health;
		int monsters;
		int items;
		int secrets;
	};
	const Case cases[] = {
		{ MF_COUNTKILL, 0, 10, 4, 5, 6 },
		{ MF_COUNTKILL | MF_FRIENDLY, 0, 10, 5, 5, 6 },
		{ MF_COUNTKILL, 0, 0, 5, 5, 6 }, // already counted as killed
		{ MF_COUNTITEM, 0, 0, 5, 4, 6 },
		{ 0, MF5_COUNTSECRET, 0, 5, 5, 5 },
	};
	for (const Case& test : cases)
	{
		level.total_monsters = 5;
		level.total_items = 5;
		level.total_secrets = 6;
		AActor* mobj = Spawn();
		mobj->Level = &level;
		mobj->flags = test.flags;
		mobj->flags5 = test.flags5;
		mobj->health = test.health;
		mobj->ClearCounters();
		EXPECT_EQ(level.total_monsters, test.monsters) << test.flags;
		EXPECT_EQ(level.total_items, test.items) << test.flags;
		EXPECT_EQ(level.total_secrets, test.secrets) << test.flags;
		// A second withdrawal changes nothing.
		mobj->ClearCounters();
		EXPECT_EQ(level.total_monsters, test.monsters) << test.flags;
		EXPECT_EQ(level.total_secrets, test.secrets) << test.flags;
		mobj->Level = nullptr;
	}
}

}
