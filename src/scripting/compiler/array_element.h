#pragma once
// array[index]: the element's value or address, with the index checked at
// compile time when it is constant and by the VM's bound otherwise.

#include <cstdint>

#include "scripting/compiler/expression.h"

class FxArrayElement : public FxExpression
{
public:
	FxArrayElement(FxExpression* base, FxExpression* index, bool nobound = false);
	~FxArrayElement() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	// An element of a constant local array, read from the constant pool.
	ExpEmit EmitConstantElement(VMFunctionBuilder* build, ExpEmit first, PArray* array);

	FxExpression* Array;
	FxExpression* index;
	// Where a native array's count lies: an offset in the object, or for a
	// global an address, so it takes the width of one.
	intptr_t SizeAddr = -1;
	bool AddressRequested = false;
	bool AddressWritable = false;
	bool arrayispointer = false;
	bool noboundscheck;
};
