#include "world/states.h"

#include <unordered_map>

#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/actor.h"

#include <cstddef>
#include <cstdint>

#include <utility>
#include <vector>

cycle_t ActionCycles;
FStat* ActionStatisticsPage = nullptr;

namespace
{
// In registration order, so that a state shared by two blocks (which only a
// broken definition could make) is always given to the same class.
std::vector<std::pair<const PClassActor*, FStateBlock>> OwnedStates;

FStateBlock* FindBlock(const PClassActor* cls)
{
	for (auto& [owner, block] : OwnedStates)
	{
		if (owner == cls)
		{
			return &block;
		}
	}
	return nullptr;
}

bool IsActorClass(const PClass* cls)
{
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor));
}
}

bool OwnsState(const FStateBlock& block, const FState* state)
{
	const auto address = reinterpret_cast<uintptr_t>(state);
	const auto first = reinterpret_cast<uintptr_t>(block.States);
	return block.States != nullptr && block.NumOwnedStates > 0 && address >= first &&
		address < first + sizeof(FState) * size_t(block.NumOwnedStates);
}

void SetOwnedStates(PClassActor* cls, FState* states, int count)
{
	if (FStateBlock* block = FindBlock(cls))
	{
		*block = FStateBlock{ states, count };
	}
	else
	{
		OwnedStates.emplace_back(cls, FStateBlock{ states, count });
	}
	if (FActorInfo* info = ActorInfo(cls))
	{
		info->OwnedStates = states;
		info->NumOwnedStates = count;
	}
}

FStateBlock GetOwnedStates(const PClassActor* cls)
{
	const FStateBlock* block = FindBlock(cls);
	return block != nullptr ? *block : FStateBlock{};
}

void ClearOwnedStates()
{
	OwnedStates.clear();
}

PClassActor* FState::StaticFindStateOwner(const FState* state)
{
	for (PClassActor* cls : AllActorClasses)
	{
		if (OwnsState(GetOwnedStates(cls), state))
		{
			return cls;
		}
	}
	// Classes made after the class list was collected (and test fixtures,
	// which never collect it) are still known by their blocks.
	for (const auto& [cls, block] : OwnedStates)
	{
		if (OwnsState(block, state))
		{
			return const_cast<PClassActor*>(cls);
		}
	}
	return nullptr;
}

PClassActor* FState::StaticFindStateOwner(const FState* state, PClassActor* info)
{
	for (PClassActor* cls = info; IsActorClass(cls); cls = cls->ParentClass)
	{
		if (OwnsState(GetOwnedStates(cls), state))
		{
			return cls;
		}
	}
	return nullptr;
}

FString FState::StaticGetStateName(const FState* state, PClassActor* info)
{
	if (state == nullptr)
	{
		return "(null)";
	}
	PClassActor* owner = StaticFindStateOwner(state);
	if (owner == nullptr && info != nullptr)
	{
		owner = StaticFindStateOwner(state, info);
	}
	if (owner != nullptr)
	{
		return FStringf("%s.%d", owner->TypeName(), int(state - GetOwnedStates(owner).States));
	}
	if (state->DehIndex >= 1)
	{
		return FStringf("DehExtraState.%d", state->DehIndex);
	}
	return "<unknown>";
}

namespace
{
std::unordered_map<int, FState*> DehExtraStates;
}

FState* FindDehExtraState(int number)
{
	auto it = DehExtraStates.find(number);
	return it != DehExtraStates.end() ? it->second : nullptr;
}

void SetDehExtraState(int number, FState* state)
{
	DehExtraStates[number] = state;
}

void ClearDehExtraStates()
{
	DehExtraStates.clear();
}
