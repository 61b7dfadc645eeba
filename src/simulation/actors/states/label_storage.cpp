#include "simulation/actors/states/label_storage.h"

#include <cstring>

#include "objects/class_registry.h"
#include "world/actor.h"
#include "world/state_labels.h"
#include "world/label_lists.h"

FStateLabelStorage StateLabels;

int FStateLabelStorage::Align()
{
	while (Storage.Size() % 4 != 0)
	{
		Storage.Push(0);
	}
	return int(Storage.Size());
}

int FStateLabelStorage::AddPointer(FState* state)
{
	const int position = Align();
	const int32_t count = 0;
	Storage.Resize(unsigned(position) + sizeof(count) + sizeof(state));
	memcpy(&Storage[unsigned(position)], &count, sizeof(count));
	memcpy(&Storage[unsigned(position) + sizeof(count)], &state, sizeof(state));
	return position / 4 + 1;
}

int FStateLabelStorage::AddNames(const TArray<FName>& names)
{
	if (names.Size() == 1)
	{
		return NameBase + names[0].GetIndex();
	}
	const int position = Align();
	const int32_t count = int32_t(names.Size());
	Storage.Resize(unsigned(position) + sizeof(int32_t) * (1 + names.Size()));
	memcpy(&Storage[unsigned(position)], &count, sizeof(count));
	for (unsigned i = 0; i < names.Size(); i++)
	{
		const int32_t index = names[i].GetIndex();
		memcpy(&Storage[unsigned(position) + sizeof(int32_t) * (1 + i)], &index, sizeof(index));
	}
	return position / 4 + 1;
}

int FStateLabelStorage::MakeFixedState(int pointerNumber, int offset)
{
	// The pointer of record N lies just after its count, at byte N * 4.
	if (pointerNumber <= 0 || pointerNumber > 0xFFFF || offset < 0 || offset > 0x7FFF)
	{
		return 0;
	}
	return int(0x80000000u | (uint32_t(offset) << 16) | uint32_t(pointerNumber));
}

bool FStateLabelStorage::ReadInt(size_t offset, int32_t& value) const
{
	if (offset + sizeof(value) > Storage.Size())
	{
		return false;
	}
	memcpy(&value, &Storage[unsigned(offset)], sizeof(value));
	return true;
}

bool FStateLabelStorage::ReadPointer(size_t offset, FState*& value) const
{
	if (offset + sizeof(value) > Storage.Size())
	{
		return false;
	}
	memcpy(&value, &Storage[unsigned(offset)], sizeof(value));
	return true;
}

FState* FStateLabelStorage::GetState(int number, PClassActor* cls, bool exact) const
{
	if (number == 0)
	{
		return nullptr;
	}
	if (number >= NameBase)
	{
		const int index = number - NameBase;
		if (cls == nullptr || index >= FName::NameData.NumNames)
		{
			return nullptr;
		}
		return FindState(cls, FName(ENamedName(index)));
	}
	if (number < 0)
	{
		FState* state = nullptr;
		if (!ReadPointer(size_t(number & 0xFFFF) * 4, state) || state == nullptr)
		{
			return nullptr;
		}
		const int offset = (number >> 16) & 0x7FFF;
		// The base actor class's states are never reached this way: a fixed
		// state is always one of the class's own or an ancestor's below it.
		for (PClassActor* type = cls; type != nullptr && type != RUNTIME_CLASS(AActor); type = type->ParentClass)
		{
			const FStateBlock block = GetOwnedStates(type);
			if (OwnsState(block, state))
			{
				const long index = long(state - block.States) + offset;
				return index < block.NumOwnedStates ? block.States + index : nullptr;
			}
		}
		return nullptr;
	}
	int32_t count = 0;
	const size_t position = size_t(number - 1) * 4;
	if (!ReadInt(position, count) || count < 0)
	{
		return nullptr;
	}
	if (count == 0)
	{
		FState* state = nullptr;
		return ReadPointer(position + 4, state) ? state : nullptr;
	}
	if (cls == nullptr || position + 4 + size_t(count) * 4 > Storage.Size())
	{
		return nullptr;
	}
	// Paths are a few names long; longer ones, which only generated code
	// makes, take the heap.
	FName local[8];
	TArray<FName> longPath;
	FName* names = local;
	if (count > 8)
	{
		longPath.Resize(unsigned(count));
		names = longPath.Data();
	}
	for (int i = 0; i < count; i++)
	{
		int32_t index = 0;
		ReadInt(position + 4 + size_t(i) * 4, index);
		names[i] = index >= 0 && index < FName::NameData.NumNames ? FName(ENamedName(index)) : FName(NAME_None);
	}
	return FindState(cls, count, names, exact);
}
