#include "simulation/actors/weapon_layers.h"

#include "console/cvars.h"
#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/serializer.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/ai/monster_move.h"
#include "hud/status_bar.h"
#include "simulation/movement/line_trace.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/stats.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/states.h"
#include "world/world_state.h"
#include "simulation/actors/state_tics.h"

IMPLEMENT_CLASS(DPSprite, false, true)

IMPLEMENT_POINTERS_START(DPSprite)
	IMPLEMENT_POINTER(Caller)
	IMPLEMENT_POINTER(Next)
IMPLEMENT_POINTERS_END

// 0 off; 1 every weapon state lasts one tic; 2 one tic where the state has
// an action, none elsewhere; 3 like 2 but by the state's own tic count.
CVAR(Int, sv_fastweapons, 0, ServerInfo)

namespace
{
bool IsWeapon(const AActor* caller)
{
	return caller != nullptr && caller->GetClass()->IsDescendantOf(NAME_Weapon);
}

int DrawTics(const FState* state)
{
	int tics = state->Tics;
	if (state->TicRange != 0)
	{
		tics += pr_statetics(state->TicRange + 1);
	}
	return tics;
}

void SerializeVector(FSerializer& arc, const char* key, TVector2<double>& value)
{
	if (!arc.BeginArray(key))
	{
		return;
	}
	if (!arc.isReading() || arc.ArraySize() == 2)
	{
		arc(nullptr, value.X);
		arc(nullptr, value.Y);
	}
	arc.EndArray();
}
}

DPSprite::DPSprite(player_t* owner, AActor* caller, int id) : Caller(caller), Owner(owner), ID(id)
{
	DObject** link = &owner->psprites;
	DPSprite* prev = nullptr;
	DPSprite* next = static_cast<DPSprite*>(*link);
	while (next != nullptr && next->ID < ID)
	{
		prev = next;
		next = next->Next;
	}
	// One layer per number: an old one of this number is replaced.
	DPSprite* replaced = nullptr;
	if (next != nullptr && next->ID == ID && ID != 0)
	{
		replaced = next;
		next = next->Next;
		replaced->Next = nullptr;
		replaced->Owner = nullptr;
	}
	Next = next;
	GC::WriteBarrier(this, next);
	if (prev == nullptr)
	{
		owner->psprites = this;
		GC::WriteBarrier(this);
	}
	else
	{
		prev->Next = this;
		GC::WriteBarrier(prev, this);
	}
	if (replaced != nullptr)
	{
		replaced->Destroy();
	}
	if (caller != nullptr && (IsWeapon(caller) || caller->GetClass()->IsDescendantOf(NAME_PlayerPawn)))
	{
		Flags = PSPF_ADDWEAPON | PSPF_ADDBOB | PSPF_POWDOUBLE | PSPF_CVARFAST | PSPF_PIVOTPERCENT;
	}
}

void DPSprite::SetCaller(AActor* caller)
{
	Caller = caller;
	GC::WriteBarrier(this, caller);
}

void DPSprite::SetNext(DPSprite* next)
{
	Next = next;
	GC::WriteBarrier(this, next);
}

void DPSprite::ResetInterpolation()
{
	oldx = x;
	oldy = y;
	std::copy(&CurVerts[0][0], &CurVerts[0][0] + 8, &PrevVerts[0][0]);
	InterpolateTic = false;
}

void DPSprite::OnDestroy()
{
	if (Owner != nullptr)
	{
		DObject** link = &Owner->psprites;
		while (*link != nullptr && *link != this)
		{
			link = reinterpret_cast<DObject**>(&static_cast<DPSprite*>(*link)->Next);
		}
		if (*link == this)
		{
			*link = Next;
			GC::WriteBarrier(Next);
		}
	}
	Next = nullptr;
	Owner = nullptr;
	Super::OnDestroy();
}

void DPSprite::SetState(FState* newstate, bool pending)
{
	if (ID == PSP_WEAPON && Owner != nullptr)
	{
		Owner->WeaponState &= ~0x0F6F;
	}
	processPending = pending;
	int zeroTicStates = 0;
	do
	{
		if (newstate == nullptr)
		{
			Destroy();
			return;
		}
		if (!(newstate->UseFlags & (SUF_OVERLAY | SUF_WEAPON)))
		{
			Printf("\034GState %s not flagged for use in overlays or weapons\n",
				FState::StaticGetStateName(newstate).GetChars());
			CurState = nullptr;
			Destroy();
			return;
		}
		if (!(newstate->UseFlags & SUF_WEAPON) && IsWeapon(Caller))
		{
			Printf("\034GState %s not flagged for use in weapons\n", FState::StaticGetStateName(newstate).GetChars());
			CurState = nullptr;
			Destroy();
			return;
		}
		CurState = newstate;
		if (newstate->sprite != 1)
		{
			if (!newstate->GetSameFrame())
			{
				Frame = newstate->Frame;
			}
			if (newstate->sprite != 2)
			{
				Sprite = newstate->sprite;
			}
		}
		Tics = DrawTics(newstate);
		if ((Flags & PSPF_CVARFAST) && sv_fastweapons != 0)
		{
			const int mode = sv_fastweapons;
			if (mode == 3)
			{
				Tics = DrawTics(newstate) != 0 ? 1 : 0;
			}
			else if (mode == 2 && ID == PSP_WEAPON)
			{
				Tics = newstate->ActionFunc != nullptr ? 1 : 0;
			}
			else
			{
				Tics = 1;
			}
		}
		if (ID != PSP_FLASH)
		{
			if (newstate->Misc1 != 0)
			{
				x = oldx = newstate->Misc1;
			}
			if (newstate->Misc2 != 0)
			{
				y = oldy = newstate->Misc2;
			}
		}
		if (Owner != nullptr && Owner->mo != nullptr)
		{
			FState* nextstate = nullptr;
			FStateParamInfo stp = { newstate, STATE_Psprite, ID };
			if (newstate->CallAction(Owner->mo, Caller, &stp, &nextstate))
			{
				// The layer's own Flags hide the object's.
				if (DObject::Flags & FlagDestroyed)
				{
					return;
				}
				if (nextstate != nullptr)
				{
					Tics = 0;
					newstate = nextstate;
					if (++zeroTicStates > MaxZeroTicStates)
					{
						break;
					}
					continue;
				}
				if (CurState == nullptr)
				{
					Destroy();
					return;
				}
			}
		}
		newstate = CurState->NextState;
		if (Tics == 0 && ++zeroTicStates > MaxZeroTicStates)
		{
			break;
		}
	} while (Tics == 0);

	if (zeroTicStates > MaxZeroTicStates)
	{
		// Add-on data whose zero-tic states lead back into themselves would
		// hold the game here for ever; the layer waits a tic instead.
		Printf("\034GState %s of %s is part of a cycle of zero-tic states\n",
			FState::StaticGetStateName(CurState).GetChars(),
			Caller != nullptr ? Caller->GetClass()->TypeName() : "a player");
		Tics = 1;
	}
}

void DPSprite::GetRenderStyle(FRenderStyle ownerStyle, double ownerAlpha, FRenderStyle& style, float& outAlpha)
{
	ownerStyle.CheckFuzz();
	FRenderStyle layerStyle = LayerStyle;
	layerStyle.CheckFuzz();
	style = ownerStyle;
	if (Flags & PSPF_RENDERSTYLE)
	{
		if (Flags & PSPF_FORCESTYLE)
		{
			style = layerStyle;
		}
		else if (ownerStyle.operation == 1)
		{
			style = layerStyle;
			if (ownerStyle.destFactor == 1)
			{
				style.destFactor = 1;
			}
			if (ownerStyle.flags & (0x4 | 0x8))
			{
				style.flags = ownerStyle.flags;
			}
		}
	}
	double result = ownerAlpha;
	if ((Flags & PSPF_FORCEALPHA) && style.operation != 4 && style.operation != 8)
	{
		result = alpha;
		style.flags &= ~(0x1 | 0x2);
	}
	else if ((Flags & PSPF_ALPHA) && style.operation == 1)
	{
		result = alpha * ownerAlpha;
	}
	if (style.operation == 1 && style.sourceFactor == 1 && style.destFactor == 0 && result < 1)
	{
		style = LegacyRenderStyles[STYLE_Translucent];
		result = alpha * ownerAlpha;
	}
	outAlpha = float(result) < 0.f ? 0.f : float(result) > 1.f ? 1.f : float(result);
}

float DPSprite::GetYAdjust(bool fullscreen)
{
	if (!IsWeapon(Caller))
	{
		return 0;
	}
	const double adjust = ActorScriptDouble(Caller, "YAdjust", 0);
	if (adjust == 0)
	{
		return 0;
	}
	if (fullscreen)
	{
		return float(adjust);
	}
	const double displacement = StatusBar != nullptr ? StatusBar->Displacement : 0.0;
	return float(adjust * displacement);
}

void DPSprite::NewTick()
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		for (auto* psp = static_cast<DPSprite*>(players[i].psprites); psp != nullptr; psp = psp->Next)
		{
			psp->processPending = true;
			psp->ResetInterpolation();
		}
	}
}

void DPSprite::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("next", Next)
		("caller", Caller)
		("owner", Owner)
		("flags", Flags)
		("state", CurState)
		("tics", Tics);
	int translation = Translation.index();
	arc("translation", translation);
	Translation = FTranslationID::fromInt(translation);
	arc.Sprite("sprite", Sprite, nullptr);
	arc("frame", Frame)
		("id", ID)
		("x", x)
		("y", y)
		("oldx", oldx)
		("oldy", oldy)
		("alpha", alpha);
	SerializeVector(arc, "pivot", pivot);
	SerializeVector(arc, "scale", scale);
	arc("rotation", rotation)
		("halign", HAlign)
		("valign", VAlign)
		("renderstyle_", LayerStyle);
	SerializeVector(arc, "baseScale", baseScale);
}

DPSprite* FindPSprite(player_t* player, int layer)
{
	if (player == nullptr || layer == 0)
	{
		return nullptr;
	}
	for (auto* psp = static_cast<DPSprite*>(player->psprites); psp != nullptr; psp = psp->Next)
	{
		if (psp->ID == layer)
		{
			return psp;
		}
		if (psp->ID > layer)
		{
			break;
		}
	}
	return nullptr;
}

DPSprite* GetPSprite(player_t* player, PSPLayers layer)
{
	if (player == nullptr)
	{
		return nullptr;
	}
	AActor* caller = nullptr;
	if (layer >= PSP_TARGETCENTER)
	{
		caller = player->mo != nullptr ? player->mo->FindInventory(FName("PowerTargeter"), true) : nullptr;
	}
	else if (layer == PSP_STRIFEHANDS)
	{
		caller = player->mo;
	}
	else
	{
		caller = player->ReadyWeapon;
	}
	if (layer == 0 || caller == nullptr)
	{
		return nullptr;
	}
	DPSprite* psp = FindPSprite(player, layer);
	if (psp == nullptr)
	{
		psp = new DPSprite(player, caller, layer);
		psp->Caller = nullptr;
	}
	if (IsWeapon(caller))
	{
		psp->baseScale = { ActorScriptDouble(caller, "WeaponScaleX", 1.0), ActorScriptDouble(caller, "WeaponScaleY", 1.2) };
	}
	if (psp->Caller != caller)
	{
		psp->SetCaller(caller);
		psp->Flags = layer >= PSP_TARGETCENTER
			? (PSPF_POWDOUBLE | PSPF_CVARFAST)
			: (PSPF_ADDWEAPON | PSPF_ADDBOB | PSPF_POWDOUBLE | PSPF_CVARFAST | PSPF_PIVOTPERCENT);
		if (layer == PSP_STRIFEHANDS)
		{
			psp->CurState = nullptr;
			psp->y = 32.0;
		}
		psp->firstTic = true;
	}
	return psp;
}

void P_SetPsprite(player_t* player, PSPLayers id, FState* state, bool pending)
{
	if (player == nullptr)
	{
		return;
	}
	if (DPSprite* psp = GetPSprite(player, id))
	{
		psp->SetState(state, pending);
	}
}

void P_SetSafeFlash(AActor* weapon, player_t* player, FState* flashstate, int index)
{
	if (weapon == nullptr)
	{
		I_Error("P_SetSafeFlash: a null weapon");
	}
	if (flashstate == nullptr)
	{
		P_SetPsprite(player, PSP_FLASH, nullptr, true);
		return;
	}
	PClass* weaponBase = PClass::FindClass(NAME_Weapon);
	for (PClass* cls = weapon->GetClass(); cls != nullptr && cls != weaponBase; cls = cls->ParentClass)
	{
		const FStateBlock block = GetOwnedStates(cls);
		if (!OwnsState(block, flashstate))
		{
			continue;
		}
		if (OwnsState(block, flashstate + index))
		{
			P_SetPsprite(player, PSP_FLASH, flashstate + index, true);
			return;
		}
		if (flashstate->DehIndex < 0)
		{
			P_SetPsprite(player, PSP_FLASH, flashstate, true);
			return;
		}
		break;
	}
	if (flashstate->DehIndex >= 0)
	{
		FState* mapped = FindDehExtraState(flashstate->DehIndex + index);
		P_SetPsprite(player, PSP_FLASH, mapped != nullptr ? mapped : flashstate, true);
		return;
	}
	P_SetPsprite(player, PSP_FLASH, flashstate, true);
}

void P_BringUpWeapon(player_t* player)
{
	static FActorHook hook("BringUpWeapon", "PlayerPawn");
	if (player->mo != nullptr)
	{
		hook.Call(player->mo, nullptr, 0, nullptr, 0);
	}
}

void P_SetupPsprites(player_t* player, bool startWeaponUp)
{
	player->DestroyPSprites();
	player->PendingWeapon = startWeaponUp ? WP_NOCHANGE : static_cast<DObject*>(player->ReadyWeapon);
	P_BringUpWeapon(player);
}

namespace
{
// The slot of an item's bob modifier, and the function class Inventory puts
// there: an item only takes part when its class replaced that function.
// The registry's shut-down clears the cached function with its other
// caches, so a restarted registry is looked up again.
struct FBobModifier
{
	const char* name;
	uint32_t slot = 0xFFFFFFFFu;
	VMFunction* inherited = nullptr;

	VMFunction* Overridden(const AActor* item)
	{
		if (inherited == nullptr)
		{
			PClass* inventory = PClass::FindClass("Inventory");
			slot = inventory != nullptr ? GetVirtualIndex(inventory, name) : 0xFFFFFFFFu;
			if (inventory == nullptr || slot >= inventory->Virtuals.Size() || inventory->Virtuals[slot] == nullptr)
			{
				return nullptr;
			}
			inherited = inventory->Virtuals[slot];
			PClass::FunctionPtrList.Push(&inherited);
		}
		const PClass* cls = item->GetClass();
		if (slot >= cls->Virtuals.Size())
		{
			return nullptr;
		}
		VMFunction* function = cls->Virtuals[slot];
		return function != inherited ? function : nullptr;
	}
};

// The items a bob modifier may come from: the pawn's inventory chain up to
// the first item on its way out.
template<class Visit>
void ForEachLiveItem(AActor* pawn, Visit visit)
{
	for (AActor* item = pawn->Inv; item != nullptr && !(item->Flags & FlagDestroyed); item = item->Inv)
	{
		visit(item);
	}
}
}

void P_BobWeapon(player_t* player, float* x, float* y, double ticfrac)
{
	static FActorHook bobWeapon("BobWeapon", "PlayerPawn");
	static FBobModifier modifyBob{"ModifyBob"};
	*x = *y = 0;
	AActor* pawn = player != nullptr ? player->mo : nullptr;
	if (pawn == nullptr)
	{
		return;
	}
	double offset[2] = {0, 0};
	VMValue fraction(ticfrac);
	VMReturn result(offset);
	if (!bobWeapon.Call(pawn, &fraction, 1, &result, 1))
	{
		return;
	}
	ForEachLiveItem(pawn, [&](AActor* item) {
		if (VMFunction* modify = modifyBob.Overridden(item))
		{
			VMValue args[] = {VMValue(static_cast<DObject*>(item)), VMValue(offset[0]), VMValue(offset[1]),
				VMValue(ticfrac)};
			VMReturn modified(offset);
			VMCall(modify, args, 4, &modified, 1);
		}
	});
	*x = float(offset[0]);
	*y = float(offset[1]);
}

void P_BobWeapon3D(player_t* player, TVector3<float>* translation, TVector3<float>* rotation, double ticfrac)
{
	static FActorHook bobWeapon3D("BobWeapon3D", "PlayerPawn");
	static FBobModifier modifyBob3D{"ModifyBob3D"};
	*translation = *rotation = TVector3<float>(0, 0, 0);
	AActor* pawn = player != nullptr ? player->mo : nullptr;
	if (pawn == nullptr)
	{
		return;
	}
	double moved[3] = {0, 0, 0};
	double turned[3] = {0, 0, 0};
	VMValue fraction(ticfrac);
	VMReturn results[] = {VMReturn(moved), VMReturn(turned)};
	if (!bobWeapon3D.Call(pawn, &fraction, 1, results, 2))
	{
		return;
	}
	ForEachLiveItem(pawn, [&](AActor* item) {
		if (VMFunction* modify = modifyBob3D.Overridden(item))
		{
			VMValue args[] = {VMValue(static_cast<DObject*>(item)), VMValue(moved[0]), VMValue(moved[1]),
				VMValue(moved[2]), VMValue(turned[0]), VMValue(turned[1]), VMValue(turned[2]), VMValue(ticfrac)};
			VMReturn modified[] = {VMReturn(moved), VMReturn(turned)};
			VMCall(modify, args, 8, modified, 2);
		}
	});
	*translation = TVector3<float>(float(moved[0]), float(moved[1]), float(moved[2]));
	*rotation = TVector3<float>(float(turned[0]), float(turned[1]), float(turned[2]));
}

void HandleOverlayRelative(DPSprite* psp, double* x, double* y)
{
	const DAngle rotation = DAngle::fromDeg(psp->rotation);
	const double c = rotation.Cos();
	const double s = rotation.Sin();
	const double nx = *x * c + *y * s;
	const double ny = *x * s - *y * c;
	*x = nx;
	*y = ny;
}

void A_OverlayOffset(AActor* self, int layer, double wx, double wy, int flags)
{
	if ((flags & WOF_KEEPX) && (flags & WOF_KEEPY))
	{
		return;
	}
	if (self == nullptr || self->player == nullptr || layer == 0)
	{
		return;
	}
	DPSprite* psp = FindPSprite(self->player, layer);
	if (psp == nullptr)
	{
		return;
	}
	if (flags & WOF_RELATIVE)
	{
		HandleOverlayRelative(psp, &wx, &wy);
	}
	if (!(flags & WOF_KEEPX))
	{
		psp->x = (flags & WOF_ADD) ? psp->x + wx : wx;
	}
	if (!(flags & WOF_KEEPY))
	{
		psp->y = (flags & WOF_ADD) ? psp->y + wy : wy;
	}
	if (!(flags & (WOF_ADD | WOF_INTERPOLATE)))
	{
		psp->ResetInterpolation();
	}
}

double P_BulletSlope(AActor* mo, AActor** linetarget, int aimflags)
{
	static const double angdiff[3] = { -5.625, 5.625, 0 };
	if (linetarget != nullptr)
	{
		*linetarget = nullptr;
	}
	if (mo == nullptr)
	{
		return 0;
	}
	// Without autoaim only the straight line counts; a level without free
	// look always aims, since the player could not aim up or down himself.
	const bool straightOnly = mo->player != nullptr && mo->Level != nullptr && mo->Level->IsFreelookAllowed() &&
		((dmflags2 & 0x800000) || (mo->player->userinfo.GetAutoaim() >= 0 && mo->player->userinfo.GetAutoaim() <= 0.5));
	double pitch = 0;
	for (int i = 2; i >= 0; i--)
	{
		FTranslatedLineTarget found;
		pitch = P_AimLineAttack(mo, mo->Angles.Yaw + DAngle::fromDeg(angdiff[i]), 1024, &found, DAngle::fromDeg(0.),
			aimflags & ~ALF_IGNORENOAUTOAIM).Degrees();
		AActor* target = found.linetarget;
		if (target != nullptr)
		{
			if (linetarget != nullptr)
			{
				*linetarget = target;
			}
			break;
		}
		if (straightOnly)
		{
			break;
		}
	}
	return pitch;
}

namespace
{
class FPSpriteStat : public FStat
{
public:
	FPSpriteStat() : FStat("psprites") {}
	FString GetStats() override
	{
		FString out;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (!playeringame[i])
			{
				continue;
			}
			out.AppendFormat("[psprites] player: %d | layers: ", i);
			for (auto* psp = static_cast<DPSprite*>(players[i].psprites); psp != nullptr; psp = psp->GetNext())
			{
				out.AppendFormat("%d, ", psp->ID);
			}
			out += "\n";
		}
		return out;
	}
};
FPSpriteStat Stat_psprites;
}
