// The labels of actor classes: those set one by one and the lookups over
// them and the installed label trees.

#include "world/state_labels.h"

#include <map>
#include <utility>

#include "objects/class_registry.h"
#include "world/label_lists.h"

namespace
{

std::map<std::pair<const PClassActor*, FName>, FState*> DirectStateLabels;
}

void SetStateLabel(PClassActor* cls, FName label, FState* state)
{
	DirectStateLabels[{ cls, label }] = state;
}

void ClearStateLabels()
{
	DirectStateLabels.clear();
}

FState* FindState(const PClassActor* cls, FName label)
{
	// A class with an installed label tree holds every label it sees.
	if (GetStateLabelList(cls) != nullptr)
	{
		return FindState(cls, 1, &label, false);
	}
	for (const PClass* type = cls; type != nullptr; type = type->ParentClass)
	{
		auto it = DirectStateLabels.find({ type, label });
		if (it != DirectStateLabels.end())
		{
			return it->second;
		}
	}
	return nullptr;
}

bool InStateSequence(const FState* state, const FState* base)
{
	if (base == nullptr)
	{
		return false;
	}
	for (const FState* current = base;; current++)
	{
		if (current == state)
		{
			return true;
		}
		if (current->NextState != current + 1)
		{
			return false;
		}
	}
}
