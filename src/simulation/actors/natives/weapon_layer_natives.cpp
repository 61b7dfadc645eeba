// The script natives of the weapon sprite layers: the player record's layer
// access, the layer object and the overlay offsets of actions.

#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/weapon_layers.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/states.h"

namespace
{
// The layer an overlay action works on: its own when layer is 0. Null unless
// the action runs from a player's weapon layer.
DPSprite* OverlayOfAction(AActor* self, const FStateParamInfo* stateinfo, int layer)
{
	if (self == nullptr || self->player == nullptr || stateinfo == nullptr || stateinfo->mStateType != STATE_Psprite)
	{
		return nullptr;
	}
	return FindPSprite(self->player, layer != 0 ? layer : stateinfo->mPSPIndex);
}

double LayerFloatArg(VMValue* param, int paramCount, int index, double fallback)
{
	return paramCount > index ? param[index].f : fallback;
}

int LayerIntArg(VMValue* param, int paramCount, int index, int fallback)
{
	return paramCount > index ? param[index].i : fallback;
}
}

VELMOR_NATIVE_FIELD(DPSprite, CurState)
VELMOR_NATIVE_FIELD(DPSprite, Next)
VELMOR_NATIVE_FIELD(DPSprite, Caller)
VELMOR_NATIVE_FIELD(DPSprite, Sprite)
VELMOR_NATIVE_FIELD(DPSprite, Frame)
VELMOR_NATIVE_FIELD(DPSprite, ID)
VELMOR_NATIVE_FIELD(DPSprite, processPending)
VELMOR_NATIVE_FIELD(DPSprite, x)
VELMOR_NATIVE_FIELD(DPSprite, y)
VELMOR_NATIVE_FIELD(DPSprite, oldx)
VELMOR_NATIVE_FIELD(DPSprite, oldy)
VELMOR_NATIVE_FIELD(DPSprite, alpha)
VELMOR_NATIVE_FIELD(DPSprite, Tics)
VELMOR_NATIVE_FIELD(DPSprite, Flags)
VELMOR_NATIVE_FIELD(DPSprite, firstTic)
VELMOR_NATIVE_FIELD(DPSprite, InterpolateTic)

VELMOR_NATIVE(DPSprite, SetState)
{
	VELMOR_NATIVE_SELF(DPSprite);
	self->SetState(static_cast<FState*>(param[1].a), LayerIntArg(param, paramCount, 2, 0) != 0);
	return 0;
}

VELMOR_NATIVE(_PlayerInfo, FindPSprite)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnPointer(ret, returnCount, FindPSprite(self, param[1].i));
}

VELMOR_NATIVE(_PlayerInfo, GetPSprite)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnPointer(ret, returnCount, GetPSprite(self, PSPLayers(param[1].i)));
}

VELMOR_NATIVE(_PlayerInfo, SetPSprite)
{
	VELMOR_NATIVE_SELF(player_t);
	P_SetPsprite(self, PSPLayers(param[1].i), static_cast<FState*>(param[2].a), LayerIntArg(param, paramCount, 3, 0) != 0);
	return 0;
}

VELMOR_NATIVE(_PlayerInfo, SetSafeFlash)
{
	VELMOR_NATIVE_SELF(player_t);
	auto* weapon = static_cast<AActor*>(param[1].a);
	if (weapon == nullptr)
	{
		ThrowAbortException(X_READ_NIL, "weapon");
	}
	P_SetSafeFlash(weapon, self, static_cast<FState*>(param[2].a), param[3].i);
	return 0;
}

VELMOR_NATIVE(AActor, A_OverlayOffset)
{
	VELMOR_NATIVE_SELF(AActor);
	const auto* stateinfo = paramCount > 2 ? static_cast<const FStateParamInfo*>(param[2].a) : nullptr;
	DPSprite* psp = OverlayOfAction(self, stateinfo, LayerIntArg(param, paramCount, 3, 1));
	if (psp != nullptr)
	{
		const int flags = LayerIntArg(param, paramCount, 6, 0);
		A_OverlayOffset(self, psp->ID, LayerFloatArg(param, paramCount, 4, 0), LayerFloatArg(param, paramCount, 5, 32), flags);
		if (flags & (WOF_ADD | WOF_INTERPOLATE))
		{
			psp->InterpolateTic = true;
		}
	}
	return 0;
}

VELMOR_NATIVE(AActor, A_WeaponOffset)
{
	VELMOR_NATIVE_SELF(AActor);
	const auto* stateinfo = paramCount > 2 ? static_cast<const FStateParamInfo*>(param[2].a) : nullptr;
	DPSprite* psp = OverlayOfAction(self, stateinfo, PSP_WEAPON);
	if (psp != nullptr)
	{
		const int flags = LayerIntArg(param, paramCount, 5, 0);
		A_OverlayOffset(self, PSP_WEAPON, LayerFloatArg(param, paramCount, 3, 0), LayerFloatArg(param, paramCount, 4, 32), flags);
		if (flags & (WOF_ADD | WOF_INTERPOLATE))
		{
			psp->InterpolateTic = true;
		}
	}
	return 0;
}

VELMOR_NATIVE(AActor, OverlayID)
{
	VELMOR_NATIVE_SELF(AActor);
	const auto* stateinfo = paramCount > 2 ? static_cast<const FStateParamInfo*>(param[2].a) : nullptr;
	const bool fromLayer = self->player != nullptr && stateinfo != nullptr && stateinfo->mStateType == STATE_Psprite;
	return NativeReturnInt(ret, returnCount, fromLayer ? stateinfo->mPSPIndex : 0);
}

VELMOR_NATIVE(AActor, BulletSlope)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnFloat(ret, returnCount, P_BulletSlope(self, nullptr, LayerIntArg(param, paramCount, 1, 0)));
}
