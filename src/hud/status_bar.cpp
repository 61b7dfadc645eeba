#include "hud/status_bar.h"

#include "objects/class_registry.h"
#include "objects/object.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"

DObject* StatusBar = nullptr;

void ST_FlashCrosshair()
{
	if (StatusBar == nullptr || (StatusBar->Flags & FlagDestroyed))
	{
		return;
	}
	// The slot belongs to the base class that declares the virtual; it is
	// looked up each time since the next status bar may be of another line
	// of classes. Pickups are rare enough for that.
	PClass* cls = StatusBar->GetClass();
	uint32_t slot = 0xFFFFFFFFu;
	for (PClass* declaring = cls; slot == 0xFFFFFFFFu && declaring != nullptr; declaring = declaring->ParentClass)
	{
		slot = GetVirtualIndex(declaring, "FlashCrosshair");
	}
	if (cls == nullptr || slot >= cls->Virtuals.Size() || cls->Virtuals[slot] == nullptr)
	{
		return;
	}
	VMValue self(StatusBar);
	VMCall(cls->Virtuals[slot], &self, 1, nullptr, 0);
}
