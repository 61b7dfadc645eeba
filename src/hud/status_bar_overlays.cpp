// The view border, the automap's text, the log box, the network notices and
// the alternative HUD around the status bar. The alternative HUD is a script
// class made with the bar; the other passes draw nothing yet.

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "hud/script_virtual.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "world/player.h"

CVAR(Bool, hud_althud, false, Archived)
CVAR(Int, hud_althudscale, 0, Archived)
CUSTOM_CVAR(Bool, hud_althud_forceinternal, false, Archived | NoInitialCallback)
{
	if (StatusBar != nullptr)
	{
		StatusBar->CreateAltHUD();
	}
}

EXTERN_CVAR(Bool, hud_oldscale)
EXTERN_CVAR(Float, hud_scalefactor)
EXTERN_CVAR(Bool, hud_aspectscale)

namespace
{

FScriptVirtual AltHudInitVirtual("Init");
FScriptVirtual AltHudDrawVirtual("Draw");

PClass* AltHudClass()
{
	return PClass::FindClass(FName("AltHud"));
}

// The class must be AltHud or derive from it; anything else is reported
// and gives no object.
DObject* TryAltHudClass(FName name)
{
	PClass* base = AltHudClass();
	if (name == NAME_None || base == nullptr)
	{
		return nullptr;
	}
	PClass* cls = PClass::FindClass(name);
	if (cls == nullptr)
	{
		Printf("\x1cGUnknown alternative HUD class \"%s\"\n", name.GetChars());
		return nullptr;
	}
	if (!cls->IsDescendantOf(base))
	{
		Printf("\x1cGAlternative HUD class \"%s\" is not derived from AltHud\n", name.GetChars());
		return nullptr;
	}
	DObject* hud = cls->CreateNew();
	if (VMFunction* init = AltHudInitVirtual.Find(hud, base))
	{
		VMValue params[] = {hud};
		VMCall(init, params, 1, nullptr, 0);
	}
	return hud;
}

}

void DBaseStatusBar::RefreshViewBorder() {}
void DBaseStatusBar::RefreshBackground() const {}
void DBaseStatusBar::DrawLog() {}
void DBaseStatusBar::DrawConsistancy() const {}
void DBaseStatusBar::DrawWaiting() const {}
void DBaseStatusBar::DoDrawAutomapHUD(int, int) {}

void DBaseStatusBar::CreateAltHUD()
{
	if (AltHudObject != nullptr)
	{
		AltHudObject->Destroy();
		AltHudObject = nullptr;
	}
	DObject* hud = nullptr;
	if (!hud_althud_forceinternal)
	{
		hud = TryAltHudClass(gameinfo.althudclass);
	}
	if (hud == nullptr)
	{
		hud = TryAltHudClass(FName("AltHud"));
	}
	AltHudObject = hud;
	GC::WriteBarrier(this, hud);
}

void DBaseStatusBar::DrawAltHUD()
{
	VMFunction* draw = AltHudDrawVirtual.Find(AltHudObject, AltHudClass());
	if (draw == nullptr || drawer2D == nullptr || CPlayer == nullptr)
	{
		return;
	}
	// The inventory bar belongs to the status bars; the alternative HUD
	// shows none, so its timer must not keep running.
	players[ST_ConsolePlayer()].inventorytics = 0;
	const int screenWidth = drawer2D->GetWidth();
	const int screenHeight = drawer2D->GetHeight();
	int width;
	int height;
	if (hud_oldscale)
	{
		const int scale = GetUIScale(drawer2D, hud_althudscale);
		width = screenWidth / scale;
		height = screenHeight / scale;
	}
	else
	{
		width = int(640 / hud_scalefactor);
		height = screenWidth > 0 ? width * screenHeight / screenWidth : 0;
		if (hud_aspectscale)
		{
			height = height * 5 / 6;
		}
	}
	VMValue params[] = {AltHudObject, static_cast<void*>(CPlayer), width, height};
	VMCall(draw, params, 4, nullptr, 0);
}
