#pragma once
// The points where the game adds to the common compiler: the compiler knows
// nothing of actors, states or line specials, so the definitions
// (scripting/frontend/game_nodes.cpp) install these at start-up, before any
// script is compiled. An empty slot means no game is installed.

#include "utility/name.h"

class FCompileContext;
class FxExpression;
class FxTypeCast;
class FxAddSub;
class FxIdentifier;
class FxMemberIdentifier;
class FxStructMember;
class FxFunctionCall;
class FxVMFunctionCall;

struct FxGameHooks
{
	// Each answers the node it was given when it does not apply; any other
	// answer, null included, is the final result.
	FxExpression* (*TypeCastHook)(FxTypeCast* cast, FCompileContext& ctx) = nullptr;
	// True when it has typed the addition itself (and may have replaced the
	// right operand).
	bool (*AdditionHook)(FxAddSub* node, FCompileContext& ctx) = nullptr;
	FxExpression* (*IdentifierHook)(FxIdentifier* node, FCompileContext& ctx) = nullptr;
	FxExpression* (*GlobalIdentifierHook)(FxIdentifier* node, FCompileContext& ctx) = nullptr;
	FxExpression* (*MemberIdentifierHook)(FxMemberIdentifier* node, FCompileContext& ctx) = nullptr;
	FxExpression* (*MemberAccessHook)(FxStructMember* node, FCompileContext& ctx) = nullptr;
	FxExpression* (*FunctionCallHook)(FxFunctionCall* node, FCompileContext& ctx) = nullptr;
	// False ends the call's resolution without a result.
	bool (*CallArgumentHook)(FxVMFunctionCall* node, FCompileContext& ctx) = nullptr;
	// The native that object creation with `new` calls when set.
	FName NewFunctionName = NAME_None;
};

extern FxGameHooks GameHooks;
