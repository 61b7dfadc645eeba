#pragma once
// Calls that are no calls at run time: one-argument math functions, vector
// and quaternion methods, angle to vector, string length, class queries and
// the colour literal. Each emits a few instructions inline or folds.

#include "scripting/compiler/expression.h"

// Exp, Log, Sqrt, Cos... by their row in the math-function table.
class FxFlopFunctionCall : public FxExpression
{
public:
	FxFlopFunctionCall(size_t index, TDeletingArray<FxExpression*>& args, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	// The row of a script name in the math-function table, -1 when absent.
	static int FindFunction(FName name);

	int Index;
	TDeletingArray<FxExpression*> ArgList;
};

// Length, LengthSquared, Sum, Unit and Angle of a vector or quaternion.
class FxVectorBuiltin : public FxExpression
{
public:
	FxVectorBuiltin(FxExpression* self, FName name);
	~FxVectorBuiltin() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FName Function;
	FxExpression* Self;
};

// A three-component vector with a value added to its z.
class FxVectorPlusZ : public FxExpression
{
public:
	FxVectorPlusZ(FxExpression* self, FName name, FxExpression* z);
	~FxVectorPlusZ() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FName Function;
	FxExpression* Self;
	FxExpression* Z;
};

// The unit vector of an angle in degrees.
class FxToVector : public FxExpression
{
public:
	explicit FxToVector(FxExpression* self);
	~FxToVector() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Self;
};

// A node with one operand; the class queries and the string length.
class FxUnaryBuiltin : public FxExpression
{
public:
	~FxUnaryBuiltin() override;

	FxExpression* Self;

protected:
	FxUnaryBuiltin(EFxType type, FxExpression* self);
};

class FxStrLen : public FxUnaryBuiltin
{
public:
	explicit FxStrLen(FxExpression* self);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxGetClass : public FxUnaryBuiltin
{
public:
	explicit FxGetClass(FxExpression* self);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxGetParentClass : public FxUnaryBuiltin
{
public:
	explicit FxGetParentClass(FxExpression* self);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxGetClassName : public FxUnaryBuiltin
{
public:
	explicit FxGetClassName(FxExpression* self);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxIsAbstract : public FxUnaryBuiltin
{
public:
	explicit FxIsAbstract(FxExpression* self);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

// Color(a, r, g, b) or Color(r, g, b): constant components are folded.
class FxColorLiteral : public FxExpression
{
public:
	FxColorLiteral(TDeletingArray<FxExpression*>& args, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	TDeletingArray<FxExpression*> ArgList;
	int constval = 0;
};
