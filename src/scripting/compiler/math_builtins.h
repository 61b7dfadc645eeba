#pragma once
// The vector products, Abs, ATan2 and VectorAngle, Min and Max (Clamp is
// built from both), and `new`, with the native that creates the object.

#include "scripting/compiler/expression.h"

class PClass;
class DObject;

// `dot` and `cross` (op is TK_Dot or TK_Cross).
class FxDotCross : public FxExpression
{
public:
	FxDotCross(int op, FxExpression* left, FxExpression* right);
	~FxDotCross() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	int Operator;
	FxExpression* left;
	FxExpression* right;
};

class FxAbs : public FxExpression
{
public:
	explicit FxAbs(FxExpression* x);
	~FxAbs() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* val;
};

// The angle in degrees of the point (x, y).
class FxATan2 : public FxExpression
{
public:
	FxATan2(FxExpression* y, FxExpression* x, const FScriptPosition& pos);
	~FxATan2() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	ExpEmit ToReg(VMFunctionBuilder* build, FxExpression* val);

	FxExpression* yval;
	FxExpression* xval;
};

// The angle of a vector's x and y components.
class FxATan2Vec : public FxExpression
{
public:
	FxATan2Vec(FxExpression* v, const FScriptPosition& pos);
	~FxATan2Vec() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* vval;
};

// Min or Max of two or more numbers; constants are folded into one.
class FxMinMax : public FxExpression
{
public:
	// The choices are moved out of the caller's list.
	FxMinMax(TDeletingArray<FxExpression*>& expr, FName type, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FName Type;
	TDeletingArray<FxExpression*> choices;
	// Kept apart from the value type, which a cast of the result may retype.
	bool Unsigned = false;
};

class FxNew : public FxExpression
{
public:
	explicit FxNew(FxExpression* classexpr);
	~FxNew() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* val;
	PFunction* CallingFunction = nullptr;
};

// The body of the native "BuiltinNew": creates an object of cls for code on
// the side outerside - 1 (0 when the compiler has checked the side already).
DObject* BuiltinNew(PClass* cls, int outerside, int backwardscompatible);
