#include "simulation/actors/natives/state_chain.h"

#include <vector>

#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace
{
constexpr int MaxChainSteps = 9999;

bool IsSuccessType(const PType* type)
{
	return type == BuiltinInt32 || type == BuiltinUInt32 || type == BuiltinBool;
}

// Cuts the shared argument array back to its size at entry on every exit,
// an abort included: left grown, later calls would pass stale values.
struct ArgumentStackScope
{
	explicit ArgumentStackScope(TArray<VMValue>& stack) : stack(stack), size(stack.Size()) {}
	~ArgumentStackScope() { stack.Resize(size); }
	ArgumentStackScope(const ArgumentStackScope&) = delete;
	ArgumentStackScope& operator=(const ArgumentStackScope&) = delete;
	TArray<VMValue>& stack;
	unsigned size;
};

// The item's state is put back however the chain ends.
struct CurrentStateScope
{
	explicit CurrentStateScope(AActor* item) : item(item), saved(item->curstate) {}
	~CurrentStateScope() { item->curstate = saved; }
	CurrentStateScope(const CurrentStateScope&) = delete;
	CurrentStateScope& operator=(const CurrentStateScope&) = delete;
	AActor* item;
	FState* saved;
};

void CallChainedAction(VMFunction* function, AActor* actor, AActor* item, FStateParamInfo* info, VMReturn* results,
	int resultCount)
{
	VMValue implicit[3] = { VMValue(static_cast<DObject*>(actor)), VMValue(static_cast<DObject*>(item)),
		VMValue(static_cast<void*>(info)) };
	if (function->DefaultValues.Size() == 0)
	{
		VMCall(function, implicit, function->ImplicitArgs, results, resultCount);
		return;
	}
	ArgumentStackScope scope(ActionArgumentBuffer);
	const unsigned start = ActionArgumentBuffer.Size();
	const unsigned count = function->DefaultValues.Size();
	ActionArgumentBuffer.Resize(start + count);
	for (unsigned i = 0; i < count; i++)
	{
		ActionArgumentBuffer[start + i] = function->DefaultValues[i].Value;
	}
	if (function->ImplicitArgs > 0)
	{
		ActionArgumentBuffer[start] = implicit[0];
	}
	if (function->ImplicitArgs == 3 && count >= 3)
	{
		ActionArgumentBuffer[start + 1] = implicit[1];
		ActionArgumentBuffer[start + 2] = implicit[2];
	}
	// The callee gets its own copy: a nested chain may grow the shared
	// array, moving it while this call still reads its arguments.
	std::vector<VMValue> frame(&ActionArgumentBuffer[start], &ActionArgumentBuffer[start] + count);
	VMCall(function, frame.data(), int(count), results, resultCount);
}
}

bool CallStateChain(AActor* item, AActor* actor, FState* state)
{
	if (state == nullptr)
	{
		return false;
	}
	CurrentStateScope savedState(item);
	bool result = false;
	int counter = 0;
	FState* returned = nullptr;
	int success = 0;
	while (state != nullptr)
	{
		if (!(state->UseFlags & SUF_ITEM))
		{
			Printf("\x1cGState %s not flagged for use in CustomInventory state chains.\n",
				FState::StaticGetStateName(state).GetChars());
			return false;
		}
		item->curstate = state;
		returned = nullptr;
		VMFunction* function = state->ActionFunc;
		if (function != nullptr && function->Unsafe)
		{
			Printf("\x1cGUnsafe state call in state %s to %s which accesses user variables. The action function has been "
				   "removed from this state\n",
				FState::StaticGetStateName(state).GetChars(), function->DisplayName);
			state->ActionFunc = nullptr;
			function = nullptr;
		}
		if (function != nullptr)
		{
			FStateParamInfo info{ state, STATE_StateChain, 1 };
			success = 1;
			VMReturn results[2];
			int resultCount = 0;
			const TArray<PType*>* types = function->Prototype != nullptr ? &function->Prototype->ResultTypes : nullptr;
			const unsigned typeCount = types != nullptr ? types->Size() : 0;
			if (typeCount >= 2 && (*types)[0] == BuiltinStatePointer && IsSuccessType((*types)[1]))
			{
				results[0] = VMReturn(reinterpret_cast<void**>(&returned));
				results[1] = VMReturn(&success);
				resultCount = 2;
			}
			else if (typeCount == 1 && (*types)[0] == BuiltinStatePointer)
			{
				results[0] = VMReturn(reinterpret_cast<void**>(&returned));
				resultCount = 1;
				success = 0;
			}
			else if (typeCount >= 1 && IsSuccessType((*types)[0]))
			{
				results[0] = VMReturn(&success);
				resultCount = 1;
			}
			try
			{
				state->CheckCallerType(actor, item);
				CallChainedAction(function, actor, item, &info, results, resultCount);
			}
			catch (CVMAbortException& error)
			{
				VMMaybePrintMessage(error);
				CVMAbortException::stacktrace.AppendFormat("Called from state %s in inventory state chain in %s\n",
					FState::StaticGetStateName(state).GetChars(), item->GetClass()->TypeName());
				throw;
			}
			if (returned == nullptr && success != 0)
			{
				result = true;
			}
		}
		if (counter >= MaxChainSteps)
		{
			break;
		}
		FState* next = returned;
		if (next == nullptr)
		{
			next = state->NextState;
			if (next == state)
			{
				result = false;
				break;
			}
		}
		counter++;
		state = next;
	}
	return result;
}

static int CallStateChainDirect(AActor* item, AActor* actor, FState* state)
{
	if (item == nullptr)
	{
		NullParam("\"self\"");
	}
	return CallStateChain(item, actor, state);
}

VELMOR_NATIVE_DIRECT(ACustomInventory, CallStateChain, CallStateChainDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* actor = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	auto* state = paramCount > 2 ? static_cast<FState*>(param[2].a) : nullptr;
	return NativeReturnInt(ret, returnCount, CallStateChain(self, actor, state));
}

// Enters a state from a script: false when the actor did not survive it.
VELMOR_NATIVE(AActor, SetState)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* state = paramCount > 1 ? static_cast<FState*>(param[1].a) : nullptr;
	const bool noFunction = paramCount > 2 && param[2].i != 0;
	return NativeReturnInt(ret, returnCount, self->SetState(state, noFunction));
}
