#include "simulation/actors/ai/resurrection.h"

#include <cmath>

#include "level/level_locals.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_support.h"
#include "world/state_labels.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/multi_block_iterators.h"
#include "textures/palette.h"
#include "utility/render_style.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/sight.h"

namespace
{

// compatflags: crushed corpses come back as the infamous ghosts.
constexpr uint32_t COMPATF_VILEGHOSTS = 0x2000000;
// Every portal group the probe box reaches, up and down as well.
constexpr int ALL_LINKED_GROUPS = 1;

FActorHook CanResurrectHook("CanResurrect");

// The script's answer; a class without its own answer agrees.
bool AsksScript(AActor* asked, AActor* other, bool passive, bool& answer)
{
	int result = 1;
	VMValue args[] = { VMValue(static_cast<DObject*>(other)), VMValue(int(passive)) };
	VMReturn ret(&result);
	if (!CanResurrectHook.Call(asked, args, 2, &ret, 1))
	{
		return false;
	}
	answer = result != 0;
	return true;
}

bool FitsWhenRaised(AActor* corpse)
{
	const AActor* info = GetDefaultByType(corpse->GetClass());
	const uint32_t flags = corpse->flags;
	const double radius = corpse->radius;
	const double height = corpse->Height;
	corpse->flags |= MF_SOLID;
	corpse->Height = info->Height;
	const bool fits = P_CheckPosition(corpse, DVector2(corpse->pos.X, corpse->pos.Y));
	corpse->flags = flags;
	corpse->radius = radius;
	corpse->Height = height;
	return fits;
}

void FaceCorpse(AActor* raiser, AActor* corpse)
{
	AActor* oldTarget = raiser->target;
	raiser->target = corpse;
	A_FaceTarget(raiser);
	if (raiser->flags & MF_FRIENDLY)
	{
		// A friendly raiser does not go on fighting what it just raised.
		if (raiser->lastenemy.Get() == oldTarget || raiser->lastenemy.Get() == corpse)
		{
			raiser->lastenemy = nullptr;
		}
		if (oldTarget == corpse)
		{
			oldTarget = nullptr;
		}
	}
	raiser->target = oldTarget;
}

void EnterHealState(AActor* raiser, bool usevilestates, FState* state)
{
	if (state == nullptr)
	{
		state = FindState(raiser->GetClass(), NAME_Heal);
	}
	if (state == nullptr && usevilestates)
	{
		if (PClass* archvile = FindActorClass("Archvile"))
		{
			state = FindState(archvile, NAME_Heal);
		}
	}
	if (state != nullptr)
	{
		raiser->SetState(state);
	}
}

void RestoreBody(AActor* corpse)
{
	const AActor* info = GetDefaultByType(corpse->GetClass());
	if (FTranslationID::fromInt(int(corpse->Translation)).GetTable() == TTABLE_Blood)
	{
		corpse->Translation = info->Translation;
	}
	const uint32_t compat = corpse->Level != nullptr ? corpse->Level->i_compatflags : 0;
	if (compat & COMPATF_VILEGHOSTS)
	{
		corpse->Height *= 4;
		if (corpse->Height == 0)
		{
			if (corpse->Alpha > 0.5)
			{
				corpse->Alpha /= 2;
			}
			if (corpse->RenderStyle == LegacyRenderStyles[STYLE_Normal])
			{
				corpse->RenderStyle = LegacyRenderStyles[STYLE_Translucent];
			}
		}
	}
	else
	{
		corpse->Height = info->Height;
		corpse->radius = info->radius;
	}
}

}

bool P_CanResurrect(AActor* raiser, AActor* corpse)
{
	if (raiser == nullptr)
	{
		return false;
	}
	bool answer = true;
	if (AsksScript(raiser, corpse, false, answer) && !answer)
	{
		return false;
	}
	if (corpse == nullptr || corpse == raiser)
	{
		return true;
	}
	if (AsksScript(corpse, raiser, true, answer))
	{
		return answer;
	}
	return true;
}

namespace
{

bool HasSlabs(const sector_t* sector)
{
	return sector != nullptr && sector->e != nullptr && sector->e->extraFloors.Size() > 0;
}

// A corpse on another storey of a 3D-floor stack is out of reach: in the
// raiser's own sector always, elsewhere when its floor is farther from the
// raiser's feet than the raiser is tall.
bool OnAnotherStorey(AActor* raiser, AActor* corpse)
{
	sector_t* raiserSector = raiser->Sector;
	sector_t* corpseSector = corpse->Sector;
	sector_t* stack = HasSlabs(raiserSector) ? raiserSector
		: corpseSector != raiserSector && HasSlabs(corpseSector) ? corpseSector : nullptr;
	if (stack == nullptr)
	{
		return false;
	}
	const DVector3 corpseAt { corpse->pos.X, corpse->pos.Y, corpse->pos.Z };
	const DVector3 raiserAt { raiser->pos.X, raiser->pos.Y, raiser->pos.Z };
	double corpseFloor = 0;
	double raiserFloor = 0;
	if (P_Find3DFloor(stack, corpseAt, false, true, corpseFloor) == P_Find3DFloor(stack, raiserAt, false, true, raiserFloor))
	{
		return false;
	}
	return raiserSector == corpseSector || std::fabs(corpseFloor - raiser->pos.Z) > raiser->Height;
}

} // namespace

bool P_CheckForResurrection(AActor* raiser, bool usevilestates, FState* state, FSoundID sound)
{
	if (raiser->movedir >= DIR_NONE || raiser->Level == nullptr || raiser->Level->blockmap.blocklinks.Size() == 0)
	{
		return false;
	}
	const double speed = std::fabs(raiser->Speed);
	const double probeX = raiser->pos.X + speed * xspeed[raiser->movedir];
	const double probeY = raiser->pos.Y + speed * yspeed[raiser->movedir];

	FPortalGroupArray groups(ALL_LINKED_GROUPS);
	FMultiBlockThingsIterator iterator(groups, raiser->Level, probeX, probeY, raiser->pos.Z - 64,
		raiser->Height + 128, 32., false, nullptr);
	FMultiBlockThingsIterator::CheckResult result;
	while (iterator.Next(&result))
	{
		AActor* corpse = result.thing;
		FState* raiseState = corpse->GetRaiseState();
		if (raiseState == nullptr)
		{
			continue;
		}
		const double reach = GetDefaultByType(corpse->GetClass())->radius + raiser->radius;
		if (std::fabs(corpse->pos.X - result.position.X) > reach || std::fabs(corpse->pos.Y - result.position.Y) > reach)
		{
			continue;
		}
		const int raiserGroup = raiser->Sector != nullptr ? raiser->Sector->PortalGroup : 0;
		const int corpseGroup = corpse->Sector != nullptr ? corpse->Sector->PortalGroup : 0;
		if (corpseGroup != raiserGroup && !P_CheckSight(raiser, corpse, 0))
		{
			continue;
		}
		if (corpseGroup == raiserGroup && OnAnotherStorey(raiser, corpse))
		{
			continue;
		}
		corpse->Vel.X = corpse->Vel.Y = 0;
		if (!FitsWhenRaised(corpse) || !P_CanResurrect(raiser, corpse))
		{
			continue;
		}

		FaceCorpse(raiser, corpse);
		EnterHealState(raiser, usevilestates, state);
		if (!sound.isvalid())
		{
			sound = FSoundID(GlobalSoundEngine->FindSound("vile/raise"));
		}
		if (sound.isvalid())
		{
			S_Sound(corpse, CHAN_BODY, 0, sound, 1.f, ATTN_IDLE);
		}
		RestoreBody(corpse);
		corpse->Revive();
		corpse->CopyFriendliness(raiser, false);
		corpse->SetState(raiseState);
		return true;
	}
	return false;
}
