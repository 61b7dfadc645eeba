#pragma once
// Statement nodes: sequences and blocks, local variable declarations and
// return statements.

#include "utility/tarray.h"
#include "scripting/compiler/expression.h"

class FxCompoundStatement;
class FxLocalVariableDeclaration;

// Statements in order, without a scope of their own.
class FxSequence : public FxExpression
{
public:
	explicit FxSequence(const FScriptPosition& pos) : FxExpression(EFX_Sequence, pos) {}

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	bool CheckReturn() override;
	VMFunction* GetDirectFunction(PFunction* func, const VersionInfo& ver) override;

	// A null statement is ignored; a value computed by a statement is not needed.
	void Add(FxExpression* expr);

	TDeletingArray<FxExpression*> Expressions;
};

// A block: the scope of the variables declared directly in it.
class FxCompoundStatement : public FxSequence
{
public:
	explicit FxCompoundStatement(const FScriptPosition& pos) : FxSequence(pos) {}

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	FxLocalVariableDeclaration* FindLocalVariable(FName name, FCompileContext& ctx);

	// Owned by the statement list.
	TArray<FxLocalVariableDeclaration*> LocalVars;
	FxCompoundStatement* Outer = nullptr;
};

class FxLocalVariableDeclaration : public FxExpression
{
public:
	FxLocalVariableDeclaration(PType* type, FName name, FxExpression* initval, int varflags,
		const FScriptPosition& pos);
	~FxLocalVariableDeclaration() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	void Release(VMFunctionBuilder* build);
	// Calls the destructor of a struct local with its frame address.
	void EmitDestructor(VMFunctionBuilder* build);
	void SetReg(ExpEmit reginfo) { RegNum = reginfo.RegNum; }

	FName Name;
	FxExpression* Init;
	int VarFlags;
	int RegCount;
	// Empties a dynamic-array local each time its declaration runs.
	FxExpression* clearExpr = nullptr;
	int StackOffset = -1;
	int RegNum = -1;

protected:
	FxLocalVariableDeclaration(EFxType kind, PType* type, FName name, FxExpression* initval, int varflags,
		const FScriptPosition& pos);
};

// A local fixed-size or dynamic array filled from a list of values.
class FxLocalArrayDeclaration : public FxLocalVariableDeclaration
{
public:
	// The values are taken out of the caller's list.
	FxLocalArrayDeclaration(PType* type, FName name, TDeletingArray<FxExpression*>& args, int varflags,
		const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	TDeletingArray<FxExpression*> values;
};

// A constant local array: its elements live in the function's constant pool
// of their register kind, from StackOffset on.
class FxStaticArray : public FxLocalVariableDeclaration
{
public:
	// The values are taken out of the caller's list.
	FxStaticArray(PType* elementType, FName name, TDeletingArray<FxExpression*>& values, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	PType* ElementType;
	TDeletingArray<FxExpression*> values;
};

// Returns no value, one or several.
class FxReturnStatement : public FxExpression
{
public:
	FxReturnStatement(FxExpression* value, const FScriptPosition& pos);
	// The values are taken out of the caller's list.
	FxReturnStatement(TDeletingArray<FxExpression*>& values, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	bool CheckReturn() override { return true; }
	VMFunction* GetDirectFunction(PFunction* func, const VersionInfo& ver) override;

	TDeletingArray<FxExpression*> Args;
	// Old scripts may return a value from a void function: it is computed
	// for its side effects and dropped.
	bool DiscardValue = false;
};
