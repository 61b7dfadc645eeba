#pragma once
// Plain and compound assignment. A compound assignment is an FxAssign whose
// value is a binary node with an FxAssignSelf as its left operand, so that
// the destination is computed once.

#include "scripting/compiler/expression.h"

class FxAssign : public FxExpression
{
public:
	FxAssign(FxExpression* base, FxExpression* right, bool ismodify = false);
	~FxAssign() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Base;
	FxExpression* Right;
	// The destination's bit in its byte, -1 for a whole value; 64 and above
	// name deprecated flags that script functions read and write.
	int IsBitWrite = -1;
	bool AddressWritable = false;
	bool IsModifyAssign;
	// The emitted destination, read by FxAssignSelf.
	ExpEmit Address;
};

class FxAssignSelf : public FxExpression
{
public:
	explicit FxAssignSelf(const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxAssign* Assignment = nullptr;
};
