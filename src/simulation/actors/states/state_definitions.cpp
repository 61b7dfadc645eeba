#include "simulation/actors/states/state_definitions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/functions.h"
#include "world/actor.h"
#include "world/label_lists.h"
#include "utility/engine_errors.h"
#include "utility/memory_arena.h"
#include "utility/printf.h"

namespace
{
// The goto texts of states and labels until FinishStates resolves them. They
// are few and short, and a class may be rebuilt (DeHackEd), so they simply
// stay until exit.
FMemArena LabelTexts;

std::unordered_map<const FState*, FScriptPosition> StateSourceLines;

FState* TextPointer(const char* text)
{
	return reinterpret_cast<FState*>(const_cast<char*>(LabelTexts.Strdup(text)));
}

FState* IndexPointer(intptr_t value)
{
	return reinterpret_cast<FState*>(value);
}

intptr_t PointerIndex(const FState* state)
{
	return reinterpret_cast<intptr_t>(state);
}

bool IsActorClass(const PClass* cls)
{
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor));
}

void RemoveDeadLabels(TArray<FStateDefine>& list)
{
	for (int i = int(list.Size()) - 1; i >= 0; i--)
	{
		const FStateDefine& node = list[unsigned(i)];
		if (node.Name == NAME_None || (node.State == nullptr && node.Children.Size() == 0))
		{
			list.Delete(unsigned(i));
		}
	}
}
}

void SaveStateSourceLines(FState* firstState, const TArray<FScriptPosition>& positions)
{
	for (unsigned i = 0; i < positions.Size(); i++)
	{
		StateSourceLines[firstState + i] = positions[i];
	}
}

FScriptPosition GetStateSourceLine(const FState* state)
{
	auto it = StateSourceLines.find(state);
	return it != StateSourceLines.end() ? it->second : FScriptPosition();
}

void ClearStateSourceLines()
{
	StateSourceLines.clear();
}

void FStateDefinitions::MakeStateDefines(const PClassActor* cls)
{
	PendingStates.Clear();
	PendingSourceLines.Clear();
	GotoSources.Clear();
	LastState = nullptr;
	LastStateBeforeLabel = nullptr;
	LastLabel = -1;
	FinishedBlock = nullptr;
	FinishedCount = 0;
	const FStateLabels* list = cls != nullptr ? GetStateLabelList(cls) : nullptr;
	if (list != nullptr)
	{
		MakeStateList(list, LabelTree);
	}
	else
	{
		LabelTree.Clear();
	}
}

void FStateDefinitions::MakeStateList(const FStateLabels* list, TArray<FStateDefine>& dest)
{
	dest.Clear();
	if (list == nullptr)
	{
		return;
	}
	const FStateLabel* entries = list->Entries();
	for (int i = 0; i < list->Count; i++)
	{
		FStateDefine node;
		node.Name = entries[i].Name;
		node.State = entries[i].State;
		node.DefineKind = DefineState;
		MakeStateList(entries[i].Children, node.Children);
		dest.Push(node);
	}
}

void FStateDefinitions::AddStateDefines(const FStateLabels* list)
{
	if (list == nullptr)
	{
		return;
	}
	const FStateLabel* entries = list->Entries();
	for (int i = 0; i < list->Count; i++)
	{
		if (entries[i].Children == nullptr && FindStateLabelInList(LabelTree, entries[i].Name, false) == nullptr)
		{
			FStateDefine node;
			node.Name = entries[i].Name;
			node.State = entries[i].State;
			node.DefineKind = DefineState;
			LabelTree.Push(node);
		}
	}
}

FStateDefine* FStateDefinitions::FindStateLabelInList(TArray<FStateDefine>& list, FName name, bool create)
{
	for (FStateDefine& node : list)
	{
		if (node.Name == name)
		{
			return &node;
		}
	}
	if (!create)
	{
		return nullptr;
	}
	FStateDefine node;
	node.Name = name;
	list.Push(node);
	return &list[list.Size() - 1];
}

FStateDefine* FStateDefinitions::FindStateAddress(const char* path)
{
	TArray<FName>& names = MakeStateNameList(path);
	TArray<FStateDefine>* list = &LabelTree;
	FStateDefine* node = nullptr;
	for (FName name : names)
	{
		node = FindStateLabelInList(*list, name, true);
		list = &node->Children;
	}
	return node;
}

void FStateDefinitions::SetStateLabel(const char* path, FState* state, uint8_t kind)
{
	FStateDefine* node = FindStateAddress(path);
	node->State = state;
	node->DefineKind = kind;
}

void FStateDefinitions::AddStateLabel(const char* path)
{
	const intptr_t index = intptr_t(PendingStates.Size());
	FStateDefine* node = FindStateAddress(path);
	node->State = IndexPointer(index + 1);
	node->DefineKind = DefineIndex;
	LastState = nullptr;
	LastLabel = int(index);
}

int FStateDefinitions::GetStateLabelIndex(FName name)
{
	FStateDefine* node = FindStateLabelInList(LabelTree, name, false);
	if (node == nullptr || PointerIndex(node->State) > intptr_t(PendingStates.Size()) + 1)
	{
		return -1;
	}
	return int(PointerIndex(node->State) - 1);
}

FState* FStateDefinitions::FindState(const char* path)
{
	TArray<FName>& names = MakeStateNameList(path);
	TArray<FStateDefine>* list = &LabelTree;
	FStateDefine* node = nullptr;
	for (FName name : names)
	{
		node = FindStateLabelInList(*list, name, false);
		if (node == nullptr)
		{
			return nullptr;
		}
		list = &node->Children;
	}
	return node != nullptr ? node->State : nullptr;
}

void FStateDefinitions::RetargetStatePointers(intptr_t count, const char* target, TArray<FStateDefine>& statelist)
{
	for (FStateDefine& node : statelist)
	{
		if (node.DefineKind == DefineIndex && PointerIndex(node.State) == count)
		{
			if (target == nullptr)
			{
				node.State = nullptr;
				node.DefineKind = DefineStop;
			}
			else
			{
				// The goto's own copy, by which its position is found.
				node.State = reinterpret_cast<FState*>(const_cast<char*>(target));
				node.DefineKind = DefineLabel;
			}
		}
		RetargetStatePointers(count, target, node.Children);
	}
}

void FStateDefinitions::RetargetStates(intptr_t count, const char* target)
{
	RetargetStatePointers(count, target, LabelTree);
}

bool FStateDefinitions::SetGotoLabel(const char* path, const FScriptPosition& position, int severity)
{
	if (LastState == nullptr && LastLabel < 0)
	{
		return false;
	}
	FState* text = TextPointer(path);
	if (position.SourceFile != NAME_None)
	{
		GotoSources.Push(GotoSource{reinterpret_cast<const char*>(text), position, severity, false});
	}
	if (LastState != nullptr)
	{
		LastState->NextState = text;
		LastState->DefineKind = DefineLabel;
		LastStateBeforeLabel = nullptr;
		return true;
	}
	RetargetStates(LastLabel + 1, reinterpret_cast<const char*>(text));
	if (LastStateBeforeLabel != nullptr)
	{
		LastStateBeforeLabel->NextState = text;
		LastStateBeforeLabel->DefineKind = DefineLabel;
	}
	LastStateBeforeLabel = nullptr;
	return true;
}

bool FStateDefinitions::SetStop()
{
	if (LastState != nullptr)
	{
		LastState->NextState = nullptr;
		LastState->DefineKind = DefineStop;
		LastStateBeforeLabel = nullptr;
		return true;
	}
	if (LastLabel >= 0)
	{
		RetargetStates(LastLabel + 1, nullptr);
		if (LastStateBeforeLabel != nullptr)
		{
			LastStateBeforeLabel->NextState = nullptr;
			LastStateBeforeLabel->DefineKind = DefineStop;
		}
		LastStateBeforeLabel = nullptr;
		return true;
	}
	return false;
}

bool FStateDefinitions::SetWait()
{
	if (LastState == nullptr)
	{
		return false;
	}
	LastState->DefineKind = DefineWait;
	LastStateBeforeLabel = nullptr;
	return true;
}

bool FStateDefinitions::SetLoop()
{
	if (LastState == nullptr)
	{
		return false;
	}
	LastState->DefineKind = DefineIndex;
	LastState->NextState = IndexPointer(LastLabel + 1);
	LastStateBeforeLabel = nullptr;
	return true;
}

int FStateDefinitions::AddStates(FState* state, const char* frames, const FScriptPosition& position)
{
	bool error = false;
	int frame = 0;
	int count = 0;
	for (const char* c = frames; *c != 0; c++)
	{
		if (*c == '#')
		{
			state->StateFlags |= STF_SAMEFRAME;
		}
		else
		{
			frame = *c == '^' ? 27 : (*c & ~0x20) - 'A';
			state->StateFlags &= ~STF_SAMEFRAME;
		}
		if (frame < 0 || frame > 28)
		{
			frame = 0;
			error = true;
		}
		state->Frame = uint8_t(frame);
		FState copy = *state;
		copy.NextState = nullptr;
		copy.DefineKind = DefineNext;
		PendingStates.Push(copy);
		PendingSourceLines.Push(position);
		state->StateFlags &= ~STF_NODELAY;
		count++;
	}
	// The pending array may move while it grows, so the pointers are taken
	// only now; nothing appends between here and their use.
	if (count > 0)
	{
		LastState = &PendingStates[PendingStates.Size() - 1];
		LastStateBeforeLabel = LastState;
	}
	return error ? -count : count;
}

void FStateDefinitions::FixStatePointers(FState* block, TArray<FStateDefine>& list)
{
	for (FStateDefine& node : list)
	{
		if (node.DefineKind == DefineIndex)
		{
			const intptr_t value = PointerIndex(node.State);
			// A label after the block's last state points at no state; left as
			// it stands it would point past the end of the block.
			node.State = value >= 1 && value <= FinishedCount ? block + (value - 1) : nullptr;
			node.DefineKind = DefineState;
		}
		FixStatePointers(block, node.Children);
	}
}

void FStateDefinitions::ResolveGotoLabels(PClassActor* cls, TArray<FStateDefine>& list)
{
	for (FStateDefine& node : list)
	{
		if (node.DefineKind == DefineLabel && node.State != nullptr)
		{
			const char* text = reinterpret_cast<const char*>(node.State);
			// Cleared first so that labels going to each other end in null
			// instead of recursing.
			node.State = nullptr;
			node.DefineKind = DefineState;
			node.State = ResolveGotoLabel(cls, text);
		}
		else if (node.DefineKind == DefineIndex && FinishedBlock == nullptr)
		{
			node.State = nullptr;
			node.DefineKind = DefineState;
		}
		ResolveGotoLabels(cls, node.Children);
	}
}

bool FStateDefinitions::InOwnerBlock(PClassActor* cls, FState* state, int offset) const
{
	FStateBlock block{ FinishedBlock, FinishedCount };
	if (!OwnsState(block, state))
	{
		PClassActor* owner = FState::StaticFindStateOwner(state, cls);
		if (owner == nullptr)
		{
			owner = FState::StaticFindStateOwner(state);
		}
		if (owner == nullptr)
		{
			return offset == 0;
		}
		block = GetOwnedStates(owner);
	}
	const long index = long(state - block.States) + offset;
	return index >= 0 && index < block.NumOwnedStates;
}

FState* FStateDefinitions::ResolveGotoLabel(PClassActor* cls, const char* text)
{
	FString label = text;
	PClassActor* type = cls;
	bool unknownLabel = false;
	const long scope = label.IndexOf("::");
	if (scope >= 0)
	{
		FString className = label.Left(size_t(scope));
		label = label.Mid(size_t(scope) + 2);
		if (className.CompareNoCase("Super") == 0)
		{
			type = cls->ParentClass;
			// Only the base actor class has no actor class above it; there a
			// parent's label can never be found.
			unknownLabel = !IsActorClass(type);
		}
		else
		{
			const FName name(className.GetChars(), true);
			PClass* named = name != NAME_None ? PClass::FindClass(name) : nullptr;
			if (named == nullptr)
			{
				I_Error("%s is an unknown class.", className.GetChars());
			}
			if (!IsActorClass(named))
			{
				I_Error("%s is not an actor class, so it has no states.", className.GetChars());
			}
			if (!cls->IsDescendantOf(named))
			{
				I_Error("%s is not derived from %s so cannot access its states.", cls->TypeName(), named->TypeName());
			}
			type = named;
		}
	}
	int offset = 0;
	const long plus = label.IndexOf("+");
	if (plus >= 0)
	{
		offset = int(strtol(label.GetChars() + plus + 1, nullptr, 0));
		label.Truncate(size_t(plus));
	}
	if (unknownLabel)
	{
		type = cls;
	}

	FState* found = nullptr;
	if (!unknownLabel)
	{
		TArray<FName>& names = MakeStateNameList(label.GetChars());
		if (type == cls)
		{
			TArray<FStateDefine>* list = &LabelTree;
			FStateDefine* node = nullptr;
			for (FName name : names)
			{
				node = FindStateLabelInList(*list, name, false);
				if (node == nullptr)
				{
					break;
				}
				list = &node->Children;
			}
			if (node != nullptr && node->DefineKind == DefineLabel && node->State != nullptr)
			{
				// A label still waiting for its own goto: resolve it first.
				const char* target = reinterpret_cast<const char*>(node->State);
				node->State = nullptr;
				node->DefineKind = DefineState;
				node->State = ResolveGotoLabel(cls, target);
			}
			found = node != nullptr && node->DefineKind == DefineState ? node->State : nullptr;
		}
		else
		{
			found = ::FindState(type, int(names.Size()), names.Data(), true);
		}
	}
	if (found != nullptr)
	{
		// A mod's "goto Label+N" must not leave the block of the class that
		// owns the label; past its end lies another class's block or nothing.
		if (!InOwnerBlock(type, found, offset))
		{
			I_Error("Attempt to get invalid state %s from actor %s.", label.GetChars(), type->TypeName());
		}
		return found + offset;
	}
	if (offset != 0)
	{
		I_Error("Attempt to get invalid state %s from actor %s.", label.GetChars(), type->TypeName());
	}
	// Named where the goto stands, while the definitions load: the jump
	// ends the actor's chain (a monster vanishes) long after. A goto both a
	// state and a label take is reported once.
	for (GotoSource& source : GotoSources)
	{
		if (source.text == text)
		{
			if (!source.reported)
			{
				source.reported = true;
				source.position.Message(source.severity, "Attempt to get invalid state %s from actor %s.",
					label.GetChars(), type->TypeName());
			}
			return nullptr;
		}
	}
	Printf("\x1cGAttempt to get invalid state %s from actor %s.\n", label.GetChars(), type->TypeName());
	return nullptr;
}

int FStateDefinitions::FinishStates(PClassActor* cls)
{
	const int count = int(PendingStates.Size());
	if (count == 0)
	{
		FinishedBlock = nullptr;
		FinishedCount = 0;
		ResolveGotoLabels(cls, LabelTree);
		return 0;
	}
	auto* block = static_cast<FState*>(ClassDataAllocator.Alloc(sizeof(FState) * size_t(count)));
	for (int i = 0; i < count; i++)
	{
		new (&block[i]) FState(PendingStates[unsigned(i)]);
	}
	FinishedBlock = block;
	FinishedCount = count;
	LastState = nullptr;
	LastStateBeforeLabel = nullptr;
	SetOwnedStates(cls, block, count);
	SaveStateSourceLines(block, PendingSourceLines);
	FixStatePointers(block, LabelTree);
	ResolveGotoLabels(cls, LabelTree);
	for (int i = 0; i < count; i++)
	{
		FState& state = block[i];
		state.DehIndex = -1;
		switch (state.DefineKind)
		{
		case DefineNext:
			state.NextState = i + 1 < count ? &block[i + 1] : &block[0];
			break;
		case DefineStop:
			state.NextState = nullptr;
			break;
		case DefineWait:
			state.NextState = &state;
			break;
		case DefineIndex:
		{
			const intptr_t value = PointerIndex(state.NextState);
			state.NextState = value >= 1 && value <= count ? &block[value - 1] : nullptr;
			break;
		}
		case DefineLabel:
			state.NextState = ResolveGotoLabel(cls, reinterpret_cast<const char*>(state.NextState));
			break;
		default:
			break;
		}
	}
	return count;
}

FStateLabels* FStateDefinitions::CreateStateLabelList(TArray<FStateDefine>& statelist)
{
	RemoveDeadLabels(statelist);
	if (statelist.Size() == 0)
	{
		return nullptr;
	}
	FStateLabels* list = FStateLabels::Allocate(int(statelist.Size()));
	FStateLabel* entries = list->Entries();
	for (unsigned i = 0; i < statelist.Size(); i++)
	{
		entries[i].Name = statelist[i].Name;
		entries[i].State = statelist[i].DefineKind == DefineState ? statelist[i].State : nullptr;
		entries[i].Children = CreateStateLabelList(statelist[i].Children);
	}
	std::sort(entries, entries + list->Count,
		[](const FStateLabel& a, const FStateLabel& b) { return a.Name.GetIndex() < b.Name.GetIndex(); });
	return list;
}

void FStateDefinitions::InstallStates(PClassActor* cls, AActor* defaults)
{
	if (defaults == nullptr)
	{
		I_Error("Called InstallStates without actor defaults in %s", cls->TypeName());
	}
	if (FindState("Spawn") == nullptr)
	{
		AActor* root = GetDefaultByType(RUNTIME_CLASS(AActor));
		SetStateLabel("Spawn", root != nullptr ? root->SpawnState : nullptr);
	}
	SetStateLabelList(cls, CreateStateLabelList(LabelTree));
	auto lookup = [cls](ENamedName name) {
		const FName label(name);
		return ::FindState(cls, 1, &label, false);
	};
	defaults->SpawnState = lookup(NAME_Spawn);
	defaults->SeeState = lookup(NAME_See);
	defaults->MeleeState = lookup(NAME_Melee);
	defaults->MissileState = lookup(NAME_Missile);
}
