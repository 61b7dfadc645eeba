#include "hud/status_bar.h"

#include <memory>

#include "draw2d/font.h"
#include "hud/hud_messages.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"

DObject* StatusBar = nullptr;

namespace
{

// The live status bar's script function in the slot of the virtual, or null.
// The slot belongs to the base class that declares the virtual; it is looked
// up each time since the next status bar may be of another line of classes.
// Its callers are rare enough for that.
VMFunction* FindStatusBarVirtual(const char* name)
{
	if (StatusBar == nullptr || (StatusBar->Flags & FlagDestroyed))
	{
		return nullptr;
	}
	PClass* cls = StatusBar->GetClass();
	uint32_t slot = 0xFFFFFFFFu;
	for (PClass* declaring = cls; slot == 0xFFFFFFFFu && declaring != nullptr; declaring = declaring->ParentClass)
	{
		slot = GetVirtualIndex(declaring, name);
	}
	if (cls == nullptr || slot >= cls->Virtuals.Size())
	{
		return nullptr;
	}
	return cls->Virtuals[slot];
}

player_t* AttachedPlayer = nullptr;

}

void ST_FlashCrosshair()
{
	if (VMFunction* function = FindStatusBarVirtual("FlashCrosshair"))
	{
		VMValue self(StatusBar);
		VMCall(function, &self, 1, nullptr, 0);
	}
}

void ST_AttachToPlayer(player_t* player)
{
	AttachedPlayer = player;
	if (VMFunction* function = FindStatusBarVirtual("AttachToPlayer"))
	{
		VMValue args[] = { VMValue(StatusBar), VMValue(static_cast<void*>(player)) };
		VMCall(function, args, 2, nullptr, 0);
	}
}

player_t* ST_GetPlayer()
{
	return AttachedPlayer;
}

void ST_CallTick()
{
	if (VMFunction* function = FindStatusBarVirtual("Tick"))
	{
		VMValue self(StatusBar);
		VMCall(function, &self, 1, nullptr, 0);
	}
}

void ST_ShowPlayerName(const char* name)
{
	if (StatusBar == nullptr || SmallFont == nullptr || name == nullptr)
	{
		return;
	}
	// One name at a time: the next one replaces it under the same id.
	AttachMessage(std::make_unique<DHUDMessageFadeOut>(SmallFont, name, 1.5f, 0.92f, 0, 0, CR_GOLD, 2.f, 0.35f),
		MakeHUDMessageId('P', 'N', 'A', 'M'), 0);
}

void ST_Clear()
{
	if (StatusBar != nullptr && !(StatusBar->Flags & FlagDestroyed)) StatusBar->Destroy();
	StatusBar = nullptr;
	AttachedPlayer = nullptr;
}
