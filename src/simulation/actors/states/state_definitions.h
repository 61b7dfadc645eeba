#pragma once
// The state builder the actor-definition front ends drive while they read a
// class's states: labels, frame groups, goto, stop, wait and loop, then the
// final block and the installed label tree.
//
// Calling order: MakeStateDefines (the parent's labels), any number of
// AddStateLabel / AddStates / SetGotoLabel / SetStop / SetWait / SetLoop /
// SetStateLabel, then FinishStates and InstallStates with the defaults.

#include <cstdint>

#include "world/states.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "utility/tarray.h"

class AActor;
struct FStateLabels;

// One label of the tree being built; the lists keep insertion order.
struct FStateDefine
{
	FName Name;
	TArray<FStateDefine> Children;
	// A state, an index plus one or a label text, as DefineKind says.
	FState* State = nullptr;
	uint8_t DefineKind = DefineNext;
};

class FStateDefinitions
{
public:
	void MakeStateDefines(const PClassActor* cls);
	void AddStateDefines(const FStateLabels* list);
	void SetStateLabel(const char* path, FState* state, uint8_t kind = DefineState);
	void AddStateLabel(const char* path);
	// The state index a top-level label points at; -1 when it has none yet.
	int GetStateLabelIndex(FName name);
	// The builder's own lookup: every name of the path must match.
	FState* FindState(const char* path);
	// position is where the goto stands; a target that does not exist is
	// reported there, with severity, when FinishStates resolves it.
	bool SetGotoLabel(const char* path, const FScriptPosition& position = FScriptPosition(),
		int severity = SevOptionalError);
	bool SetStop();
	bool SetWait();
	bool SetLoop();
	// Appends one state per frame character; the count, negated when a
	// frame was out of range (stored as frame 0).
	int AddStates(FState* state, const char* frames, const FScriptPosition& position);
	int FinishStates(PClassActor* cls);
	void InstallStates(PClassActor* cls, AActor* defaults);

	// Exposed for the front ends' checks and for tests.
	TArray<FStateDefine>& Labels() { return LabelTree; }
	unsigned PendingCount() const { return PendingStates.Size(); }

	static FStateDefine* FindStateLabelInList(TArray<FStateDefine>& list, FName name, bool create);
	static void MakeStateList(const FStateLabels* list, TArray<FStateDefine>& dest);
	static FStateLabels* CreateStateLabelList(TArray<FStateDefine>& statelist);

private:
	FStateDefine* FindStateAddress(const char* path);
	void RetargetStatePointers(intptr_t count, const char* target, TArray<FStateDefine>& statelist);
	void RetargetStates(intptr_t count, const char* target);
	FState* ResolveGotoLabel(PClassActor* cls, const char* label);
	void FixStatePointers(FState* block, TArray<FStateDefine>& list);
	void ResolveGotoLabels(PClassActor* cls, TArray<FStateDefine>& list);
	// Whether state + offset stays inside the block of the class that owns
	// state (the block being built included).
	bool InOwnerBlock(PClassActor* cls, FState* state, int offset) const;

	TArray<FStateDefine> LabelTree;
	FState* LastState = nullptr;
	FState* LastStateBeforeLabel = nullptr;
	int LastLabel = -1;
	TArray<FState> PendingStates;
	TArray<FScriptPosition> PendingSourceLines;
	// Where each goto of the class stands, by its text (each goto has its
	// own copy).
	struct GotoSource
	{
		const char* text;
		FScriptPosition position;
		int severity;
		bool reported;
	};
	TArray<GotoSource> GotoSources;
	// The block FinishStates made, while its jumps are resolved.
	FState* FinishedBlock = nullptr;
	int FinishedCount = 0;
};

// Remembers where each state of a block was defined, for messages.
void SaveStateSourceLines(FState* firstState, const TArray<FScriptPosition>& positions);
// The definition position of a state; an empty position when unknown.
FScriptPosition GetStateSourceLine(const FState* state);
// Forgets every recorded position once loading is over.
void ClearStateSourceLines();
