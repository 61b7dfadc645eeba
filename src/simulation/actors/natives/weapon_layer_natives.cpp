// The script natives of the weapon sprite layers: the player record's layer
// access, the layer object and the overlay offsets of actions.

#include <algorithm>

#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/natives/action_conventions.h"
#include "simulation/actors/weapon_layers.h"
#include "textures/textures.h"
#include "world/label_lists.h"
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

namespace
{
// Add and interpolate flags ask the renderers to move the change over the
// frames of the tic.
void InterpolateOnRequest(DPSprite* psp, int flags)
{
	if (flags & (WOF_ADD | WOF_INTERPOLATE))
	{
		psp->InterpolateTic = true;
	}
}

// Sets or adds one component, as the keep and add flags of the overlay
// natives say.
void SetOrAdd(double& value, double amount, int flags, int keepFlag)
{
	if (!(flags & keepFlag))
	{
		value = (flags & WOF_ADD) ? value + amount : amount;
	}
}

// The layer of an overlay action: self, the calling state and the layer
// number at argument 3.
DPSprite* ActionLayer(VMValue* param, int paramCount)
{
	const FActionContext context = ActionContext(param, paramCount);
	return OverlayOfAction(context.self, context.stateinfo, LayerIntArg(param, paramCount, 3, 0));
}
}

VELMOR_NATIVE(AActor, A_OverlayVertexOffset)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	const int index = LayerIntArg(param, paramCount, 4, 0);
	const int flags = LayerIntArg(param, paramCount, 7, 0);
	if (psp == nullptr || index < 0 || index > 3 || ((flags & WOF_KEEPX) && (flags & WOF_KEEPY)))
	{
		return 0;
	}
	TVector2<double>* corners[] = {&psp->Coord0, &psp->Coord1, &psp->Coord2, &psp->Coord3};
	SetOrAdd(corners[index]->X, LayerFloatArg(param, paramCount, 5, 0), flags, WOF_KEEPX);
	SetOrAdd(corners[index]->Y, LayerFloatArg(param, paramCount, 6, 0), flags, WOF_KEEPY);
	InterpolateOnRequest(psp, flags);
	return 0;
}

VELMOR_NATIVE(AActor, A_OverlayScale)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	const int flags = LayerIntArg(param, paramCount, 6, 0);
	if (psp == nullptr || ((flags & WOF_KEEPX) && (flags & WOF_KEEPY)))
	{
		return 0;
	}
	const double wx = LayerFloatArg(param, paramCount, 4, 1);
	double wy = LayerFloatArg(param, paramCount, 5, 0);
	// A height of 0 means the width again, unless the caller asked for a
	// real 0 with the zero-y flag.
	if (wy == 0 && !(flags & WOF_ZEROY))
	{
		wy = wx;
	}
	SetOrAdd(psp->scale.X, wx, flags, WOF_KEEPX);
	SetOrAdd(psp->scale.Y, wy, flags, WOF_KEEPY);
	InterpolateOnRequest(psp, flags);
	return 0;
}

VELMOR_NATIVE(AActor, A_OverlayRotate)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	if (psp == nullptr)
	{
		return 0;
	}
	const double degrees = LayerFloatArg(param, paramCount, 4, 0);
	const int flags = LayerIntArg(param, paramCount, 5, 0);
	psp->rotation = (flags & WOF_ADD) ? psp->rotation + degrees : degrees;
	InterpolateOnRequest(psp, flags);
	return 0;
}

VELMOR_NATIVE(AActor, A_OverlayPivot)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	const int flags = LayerIntArg(param, paramCount, 6, 0);
	if (psp == nullptr || ((flags & WOF_KEEPX) && (flags & WOF_KEEPY)))
	{
		return 0;
	}
	double wx = LayerFloatArg(param, paramCount, 4, 0.5);
	double wy = LayerFloatArg(param, paramCount, 5, 0.5);
	if (flags & WOF_RELATIVE)
	{
		HandleOverlayRelative(psp, &wx, &wy);
	}
	SetOrAdd(psp->pivot.X, wx, flags, WOF_KEEPX);
	SetOrAdd(psp->pivot.Y, wy, flags, WOF_KEEPY);
	InterpolateOnRequest(psp, flags);
	return 0;
}

VELMOR_NATIVE(AActor, A_OverlayFlags)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	if (psp == nullptr)
	{
		return 0;
	}
	const int flags = LayerIntArg(param, paramCount, 4, 0);
	if (LayerIntArg(param, paramCount, 5, 0) != 0)
	{
		psp->Flags |= flags;
	}
	else
	{
		psp->Flags &= ~flags;
		// Without interpolation the next drawn frame starts from where the
		// layer is now.
		if (flags & PSPF_INTERPOLATE)
		{
			psp->ResetInterpolation();
		}
	}
	return 0;
}

VELMOR_NATIVE(AActor, A_OverlayPivotAlign)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	if (psp == nullptr)
	{
		return 0;
	}
	const int halign = LayerIntArg(param, paramCount, 4, 0);
	const int valign = LayerIntArg(param, paramCount, 5, 0);
	if (halign >= 0 && halign <= 2)
	{
		psp->HAlign = halign;
	}
	if (valign >= 0 && valign <= 2)
	{
		psp->VAlign = valign;
	}
	return 0;
}

VELMOR_NATIVE(AActor, A_OverlayTranslation)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	if (psp == nullptr)
	{
		return 0;
	}
	const FName name = paramCount > 4 ? FName(ENamedName(param[4].i)) : NAME_None;
	if (name == NAME_None)
	{
		psp->Translation = FTranslationID();
		return 0;
	}
	const int translation = R_FindCustomTranslation(name);
	if (translation > 0)
	{
		psp->Translation = FTranslationID::fromInt(translation);
	}
	return 0;
}

VELMOR_NATIVE(AActor, OverlayX)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	return NativeReturnFloat(ret, returnCount, psp != nullptr ? psp->x : 0.);
}

VELMOR_NATIVE(AActor, OverlayY)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	return NativeReturnFloat(ret, returnCount, psp != nullptr ? psp->y : 0.);
}

VELMOR_NATIVE(AActor, A_OverlayAlpha)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	if (psp != nullptr)
	{
		psp->alpha = std::clamp(LayerFloatArg(param, paramCount, 4, 1), 0., 1.);
	}
	return 0;
}

VELMOR_NATIVE(AActor, OverlayAlpha)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	return NativeReturnFloat(ret, returnCount, psp != nullptr ? psp->alpha : 0.);
}

VELMOR_NATIVE(AActor, A_OverlayRenderStyle)
{
	DPSprite* psp = ActionLayer(param, paramCount);
	const int style = LayerIntArg(param, paramCount, 4, 0);
	// The legacy table ends before its count; anything past it is ignored.
	if (psp != nullptr && style >= 0 && style < STYLE_Count)
	{
		psp->LayerStyle = LegacyRenderStyles[style];
	}
	return 0;
}

VELMOR_NATIVE(AActor, A_Overlay)
{
	const FActionContext context = ActionContext(param, paramCount);
	const int layer = LayerIntArg(param, paramCount, 3, 0);
	const int label = LayerIntArg(param, paramCount, 4, 0);
	const bool dontOverride = LayerIntArg(param, paramCount, 5, 0) != 0;
	player_t* player = context.self->player;
	if (player == nullptr || (dontOverride && FindPSprite(player, layer) != nullptr))
	{
		return NativeReturnInt(ret, returnCount, 0);
	}
	FState* state = ActionStateArgument(context, label);
	auto* psp = new DPSprite(player, context.invoker, layer);
	psp->SetState(state);
	return NativeReturnInt(ret, returnCount, 1);
}

VELMOR_NATIVE(AActor, A_ClearOverlays)
{
	VELMOR_NATIVE_SELF(AActor);
	const int start = LayerIntArg(param, paramCount, 3, 0);
	const int stop = LayerIntArg(param, paramCount, 4, 0);
	const bool safety = LayerIntArg(param, paramCount, 5, 1) != 0;
	player_t* player = self->player;
	if (player == nullptr)
	{
		return NativeReturnInt(ret, returnCount, 0);
	}
	const bool bounded = start != 0 || stop != 0;
	const int last = bounded ? stop : safety ? PSP_TARGETCENTER - 1 : PSP_TARGETRIGHT;
	int removed = 0;
	for (auto* psp = static_cast<DPSprite*>(player->psprites); psp != nullptr;)
	{
		// The next layer is read first: clearing the state destroys this one.
		DPSprite* next = psp->GetNext();
		const int id = psp->ID;
		if (safety && id >= PSP_TARGETCENTER)
		{
			break;
		}
		const bool kept = id == 0 || (bounded && id < start) || id > last ||
			(safety && (id == PSP_WEAPON || id == PSP_FLASH || id == PSP_STRIFEHANDS));
		if (!kept)
		{
			psp->SetState(nullptr);
			removed++;
		}
		psp = next;
	}
	return NativeReturnInt(ret, returnCount, removed);
}

VELMOR_NATIVE(APlayerPawn, CheckWeaponButtons)
{
	VELMOR_NATIVE_SELF(AActor);
	player_t* player = self->player;
	AActor* weapon = player != nullptr ? player->ReadyWeapon : nullptr;
	if (weapon == nullptr)
	{
		return 0;
	}
	struct ButtonRow
	{
		int weaponStateBit;
		uint32_t button;
		const char* label;
	};
	static const ButtonRow rows[] = {
		{0x40, 0x80, "Zoom"},
		{0x20, 0x40, "Reload"},
		{0x100, 0x200000, "User1"},
		{0x200, 0x400000, "User2"},
		{0x400, 0x800000, "User3"},
		{0x800, 0x1000000, "User4"},
	};
	for (const ButtonRow& row : rows)
	{
		if ((player->WeaponState & row.weaponStateBit) == 0 || (player->cmd.ucmd.buttons & row.button) == 0)
		{
			continue;
		}
		FState* state = FindStateByString(weapon->GetClass(), row.label, false);
		if (state != nullptr)
		{
			P_SetPsprite(player, PSP_WEAPON, state);
			return 0;
		}
	}
	return 0;
}
