// Radius giving, earthquakes and terrain effects of actors, with their
// script entries.

#include "simulation/actors/natives/surroundings.h"

#include <cmath>
#include <vector>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/natives/related_actors.h"
#include "world/player.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/multi_block_iterators.h"
#include "simulation/movement/world_links.h"
#include "simulation/movement/sight.h"
#include "simulation/specials/effects/earthquakes.h"

namespace
{

// Any of the bits that let some kind of actor receive.
constexpr int RGF_RECEIVERS = 0x683f;
// Sight through monsters and past block-everything lines.
constexpr int RADIUS_GIVE_SIGHT_FLAGS = 9;
// The sector damage that means instant death, and what it deals.
constexpr int INSTANT_DEATH_AMOUNT = 1000000;
constexpr int INSTANT_DEATH_DAMAGE = 999;
// The Boom current special and the floor plane bits that make a floor not
// solid to stand on.
constexpr int SECTOR_CURRENT = 118;
constexpr int FLOOR_PASSABLE_MASK = 0x1d0;
constexpr int FLOOR_PASSABLE = 0x100;

bool GiveKindPasses(AActor* self, AActor* candidate, int flags)
{
	if (candidate == self)
	{
		return (flags & RGF_GIVESELF) != 0;
	}
	if (candidate->flags & MF_MISSILE)
	{
		return (flags & RGF_MISSILES) != 0;
	}
	if ((flags & RGF_ITEMS) && candidate->GetClass()->IsDescendantOf(NAME_Inventory))
	{
		return true;
	}
	if ((flags & RGF_CORPSES) && (candidate->flags & MF_CORPSE))
	{
		return true;
	}
	if ((flags & RGF_KILLED) && (candidate->flags6 & MF6_KILLED))
	{
		return true;
	}
	if (candidate->health < 1)
	{
		return false;
	}
	if (candidate->player != nullptr)
	{
		return candidate->player->mo == candidate ? (flags & RGF_PLAYERS) != 0 : (flags & RGF_VOODOO) != 0;
	}
	if (candidate->flags3 & MF3_ISMONSTER)
	{
		return (flags & RGF_MONSTERS) != 0;
	}
	return (flags & RGF_OBJECTS) && ((candidate->flags & MF_SHOOTABLE) || (candidate->flags6 & MF6_VULNERABLE));
}

bool PointerExcluded(AActor* self, AActor* candidate, int flags)
{
	if (candidate == self || !(flags & (RGF_NOTARGET | RGF_NOTRACER | RGF_NOMASTER)))
	{
		return false;
	}
	const bool byTarget = (flags & RGF_NOTARGET) && self->target.Get() == candidate;
	const bool byTracer = (flags & RGF_NOTRACER) && self->tracer.Get() == candidate;
	const bool byMaster = (flags & RGF_NOMASTER) && self->master.Get() == candidate;
	if (flags & RGF_INCLUSIVE)
	{
		return byTarget && byTracer && byMaster;
	}
	return byTarget || byTracer || byMaster;
}

bool WithinGiveRange(AActor* self, AActor* candidate, const FRadiusGive& give)
{
	const double dx = std::fabs(candidate->pos.X - self->pos.X);
	const double dy = std::fabs(candidate->pos.Y - self->pos.Y);
	const double dz = std::fabs(candidate->pos.Z + candidate->Height / 2 - self->pos.Z);
	if (give.flags & RGF_CUBE)
	{
		if (dx > give.distance || dy > give.distance || dz > give.distance)
		{
			return false;
		}
		return give.mindist == 0 || !(dx < give.mindist && dy < give.mindist && dz < give.mindist);
	}
	const double squared = dx * dx + dy * dy + dz * dz;
	if (squared > give.distance * give.distance)
	{
		return false;
	}
	return give.mindist == 0 || squared >= give.mindist * give.mindist;
}

bool GiveTo(AActor* self, AActor* candidate, PClassActor* itemType, int amount)
{
	AActor* item = AActor::StaticSpawn(self->Level, itemType, TVector3<double>(0, 0, 0), NO_REPLACE);
	if (item == nullptr || (item->Flags & FlagDestroyed))
	{
		return false;
	}
	PSymbol* symbol = item->GetClass()->FindSymbol(NAME_Amount, true);
	if (symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		int* itemAmount = static_cast<int*>(item->ScriptVar(NAME_Amount, nullptr));
		if (item->GetClass()->IsDescendantOf(NAME_Health))
		{
			*itemAmount *= amount;
		}
		else
		{
			*itemAmount = amount;
		}
	}
	item->flags |= MF_DROPPED;
	item->ClearCounters();
	if (CallTryPickup(item, candidate))
	{
		return true;
	}
	if (!(item->Flags & FlagDestroyed))
	{
		item->Destroy();
	}
	return false;
}

// The actors a radius give looks at, in the order it looks.
std::vector<AActor*> GiveCandidates(AActor* self, const FRadiusGive& give)
{
	std::vector<AActor*> candidates;
	if (give.flags & RGF_MISSILES)
	{
		TThinkerIterator<AActor> iterator(self->Level);
		while (AActor* actor = iterator.Next())
		{
			candidates.push_back(actor);
		}
		return candidates;
	}
	const double middle = self->pos.Z + self->Height / 2;
	FPortalGroupArray check;
	FMultiBlockThingsIterator it(check, self->Level, self->pos.X, self->pos.Y, middle - give.distance,
		middle + give.distance, give.distance, false, self->Sector);
	FMultiBlockThingsIterator::CheckResult cres;
	while (it.Next(&cres))
	{
		candidates.push_back(cres.thing);
	}
	return candidates;
}

}

int A_RadiusGive(AActor* self, const FRadiusGive& give)
{
	if (give.item == nullptr || !give.item->IsDescendantOf(NAME_Inventory) || !(give.flags & RGF_RECEIVERS) ||
		give.distance <= 0 || give.mindist >= give.distance || self->Level == nullptr)
	{
		return 0;
	}
	const int amount = give.amount == 0 ? 1 : give.amount;
	int given = 0;
	for (AActor* candidate : GiveCandidates(self, give))
	{
		if (give.limit > 0 && given >= give.limit)
		{
			break;
		}
		if (candidate == nullptr || (candidate->Flags & FlagDestroyed) || !GiveKindPasses(self, candidate, give.flags))
		{
			continue;
		}
		if (candidate != self &&
			!FilterRelative(candidate, give.filter, give.species, (give.flags & RGF_EXFILTER) != 0,
				(give.flags & RGF_EXSPECIES) != 0, (give.flags & RGF_EITHER) != 0))
		{
			continue;
		}
		if (PointerExcluded(self, candidate, give.flags) || !WithinGiveRange(self, candidate, give))
		{
			continue;
		}
		if (!(give.flags & RGF_NOSIGHT) && !P_CheckSight(candidate, self, RADIUS_GIVE_SIGHT_FLAGS))
		{
			continue;
		}
		if (GiveTo(self, candidate, static_cast<PClassActor*>(give.item), amount))
		{
			given++;
		}
	}
	return given;
}

void A_CheckTerrain(AActor* self)
{
	sector_t* sector = self->Sector;
	if (sector == nullptr || self->pos.Z != PlaneZAt(sector->floorplane, self->pos.X, self->pos.Y) ||
		(sector->planes[sector_t::floor].Flags & FLOOR_PASSABLE_MASK) == FLOOR_PASSABLE)
	{
		return;
	}
	if (sector->damageamount >= INSTANT_DEATH_AMOUNT)
	{
		P_DamageMobj(self, nullptr, nullptr, INSTANT_DEATH_DAMAGE, NAME_InstantDeath, 0, self->Angles.Yaw.Degrees());
		return;
	}
	if (sector->special == SECTOR_CURRENT && self->Level != nullptr)
	{
		const int number = self->Level->tagManager.GetFirstSectorTag(sector->sectornum) - 100;
		const double speed = (number % 10) / 16.;
		const TVector2<double> push = DAngle::fromDeg((number / 10) * 45.).ToVector(speed);
		self->Vel.X += push.X;
		self->Vel.Y += push.Y;
	}
}

namespace
{

int SurroundInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

double SurroundFloat(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

}

VELMOR_NATIVE(AActor, A_RadiusGive)
{
	VELMOR_NATIVE_SELF(AActor);
	FRadiusGive give;
	give.item = paramCount > 1 ? static_cast<PClass*>(param[1].a) : nullptr;
	give.distance = SurroundFloat(param, paramCount, 2, 0);
	give.flags = SurroundInt(param, paramCount, 3, 0);
	give.amount = SurroundInt(param, paramCount, 4, 0);
	give.filter = paramCount > 5 ? static_cast<PClass*>(param[5].a) : nullptr;
	give.species = FName(ENamedName(SurroundInt(param, paramCount, 6, NAME_None)));
	give.mindist = SurroundFloat(param, paramCount, 7, 0);
	give.limit = SurroundInt(param, paramCount, 8, 0);
	return NativeReturnInt(ret, returnCount, A_RadiusGive(self, give));
}

VELMOR_NATIVE(AActor, A_Quake)
{
	VELMOR_NATIVE_SELF(AActor);
	P_StartQuake(self->Level, self, 0, SurroundFloat(param, paramCount, 1, 0), SurroundInt(param, paramCount, 2, 0),
		SurroundFloat(param, paramCount, 3, 0), SurroundFloat(param, paramCount, 4, 0),
		FSoundID(SurroundInt(param, paramCount, 5, 0)));
	return 0;
}

VELMOR_NATIVE(AActor, A_QuakeEx)
{
	VELMOR_NATIVE_SELF(AActor);
	P_StartQuakeXYZ(self->Level, self, 0, SurroundFloat(param, paramCount, 1, 0), SurroundFloat(param, paramCount, 2, 0),
		SurroundFloat(param, paramCount, 3, 0), SurroundInt(param, paramCount, 4, 0),
		SurroundFloat(param, paramCount, 5, 0), SurroundFloat(param, paramCount, 6, 0),
		FSoundID(SurroundInt(param, paramCount, 7, 0)), SurroundInt(param, paramCount, 8, 0),
		SurroundFloat(param, paramCount, 9, 1), SurroundFloat(param, paramCount, 10, 1),
		SurroundFloat(param, paramCount, 11, 1), SurroundFloat(param, paramCount, 12, 0),
		SurroundInt(param, paramCount, 13, 0), SurroundFloat(param, paramCount, 14, 0),
		SurroundFloat(param, paramCount, 15, 0), SurroundFloat(param, paramCount, 16, 1),
		SurroundFloat(param, paramCount, 17, 0.5), SurroundInt(param, paramCount, 18, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_CheckTerrain)
{
	VELMOR_NATIVE_SELF(AActor);
	A_CheckTerrain(self);
	return 0;
}
