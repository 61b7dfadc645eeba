// What happens when an actor meets something hard: a crushing sector, a
// massacre, a charge into a victim, a reflecting missile, and the choice of
// whom a seeker or a friend may attack.

#include <cmath>

#include "console/cvars.h"
#include "utility/dmath.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/ai/boss_death.h"
#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/wall_blood.h"
#include "simulation/movement/sight.h"
#include "utility/random.h"

static FRandom pr_reflect("Reflect");

namespace
{

// A screen seeker only locks on to what its shooter has nearly in front.
constexpr double ScreenSeekerCone = 21.333333333333336;

// Shields and deflectors turn a missile by this much, either way.
constexpr double DeflectTurn = 45;

bool StateSpriteHasFrames(const FState* state)
{
	return state != nullptr && state->sprite >= 0 && unsigned(state->sprite) < SpriteDefinitions.Size() &&
		SpriteDefinitions[unsigned(state->sprite)].numframes > 0;
}

// What is left of a corpse that is crushed without being gibbed.
void FlattenCorpse(AActor* corpse)
{
	corpse->flags &= ~MF_SOLID;
	corpse->flags3 |= MF3_DONTGIB;
	corpse->Vel = TVector3<double>(0, 0, 0);
	corpse->radius = 0;
	corpse->Height = 0;
}

void PlayFallingSplat(AActor* actor)
{
	const FSoundID splat(GlobalSoundEngine->FindSound("misc/fallingsplat"));
	S_Sound(actor, CHAN_ACTOR_BODY, 0, splat, 1.f, ATTN_ACTOR_IDLE);
}

void ThingReachedGround(AActor* actor, FState* state)
{
	if (actor->Level != nullptr)
	{
		actor->Level->localEventManager.WorldThingGround(actor, state);
	}
}

// The level's gibs class, when the game has one with a sprite to show.
PClassActor* CrushGibsClass(FLevelLocals* level)
{
	PClass* gibs = FindActorClass("RealGibs");
	if (gibs == nullptr)
	{
		return nullptr;
	}
	gibs = GetReplacement(gibs, level);
	const AActor* defaults = gibs != nullptr ? GetDefaultByType(gibs) : nullptr;
	return defaults != nullptr && StateSpriteHasFrames(defaults->SpawnState) ? gibs : nullptr;
}

DAngle RandomDeflection()
{
	return DAngle::fromDeg((pr_reflect() & 0x80) ? -DeflectTurn : DeflectTurn);
}

} // namespace

bool AActor::Grind(bool items)
{
	const bool gibbableCorpse = (flags & MF_CORPSE) && !(flags3 & MF3_DONTGIB) && health <= 0;
	if (!gibbableCorpse)
	{
		// A touchy thing goes off under the crusher instead of holding it.
		if ((flags6 & MF6_TOUCHY) && ((flags6 & MF6_ARMED) || (health > 0 && SeeState != nullptr)))
		{
			flags6 &= ~MF6_ARMED;
			P_DamageMobj(this, nullptr, nullptr, health, NAME_Crush, DMG_FORCED);
			return true;
		}
		return (flags & MF_SOLID) && !(flags & MF_NOCLIP) && (flags & MF_SHOOTABLE);
	}

	FState* state = FindState(GetClass(), NAME_Crush);
	bool generic = false;
	if (state == nullptr)
	{
		if (gameinfo.dontcrunchcorpses)
		{
			FlattenCorpse(this);
			return false;
		}
		if (!(flags & MF_NOBLOOD) && player == nullptr)
		{
			FState* genericCrush = FindState(GetClass(), NAME_GenericCrush);
			if (StateSpriteHasFrames(genericCrush))
			{
				state = genericCrush;
				generic = true;
			}
		}
	}

	if (state == nullptr || (flags & MF_ICECORPSE))
	{
		if (!(flags & MF_NOBLOOD))
		{
			if (flags4 & MF4_BOSSDEATH)
			{
				A_BossDeath(this);
			}
			PClassActor* gibsClass = CrushGibsClass(Level);
			if (gibsClass == nullptr)
			{
				FlattenCorpse(this);
				return false;
			}
			AActor* gibs = StaticSpawn(Level, gibsClass, pos, ALLOW_REPLACE);
			if (gibs != nullptr)
			{
				gibs->RenderStyle = RenderStyle;
				gibs->Alpha = Alpha;
				gibs->radius = 0;
				gibs->Height = 0;
				gibs->Translation = BloodTranslation;
			}
			PlayFallingSplat(this);
			ThingReachedGround(this, nullptr);
		}
		if (flags & MF_ICECORPSE)
		{
			tics = 1;
			Vel = TVector3<double>(0, 0, 0);
		}
		else if (player != nullptr)
		{
			// A player's body stays for the player's view; it only stops
			// being seen and touched.
			flags |= MF_NOCLIP;
			flags3 |= MF3_DONTGIB;
			renderflags |= RF_INVISIBLE;
		}
		else
		{
			Destroy();
		}
		return false;
	}

	if (flags4 & MF4_BOSSDEATH)
	{
		A_BossDeath(this);
	}
	FlattenCorpse(this);
	SetState(state);
	if (generic)
	{
		PlayFallingSplat(this);
		Translation = BloodTranslation;
	}
	ThingReachedGround(this, state);
	return false;
}

bool AActor::Massacre()
{
	if (health <= 0)
	{
		return false;
	}
	const uint32_t savedFlags = flags;
	const uint32_t savedFlags2 = flags2;
	flags |= MF_SHOOTABLE;
	flags2 &= ~(MF2_INVULNERABLE | MF2_DORMANT);
	// Buddha-like protections may leave it alive at first; it is hit again
	// as long as each hit still takes health.
	int before;
	do
	{
		before = health;
		P_DamageMobj(this, nullptr, nullptr, TELEFRAG_DAMAGE, NAME_Massacre);
	} while (health != before && health > 0);
	if (health > 0)
	{
		flags = savedFlags;
		flags2 = savedFlags2;
		return false;
	}
	return true;
}

bool AActor::Slam(AActor* thing)
{
	if ((flags8 & MF8_ONLYSLAMSOLID) && !(thing->flags & (MF_SOLID | MF_SHOOTABLE)))
	{
		return true;
	}
	flags &= ~MF_SKULLFLY;
	Vel = TVector3<double>(0, 0, 0);
	if (health <= 0)
	{
		return false;
	}
	if (flags2 & MF2_DORMANT)
	{
		SetIdle();
		tics = -1;
		return false;
	}
	const int damage = GetMissileDamage(this, 7, 1);
	const int dealt = P_DamageMobj(thing, this, this, damage, NAME_Melee);
	P_TraceBleed(dealt > 0 ? dealt : damage, thing, this);
	if (health > 0)
	{
		if (FState* slam = FindState(GetClass(), NAME_Slam))
		{
			SetState(slam);
		}
		else if (SeeState != nullptr && !(flags8 & MF8_RETARGETAFTERSLAM))
		{
			SetState(SeeState);
		}
		else
		{
			SetIdle();
		}
	}
	return false;
}

bool AActor::AdjustReflectionAngle(AActor* thing, DAngle& angle)
{
	if (flags2 & MF2_DONTREFLECT)
	{
		return true;
	}
	if (thing->flags7 & MF7_THRUREFLECT)
	{
		return false;
	}
	if (thing->flags4 & MF4_SHIELDREFLECT)
	{
		// A shield only turns back what comes at its front.
		if ((flags7 & MF7_NOSHIELDREFLECT) || std::fabs((angle - thing->Angles.Yaw).Normalized180().Degrees()) > DeflectTurn)
		{
			return true;
		}
		angle += RandomDeflection();
	}
	else if (thing->flags4 & MF4_DEFLECT)
	{
		angle += RandomDeflection();
	}
	else
	{
		angle += DAngle::fromDeg(double(int(pr_reflect() & 15) - 8));
	}
	if (thing->flags7 & MF7_AIMREFLECT)
	{
		AActor* own = target;
		AActor* aim = own != nullptr && own->health > 0 ? own : nullptr;
		if (aim == nullptr)
		{
			AActor* thingTarget = thing->target;
			aim = thingTarget != nullptr && thingTarget->health > 0 ? thingTarget : nullptr;
		}
		if (aim != nullptr)
		{
			A_Face(this, aim, 0, 270, 0, 0);
		}
	}
	return false;
}

bool AActor::IsOkayToAttack(AActor* link)
{
	if (link == this || (link->player == nullptr && !(link->flags3 & MF3_ISMONSTER)) || !(link->flags & MF_SHOOTABLE) ||
		(link->flags2 & MF2_DORMANT) || (link->flags7 & MF7_NEVERTARGET))
	{
		return false;
	}
	AActor* side;
	if (flags5 & MF5_SUMMONEDMONSTER)
	{
		side = tracer;
	}
	else if (flags & MF_MISSILE)
	{
		side = target;
	}
	else if ((flags & MF_FRIENDLY) && FriendPlayer != 0 && FriendPlayer <= MAXPLAYERS)
	{
		side = players[FriendPlayer - 1].mo;
	}
	else
	{
		side = this;
	}
	if (side == nullptr || side == link || side->IsFriend(link))
	{
		return false;
	}
	if ((link->flags5 & MF5_SUMMONEDMONSTER) && link->tracer.Get() == side)
	{
		return false;
	}
	if (multiplayer && !*deathmatch && link->player != nullptr && side->player != nullptr)
	{
		return false;
	}
	if ((link->flags & MF_FRIENDLY) && (flags & MF_FRIENDLY) && IsFriend(link))
	{
		return false;
	}
	if (!P_CheckSight(this, link))
	{
		return false;
	}
	if (flags3 & MF3_SCREENSEEKER)
	{
		const DAngle toLink = DAngle::fromRad(dm_atan2(link->pos.Y - side->pos.Y, link->pos.X - side->pos.X));
		return std::fabs((toLink - side->Angles.Yaw).Normalized180().Degrees()) < ScreenSeekerCone;
	}
	return true;
}

VELMOR_NATIVE(AActor, Grind)
{
	VELMOR_NATIVE_SELF(AActor);
	const bool items = paramCount > 1 && param[1].i != 0;
	return NativeReturnInt(ret, returnCount, self->Grind(items));
}

VELMOR_NATIVE(AActor, Slam)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* victim = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	if (victim == nullptr)
	{
		NullParam("\"victim\"");
	}
	return NativeReturnInt(ret, returnCount, self->Slam(victim));
}

VELMOR_NATIVE(AActor, Massacre)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->Massacre());
}

VELMOR_NATIVE(AActor, IsOkayToAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* link = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	if (link == nullptr)
	{
		NullParam("\"link\"");
	}
	return NativeReturnInt(ret, returnCount, self->IsOkayToAttack(link));
}
