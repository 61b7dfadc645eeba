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

// Calls the live status bar's script virtual of that name with the bar as
// self and args after it; false when there is no bar or no such function.
// The slot belongs to the base class that declares the virtual; it is looked
// up each time since the next status bar may be of another line of classes.
bool CallStatusBarVirtual(const char* name, VMValue* args, int argCount)
{
	if (StatusBar == nullptr || (StatusBar->Flags & FlagDestroyed))
	{
		return false;
	}
	PClass* cls = StatusBar->GetClass();
	uint32_t slot = 0xFFFFFFFFu;
	for (PClass* declaring = cls; slot == 0xFFFFFFFFu && declaring != nullptr; declaring = declaring->ParentClass)
	{
		slot = GetVirtualIndex(declaring, name);
	}
	if (cls == nullptr || slot >= cls->Virtuals.Size() || cls->Virtuals[slot] == nullptr)
	{
		return false;
	}
	constexpr int MaxArgs = 4;
	VMValue params[MaxArgs + 1];
	params[0] = VMValue(StatusBar);
	for (int i = 0; i < argCount && i < MaxArgs; i++)
	{
		params[i + 1] = args[i];
	}
	VMCall(cls->Virtuals[slot], params, argCount + 1, nullptr, 0);
	return true;
}

} // namespace

void ST_FlashCrosshair()
{
	CallStatusBarVirtual("FlashCrosshair", nullptr, 0);
}

void ST_CallTick()
{
	CallStatusBarVirtual("Tick", nullptr, 0);
}

void ST_AttachToPlayer(DObject* pawn)
{
	VMValue arg(pawn);
	CallStatusBarVirtual("AttachToPlayer", &arg, 1);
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
