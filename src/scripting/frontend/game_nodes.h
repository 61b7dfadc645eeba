#pragma once
// State references of game scripts: a jump by a fixed index in the class's
// own state table, and one computed at run time from the current state.

#include "scripting/compiler/expression.h"
#include "utility/tarray.h"

class PClass;
using PClassActor = PClass;

class FxStateByIndex : public FxExpression
{
public:
	FxStateByIndex(int index, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;

	int index;
};

class FxRuntimeStateIndex : public FxExpression
{
public:
	explicit FxRuntimeStateIndex(FxExpression* index);
	~FxRuntimeStateIndex() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Index;
	int symlabel = 0;
};

// A jump to a label given as text: "Label.Sub", or "Class::Label" with
// the scope class an ancestor of the compiled class ("Super" its parent).
class FxMultiNameState : public FxExpression
{
public:
	FxMultiNameState(const char* text, const FScriptPosition& pos, PClassActor* scope = nullptr);

	FxExpression* Resolve(FCompileContext& ctx) override;

	PClassActor* scope;
	TArray<FName> names;
};

// A map special called by name like a function: five integer arguments,
// the first a script name when the special number is negative.
class FxActionSpecialCall : public FxExpression
{
public:
	FxActionSpecialCall(FxExpression* self, int special, TDeletingArray<FxExpression*>& args,
		const FScriptPosition& pos);
	~FxActionSpecialCall() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	int Special;
	FxExpression* Self;
	TDeletingArray<FxExpression*> ArgList;
};

// The read-only defaults block of an actor class, reached through an
// object of it.
class FxClassDefaults : public FxExpression
{
public:
	FxClassDefaults(FxExpression* object, const FScriptPosition& pos);
	~FxClassDefaults() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* obj;
};

// The read-only defaults block of an actor class given as a class
// reference or a constant class name.
class FxGetDefaultByType : public FxExpression
{
public:
	explicit FxGetDefaultByType(FxExpression* self);
	~FxGetDefaultByType() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Self;
};

class FxStructMember;

// `Default` reached as a member of an object: that object's class defaults.
FxExpression* CheckForMemberDefault(FxStructMember* node, FCompileContext& ctx);

// True for the class type of Actor or a class derived from it.
bool isActor(PContainerType* type);

// Installs the game's compiler hooks and its `new`; the start-up's sequence
// of fills calls it (scripting/frontend/hook_fills.h), before any script is
// parsed.
void SetDoomCompileEnvironment();
