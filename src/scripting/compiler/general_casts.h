#pragma once
// The general conversion every node asks for when a value must have a given
// type, and the casts between class names, class pointers and function
// pointers, with the natives that finish them at run time.

#include "scripting/compiler/expression.h"

class PClass;
class PClassPointer;
class PFunctionPointer;

class FxTypeCast : public FxExpression
{
public:
	FxTypeCast(FxExpression* x, PType* type, bool nowarn, bool explicitly = false);
	~FxTypeCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder*) override { return ExpEmit(); }

	// The raw function constant typed as a pointer to its own signature;
	// null after an error.
	static FxExpression* convertRawFunctionToFunctionPointer(FxExpression* in, FScriptPosition& ScriptPosition);

	FxExpression* basex;
	bool NoWarn;
	bool Explicit;
};

// A class name or class pointer to a class pointer of a restricted class.
class FxClassTypeCast : public FxExpression
{
public:
	FxClassTypeCast(PClassPointer* dtype, FxExpression* x, bool explicitly);
	~FxClassTypeCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	PClass* desttype;
	FxExpression* basex;
	bool Explicit;
};

// A class pointer narrowed to a derived class, checked at run time.
class FxClassPtrCast : public FxExpression
{
public:
	FxClassPtrCast(PClass* dtype, FxExpression* x);
	~FxClassPtrCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	PClass* desttype;
	FxExpression* basex;
};

class FxFunctionPtrCast : public FxExpression
{
public:
	FxFunctionPtrCast(PFunctionPointer* ftype, FxExpression* x);
	~FxFunctionPtrCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
};

// The class that a global type symbol of that name declares, or null.
PClass* LookupClassType(FName name, FCompileContext& ctx);

// The bodies of the natives "BuiltinNameToClass" and "BuiltinClassCast".
PClass* BuiltinNameToClass(int name, PClass* desttype);
PClass* BuiltinClassCast(PClass* from, PClass* to);
