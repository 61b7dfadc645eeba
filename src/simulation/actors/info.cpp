#include "simulation/actors/info.h"

#include "objects/class_registry.h"

#include <cstddef>
#include <cstdint>

#include <unordered_map>

cycle_t ActionCycles;

namespace
{
std::unordered_map<const PClassActor*, FStateBlock> OwnedStates;
}

void SetOwnedStates(PClassActor* cls, FState* states, int count)
{
	OwnedStates[cls] = FStateBlock{ states, count };
}

FStateBlock GetOwnedStates(const PClassActor* cls)
{
	auto it = OwnedStates.find(cls);
	return it != OwnedStates.end() ? it->second : FStateBlock{};
}

void ClearOwnedStates()
{
	OwnedStates.clear();
}

PClassActor* FState::StaticFindStateOwner(const FState* state)
{
	for (const auto& [cls, block] : OwnedStates)
	{
		// Compared as addresses so that a state outside every block is not
		// an error of pointer arithmetic.
		const auto address = reinterpret_cast<uintptr_t>(state);
		const auto first = reinterpret_cast<uintptr_t>(block.States);
		if (block.NumOwnedStates > 0 && address >= first && address < first + sizeof(FState) * size_t(block.NumOwnedStates))
			return const_cast<PClassActor*>(cls);
	}
	return nullptr;
}

FString FState::StaticGetStateName(const FState* state, PClassActor* info)
{
	if (state == nullptr)
	{
		return "(null)";
	}
	PClassActor* owner = info;
	FStateBlock block = owner != nullptr ? GetOwnedStates(owner) : FStateBlock{};
	if (block.States == nullptr || state < block.States || state >= block.States + block.NumOwnedStates)
	{
		owner = StaticFindStateOwner(state);
		block = owner != nullptr ? GetOwnedStates(owner) : FStateBlock{};
	}
	if (owner == nullptr)
	{
		return FStringf("%p", static_cast<const void*>(state));
	}
	return FStringf("%s.%d", owner->TypeName(), int(state - block.States));
}
