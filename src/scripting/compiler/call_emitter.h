#pragma once
// FunctionCallEmitter: the one place where calls are emitted. A node adds the
// call's parameters (computed at once, pushed only at the call so that the
// param instructions of one call stay together), declares the results it
// wants and emits the call.

#include <cstdint>
#include <functional>
#include <utility>

#include "utility/fstring.h"
#include "utility/tarray.h"
#include "scripting/compiler/expression.h"

class VMFunction;
class PFunctionPointer;

class FunctionCallEmitter
{
public:
	explicit FunctionCallEmitter(VMFunction* func);
	explicit FunctionCallEmitter(PFunctionPointer* func);

	void AddParameter(VMFunctionBuilder* build, FxExpression* operand);
	void AddParameter(ExpEmit& emit, bool reference);
	void AddParameterPointerConst(void* konst);
	void AddParameterPointer(int index, bool konst);
	void AddParameterFloatConst(double konst);
	void AddParameterIntConst(int konst);
	void AddParameterStringConst(const FString& konst);

	// With a result list every declared result is appended to it and the
	// empty result comes back; without one, the last declared result.
	ExpEmit EmitCall(VMFunctionBuilder* build, TArray<ExpEmit>* ReturnRegs = nullptr);

	void AddReturn(int regtype, int regcount = 1) { ReturnRegs.Push({regtype, regcount}); }
	// The register holding self for a virtual call, or the function pointer
	// for a call through one.
	void SetVirtualReg(int virtreg) { virtualselfreg = virtreg; }
	unsigned Count() const { return numparams; }

private:
	void AddKinds(int regtype, int count);

	TArray<std::function<int(VMFunctionBuilder*)>> emitters;
	TArray<std::pair<int, int>> ReturnRegs;
	TArray<uint8_t> reginfo;
	unsigned numparams = 0;
	VMFunction* target = nullptr;
	PFunctionPointer* fnptr = nullptr;
	int virtualselfreg = -1;
	bool is_vararg;
};
