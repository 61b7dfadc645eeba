#include "objects/virtual_index.h"

#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/functions.h"

uint32_t GetVirtualIndex(PClass* cls, const char* name)
{
	constexpr uint32_t NoSlot = 0xFFFFFFFFu;
	if (cls == nullptr || name == nullptr)
	{
		return NoSlot;
	}
	// Inherited functions do not count: their slot is the declaring class's business.
	PSymbol* symbol = cls->FindSymbol(FName(name), false);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PFunction)))
	{
		return NoSlot;
	}
	auto* function = static_cast<PFunction*>(symbol);
	if (function->Variants.Size() == 0 || function->Variants[0].Implementation == nullptr)
	{
		return NoSlot;
	}
	return function->Variants[0].Implementation->VirtualSlot;
}
