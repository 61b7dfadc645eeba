#pragma once
// Calls: `name(args)` and `object.name(args)` resolve to a method or static
// function (FxVMFunctionCall), to a built-in node, or to a cast written like
// a call. FxVMFunctionCall matches arguments to parameters and emits the
// call as a direct, virtual or function-pointer call.

#include "scripting/compiler/expression.h"

class FRandom;
class PFunction;

// `name: value` in an argument list.
class FxNamedNode : public FxExpression
{
public:
	FxNamedNode(FName name, FxExpression* value, const FScriptPosition& pos);
	~FxNamedNode() override;

	// Calls take their named arguments out before resolving them: one that
	// gets here stands where no name is understood.
	FxExpression* Resolve(FCompileContext& ctx) override;

	FName name;
	FxExpression* value;
};

class FxFunctionCall : public FxExpression
{
public:
	// rngname names the generator of a random call (NAME_None for the default).
	FxFunctionCall(FName methodname, FName rngname, TDeletingArray<FxExpression*>&& args, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;

	FName MethodName;
	FRandom* RNG;
	TDeletingArray<FxExpression*> ArgList;

private:
	FxExpression* ResolveBuiltin(FCompileContext& ctx);
};

class FxMemberFunctionCall : public FxExpression
{
public:
	FxMemberFunctionCall(FxExpression* self, FName methodname, TDeletingArray<FxExpression*>&& args,
		const FScriptPosition& pos);
	~FxMemberFunctionCall() override;

	FxExpression* Resolve(FCompileContext& ctx) override;

	FxExpression* Self;
	FName MethodName;
	TDeletingArray<FxExpression*> ArgList;

private:
	// What the steps of Resolve learn of the function called and how.
	struct MemberCallee
	{
		PContainerType* cls = nullptr;
		PFunction* afd = nullptr;
		// Called through a type's name: only static functions, unless it is
		// a parent's method called on self.
		bool staticonly = false;
		bool novirtual = false;
		bool isreadonly = false;
		bool fnptr = false;
	};

	// The struct or class a call's left side names (Type.Function()), or
	// null when it names none.
	PContainerType* TypePrefix(FCompileContext& ctx);
	// A call through a type's name; false on failure.
	bool ResolveQualifiedCall(FCompileContext& ctx, PContainerType* typePrefix, MemberCallee& callee);
	// The object or struct the method is called on, and its type's methods
	// that are built in: this when the call goes on, else the result of
	// Resolve (null on failure, the node then gone).
	FxExpression* ResolveReceiver(FCompileContext& ctx, MemberCallee& callee);
	bool ResolveSuper(FCompileContext& ctx, MemberCallee& callee);
	// GetParentClass, GetClassName and IsAbstract; this when none applies.
	FxExpression* ResolveClassQuery(FCompileContext& ctx);
	// The function called, and whether it may be called from here; false
	// after the message.
	bool FindMemberFunction(FCompileContext& ctx, MemberCallee& callee);
	// The built-in methods of value types; this when none applies, null on
	// failure (the node is then gone).
	FxExpression* ResolveValueMethod(FCompileContext& ctx);
	// Methods of dynamic arrays, maps and map iterators, which run on their
	// backing structs.
	FxExpression* ResolveContainerMethod(FCompileContext& ctx);

	// The method a container type declares with its own element types.
	PFunction* ContainerMethod = nullptr;
};

class FxVMFunctionCall : public FxExpression
{
public:
	// The arguments are moved out of the caller's list.
	FxVMFunctionCall(FxExpression* self, PFunction* func, TDeletingArray<FxExpression*>& args,
		const FScriptPosition& pos, bool novirtual);
	~FxVMFunctionCall() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	PPrototype* ReturnProto() override;
	VMFunction* GetDirectFunction(PFunction* callingfunc, const VersionInfo& ver) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	bool CheckAccessibility(const VersionInfo& ver);
	// The internal conversion functions emit their argument alone; false
	// for every other function.
	bool CheckEmitCast(VMFunctionBuilder* build, bool returnit, ExpEmit& reg);

	FxExpression* Self;
	PFunction* Function;
	TDeletingArray<FxExpression*> ArgList;
	bool NoVirtual;
	bool hasStringArgs = false;
	bool FnPtrCall = false;
	PFunction* CallingFunction = nullptr;
	// Set by a multiple assignment; 0 means one.
	int AssignCount = 0;
	TArray<ExpEmit> ReturnRegs;

private:
	bool MatchArguments(FCompileContext& ctx);
	// The steps of MatchArguments: each argument into its parameter's slot
	// (named ones by name), a missing one's default, and the resolving of
	// an argument by the kind of its parameter. Each answers false after
	// its message.
	bool PlaceArguments(FCompileContext& ctx, unsigned declared, bool vararg);
	bool DefaultArgument(unsigned index, PType* type, uint32_t argflags, unsigned registers, unsigned defaultIndex);
	bool ResolveVarArgument(FCompileContext& ctx, FxExpression*& argument);
	bool ResolveReferenceArgument(FCompileContext& ctx, FxExpression*& argument, PType* type, uint32_t argflags);
	PType* ParameterType(unsigned index) const;
};

// Reports a count outside [min, max] (max < 0: no upper limit).
bool CheckArgSize(FName fname, TDeletingArray<FxExpression*>& args, int min, int max, FScriptPosition& sc);

// The method or static function name of classtype as seen from the code of
// funcclass; null when there is none (reported unless a class of that name
// exists, so that the call can become a cast).
PFunction* FindClassMemberFunction(PContainerType* classtype, PContainerType* funcclass, FName name,
	FScriptPosition& sc, bool* error, const VersionInfo& version, bool nodeprecated);

// Whether code of caller may call callee as it stands (self class, use
// context, static context); reports why not.
bool CheckCallCompatibility(PFunction* caller, PFunction* callee, FScriptPosition& sc);
