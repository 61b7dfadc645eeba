#pragma once
// States and the actor classes that own them. Each actor class owns one
// contiguous block of states; states made by DeHackEd beyond every block
// carry their DeHackEd number instead.

#include <cstdint>

#include "utility/cycle_timer.h"
#include "utility/fstring.h"

class PClass;
using PClassActor = PClass;

// Time spent in state action functions in the current tic; the thinker run
// resets it and the "think" statistics page shows it.
extern cycle_t ActionCycles;
class FStat;
// That page, null in a program without it. Actions are timed only while it
// is up: a crowded map runs dozens of actions a tic, and each pair of clock
// reads costs as much as a short action.
extern FStat* ActionStatisticsPage;

class AActor;
class VMFunction;
struct FStateParamInfo;

// Bits of FState::StateFlags.
enum : uint16_t
{
	STF_SLOW = 0x1,
	STF_FAST = 0x2,
	STF_FULLBRIGHT = 0x4,
	STF_NODELAY = 0x8,
	STF_SAMEFRAME = 0x10,
	STF_CANRAISE = 0x20,
	STF_DEHACKED = 0x40,
	// Consumes ammunition; only DeHackEd sets it.
	STF_CONSUMEAMMO = 0x80,
};

struct FState
{
	// Scripts read several of these by name and offset (the state natives
	// register them), so the layout is kept as they expect.
	FState* NextState = nullptr;
	VMFunction* ActionFunc = nullptr;
	int32_t sprite = 0;
	int16_t Tics = 0;
	uint16_t TicRange = 0;
	// Greater than 0 when the state carries dynamic lights.
	uint16_t Light = 0;
	uint16_t StateFlags = 0;
	uint8_t Frame = 0;
	// 15: every use (actor, item, weapon, overlay).
	uint8_t UseFlags = 0;
	// How NextState is to be resolved (EStateDefineKind); meaningful only
	// while the owning class is being built.
	uint8_t DefineKind = 0;
	int32_t Misc1 = 0;
	int32_t Misc2 = 0;
	// Negative for a state that DeHackEd did not create.
	int DehIndex = -1;

	bool GetSlow() const { return (StateFlags & STF_SLOW) != 0; }
	bool GetFast() const { return (StateFlags & STF_FAST) != 0; }
	bool GetFullbright() const { return (StateFlags & STF_FULLBRIGHT) != 0; }
	bool GetNoDelay() const { return (StateFlags & STF_NODELAY) != 0; }
	bool GetSameFrame() const { return (StateFlags & STF_SAMEFRAME) != 0; }
	bool GetCanRaise() const { return (StateFlags & STF_CANRAISE) != 0; }
	bool GetDehacked() const { return (StateFlags & STF_DEHACKED) != 0; }

	// Binds the native action function of that name of the root actor class;
	// an unknown name unbinds.
	void SetAction(const char* name);
	// Aborts the script when self (or the owner, for functions that take
	// one) is not of the class the action function was declared for.
	bool CheckCallerType(AActor* self, AActor* stateowner);
	// False when the state has no action function. A state returned by the
	// function lands in *stateret when the caller asked for one.
	bool CallAction(AActor* self, AActor* stateowner, FStateParamInfo* info, FState** stateret);

	// The first actor class whose owned block holds the state, or null.
	static PClassActor* StaticFindStateOwner(const FState* state);
	// Searches info and its ancestors only, up to the first one that is not
	// an actor class.
	static PClassActor* StaticFindStateOwner(const FState* state, PClassActor* info);
	// "Class.Index" for messages and savegames; "DehExtraState.N" for an
	// unowned DeHackEd state, "<unknown>" for anything else.
	static FString StaticGetStateName(const FState* state, PClassActor* info = nullptr);
};

// Zero-tic states entered by one SetState (of an actor or a weapon layer)
// before the chain is taken for a cycle. Real chains are a handful of states
// long; a thousand leaves room for generated definitions while still ending a
// cycle at once.
constexpr int MaxZeroTicStates = 1000;

// Bits of FState::UseFlags.
enum : uint8_t
{
	SUF_ACTOR = 0x1,
	SUF_OVERLAY = 0x2,
	SUF_WEAPON = 0x4,
	SUF_ITEM = 0x8,
};

// Values of FState::DefineKind.
enum EStateDefineKind : uint8_t
{
	DefineNext = 0,     // falls through to the following state
	DefineState = 1,    // the pointer is final
	DefineStop = 2,     // null: the chain ends
	DefineWait = 3,     // loops on itself
	DefineLabel = 4,    // the pointer is a label text still to resolve
	DefineIndex = 5,    // the pointer holds a state index plus one
};

enum EStateType : int
{
	STATE_Actor,
	STATE_Psprite,
	STATE_StateChain,
};

// Which kind of caller runs a state's action: an actor, a player sprite or
// a state chain of an item.
struct FStateParamInfo
{
	FState* mCallingState = nullptr;
	EStateType mStateType = STATE_Actor;
	int mPSPIndex = 0;
};

struct FStateBlock
{
	FState* States = nullptr;
	int NumOwnedStates = 0;
};

// The block is the caller's; it must outlive the class's use of it.
void SetOwnedStates(PClassActor* cls, FState* states, int count);
FStateBlock GetOwnedStates(const PClassActor* cls);
void ClearOwnedStates();
// Whether the block owned by cls holds state; compared as addresses, so a
// state of another block is not an error of pointer arithmetic.
bool OwnsState(const FStateBlock& block, const FState* state);

// States that DeHackEd patches add beyond the actor classes' blocks, found
// by their DeHackEd number. Null when no state has that number.
FState* FindDehExtraState(int number);
void SetDehExtraState(int number, FState* state);
void ClearDehExtraStates();
