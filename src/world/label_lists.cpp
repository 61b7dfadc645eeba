#include "world/label_lists.h"

#include <cstring>
#include <strings.h>

#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "utility/allocator.h"
#include "utility/fstring.h"

namespace
{
TArray<FName>& SharedNameList()
{
	static TArray<FName> names;
	return names;
}

// The old death-state names that stand for a death type.
struct ExpandedName
{
	const char* name;
	const char* second;
};
constexpr ExpandedName ExpandedNames[] = {
	{ "Burn", "Fire" },
	{ "Ice", "Ice" },
	{ "Disintegrate", "Disintegrate" },
	{ "XDeath", "Extreme" },
};

void PushFirstName(TArray<FName>& names, const char* segment)
{
	for (const ExpandedName& expanded : ExpandedNames)
	{
		if (strcasecmp(segment, expanded.name) == 0)
		{
			names.Push(FName(NAME_Death));
			names.Push(FName(expanded.second));
			return;
		}
	}
	names.Push(FName(segment));
}
}

FStateLabels* FStateLabels::Allocate(int count)
{
	const size_t size = sizeof(FStateLabels) + sizeof(FStateLabel) * size_t(count > 0 ? count : 0);
	auto* list = static_cast<FStateLabels*>(M_Malloc(size));
	memset(static_cast<void*>(list), 0, size);
	list->Count = count;
	return list;
}

FStateLabel* FStateLabels::FindLabel(FName name)
{
	const int index = name.GetIndex();
	int low = 0;
	int high = Count - 1;
	FStateLabel* entries = Entries();
	while (low <= high)
	{
		const int middle = (low + high) / 2;
		const int found = entries[middle].Name.GetIndex();
		if (found == index)
		{
			return &entries[middle];
		}
		if (found < index)
		{
			low = middle + 1;
		}
		else
		{
			high = middle - 1;
		}
	}
	return nullptr;
}

void FStateLabels::Destroy()
{
	FStateLabel* entries = Entries();
	for (int i = 0; i < Count; i++)
	{
		if (entries[i].Children != nullptr)
		{
			entries[i].Children->Destroy();
			M_Free(entries[i].Children);
			entries[i].Children = nullptr;
		}
	}
}

TArray<FName>& MakeStateNameList(const char* path)
{
	TArray<FName>& names = SharedNameList();
	names.Clear();
	FString text = path != nullptr ? path : "";
	bool first = true;
	const char* cursor = text.GetChars();
	while (*cursor != 0)
	{
		const char* dot = strchr(cursor, '.');
		const size_t length = dot != nullptr ? size_t(dot - cursor) : strlen(cursor);
		if (length > 0)
		{
			FString segment(cursor, length);
			if (first)
			{
				PushFirstName(names, segment.GetChars());
				first = false;
			}
			else
			{
				names.Push(FName(segment.GetChars()));
			}
		}
		cursor += length;
		if (*cursor == '.')
		{
			cursor++;
		}
	}
	if (names.Size() == 0)
	{
		names.Push(FName(NAME_None));
	}
	return names;
}

FStateLabels* GetStateLabelList(const PClassActor* cls)
{
	const FActorInfo* info = cls != nullptr ? ActorInfo(cls) : nullptr;
	return info != nullptr ? info->StateList : nullptr;
}

void SetStateLabelList(PClassActor* cls, FStateLabels* list)
{
	FActorInfo* info = cls != nullptr ? ActorInfo(cls) : nullptr;
	if (info == nullptr)
	{
		if (list != nullptr)
		{
			list->Destroy();
			M_Free(list);
		}
		return;
	}
	if (info->StateList != nullptr && info->StateList != list)
	{
		info->StateList->Destroy();
		M_Free(info->StateList);
	}
	info->StateList = list;
}

void ReleaseStateLabelLists()
{
	for (PClass* cls : PClass::AllClasses)
	{
		if (cls->IsDescendantOf(RUNTIME_CLASS(AActor)) && GetStateLabelList(cls) != nullptr)
		{
			SetStateLabelList(cls, nullptr);
		}
	}
}

FState* FindState(const PClassActor* cls, int count, const FName* names, bool exact)
{
	FStateLabels* level = GetStateLabelList(cls);
	if (level == nullptr)
	{
		return nullptr;
	}
	FState* best = nullptr;
	int matched = 0;
	while (level != nullptr && matched < count)
	{
		FStateLabel* label = level->FindLabel(names[matched]);
		if (label == nullptr)
		{
			break;
		}
		best = label->State;
		level = label->Children;
		matched++;
	}
	if (exact && matched < count)
	{
		return nullptr;
	}
	return best;
}

FState* FindStateByString(const PClassActor* cls, const char* path, bool exact)
{
	TArray<FName>& names = MakeStateNameList(path);
	return FindState(cls, int(names.Size()), names.Data(), exact);
}

bool HasSpecialDeathStates(const AActor* actor)
{
	FStateLabels* list = GetStateLabelList(actor->GetClass());
	FStateLabel* death = list != nullptr ? list->FindLabel(FName(NAME_Death)) : nullptr;
	if (death == nullptr || death->Children == nullptr)
	{
		return false;
	}
	const FStateLabel* children = death->Children->Entries();
	for (int i = 0; i < death->Children->Count; i++)
	{
		if (children[i].State != nullptr)
		{
			return true;
		}
	}
	return false;
}
