// The status bar base ("BaseStatusBar") and the HUD messages
// ("HUDMessageBase") as scripts see them.

#include <algorithm>

#include "draw2d/video.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "textures/textures.h"
#include "utility/fstring.h"

namespace
{

DBaseStatusBar* CheckedSelf(DBaseStatusBar* self)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	return self;
}

void UpdateScreenGeometryDirect(DBaseStatusBar*)
{
	viewSizeChanged = true;
}

void TickDirect(DBaseStatusBar* self)
{
	CheckedSelf(self)->Tick();
}

void AttachMessageDirect(DBaseStatusBar* self, DHUDMessageBase* message, int id, int layer)
{
	CheckedSelf(self)->AttachMessage(message, uint32_t(id), layer);
}

DHUDMessageBase* DetachMessageDirect(DBaseStatusBar* self, DHUDMessageBase* message)
{
	return CheckedSelf(self)->DetachMessage(message);
}

DHUDMessageBase* DetachMessageIDDirect(DBaseStatusBar* self, int id)
{
	return CheckedSelf(self)->DetachMessage(uint32_t(id));
}

void DetachAllMessagesDirect(DBaseStatusBar* self)
{
	CheckedSelf(self)->DetachAllMessages();
}

void DrawDirect(DBaseStatusBar* self, int state, double ticFrac)
{
	CheckedSelf(self)->Draw(EHudState(state), ticFrac);
}

void SetMugshotStateDirect(DBaseStatusBar* self, const FString& name, int waitTillDone, int reset)
{
	CheckedSelf(self)->MugShot.SetState(name.GetChars(), waitTillDone != 0, reset != 0);
}

void ScreenSizeChangedDirect(DBaseStatusBar* self)
{
	CheckedSelf(self)->ScreenSizeChanged();
}

void FlashCrosshairDirect(DBaseStatusBar* self)
{
	CheckedSelf(self)->FlashCrosshair();
}

int GetTopOfStatusbarDirect(DBaseStatusBar* self)
{
	return CheckedSelf(self)->BarTop;
}


void ReceivedWeaponDirect(DBaseStatusBar* self)
{
	CheckedSelf(self)->MugShot.GrinPending = true;
}

int GetMugshotDirect(DBaseStatusBar* self, int accuracy, int stateFlags, const FString& defaultFace)
{
	CheckedSelf(self);
	FGameTexture* face = self->MugShot.GetFace(self->CPlayer, defaultFace.GetChars(), accuracy, stateFlags);
	return face != nullptr ? face->GetID().GetIndex() : -1;
}

void DoDrawAutomapHUDDirect(DBaseStatusBar* self, int defaultColor, int highlightColor)
{
	CheckedSelf(self)->DoDrawAutomapHUD(defaultColor, highlightColor);
}

int MessageTickDirect(DHUDMessageBase* self)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	return self->Tick();
}

void MessageScreenSizeChangedDirect(DHUDMessageBase* self)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	self->ScreenSizeChanged();
}

void MessageDrawDirect(DHUDMessageBase* self, int bottom, int visibility)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	self->Draw(bottom, visibility);
}

}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, UpdateScreenGeometry, UpdateScreenGeometryDirect)
{
	UpdateScreenGeometryDirect(nullptr);
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, Tick, TickDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	self->Tick();
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, AttachMessage, AttachMessageDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	self->AttachMessage(static_cast<DHUDMessageBase*>(param[1].a), uint32_t(param[2].i), param[3].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, DetachMessage, DetachMessageDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	return NativeReturnPointer(ret, returnCount, self->DetachMessage(static_cast<DHUDMessageBase*>(param[1].a)));
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, DetachMessageID, DetachMessageIDDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	return NativeReturnPointer(ret, returnCount, self->DetachMessage(uint32_t(param[1].i)));
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, DetachAllMessages, DetachAllMessagesDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	self->DetachAllMessages();
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, Draw, DrawDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	self->Draw(EHudState(param[1].i), param[2].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, SetMugshotState, SetMugshotStateDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	SetMugshotStateDirect(self, NativeStringParam(param, 1), param[2].i, param[3].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, ScreenSizeChanged, ScreenSizeChangedDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	self->ScreenSizeChanged();
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, FlashCrosshair, FlashCrosshairDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	self->FlashCrosshair();
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, GetTopOfStatusbar, GetTopOfStatusbarDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	return NativeReturnInt(ret, returnCount, self->BarTop);
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, ReceivedWeapon, ReceivedWeaponDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	self->MugShot.GrinPending = true;
	return 0;
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, GetMugshot, GetMugshotDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	return NativeReturnInt(ret, returnCount, GetMugshotDirect(self, param[1].i, param[2].i, NativeStringParam(param, 3)));
}

VELMOR_NATIVE(DBaseStatusBar, GetInventoryIcon)
{
	if (paramCount < 1 || param[0].a == nullptr) NullParam("\"item\"");
	int applyScale = 0;
	const FTextureID icon = GetInventoryIcon(static_cast<AActor*>(param[0].a), uint32_t(param[1].i), &applyScale);
	if (returnCount >= 1)
	{
		ret[0].SetInt(icon.GetIndex());
	}
	if (returnCount >= 2)
	{
		ret[1].SetInt(applyScale);
	}
	return std::min(returnCount, 2);
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, DoDrawAutomapHUD, DoDrawAutomapHUDDirect)
{
	VELMOR_NATIVE_SELF(DBaseStatusBar);
	self->DoDrawAutomapHUD(param[1].i, param[2].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DHUDMessageBase, Tick, MessageTickDirect)
{
	VELMOR_NATIVE_SELF(DHUDMessageBase);
	return NativeReturnInt(ret, returnCount, self->Tick());
}

VELMOR_NATIVE_DIRECT(DHUDMessageBase, ScreenSizeChanged, MessageScreenSizeChangedDirect)
{
	VELMOR_NATIVE_SELF(DHUDMessageBase);
	self->ScreenSizeChanged();
	return 0;
}

VELMOR_NATIVE_DIRECT(DHUDMessageBase, Draw, MessageDrawDirect)
{
	VELMOR_NATIVE_SELF(DHUDMessageBase);
	self->Draw(param[1].i, param[2].i);
	return 0;
}

VELMOR_NATIVE_FIELD(DBaseStatusBar, Centering)
VELMOR_NATIVE_FIELD(DBaseStatusBar, FixedOrigin)
VELMOR_NATIVE_FIELD(DBaseStatusBar, CrosshairSize)
VELMOR_NATIVE_FIELD(DBaseStatusBar, Displacement)
VELMOR_NATIVE_FIELD(DBaseStatusBar, ShowLog)
VELMOR_NATIVE_FIELD(DBaseStatusBar, artiflashTick)
VELMOR_NATIVE_FIELD(DBaseStatusBar, itemflashFade)
VELMOR_NATIVE_FIELD(DBaseStatusBar, CPlayer)

VELMOR_NATIVE_GLOBAL(StatusBar, StatusBar)
