#pragma once
// Storage nodes: local variables and parameters, struct values in the stack
// frame, self, global variables and fields reached through an object. Each
// emits the value or, once RequestAddress was called, a pointer to it.

#include "scripting/compiler/expression.h"

class FxLocalVariableDeclaration;

// A local variable or parameter held in registers: it emits the
// declaration's own registers, fixed so that no consumer frees them, and
// marked as an assignment target once its address was asked for. An out
// parameter's register holds a pointer to the caller's storage instead.
class FxLocalVariable : public FxExpression
{
public:
	FxLocalVariable(FxLocalVariableDeclaration* var, const FScriptPosition& sc);

	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxLocalVariableDeclaration* Variable;
	bool AddressRequested = false;
	int RegOffset = 0;
};

// A constant local array: its elements are read from the constant pool.
class FxStaticArrayVariable : public FxExpression
{
public:
	FxStaticArrayVariable(FxLocalVariableDeclaration* var, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxLocalVariableDeclaration* Variable;
	bool AddressRequested = false;
};

// The object a method runs for, passed in address register 0. A checked self
// guards code of one class that runs with another object as self.
class FxSelf : public FxExpression
{
public:
	explicit FxSelf(const FScriptPosition& pos, bool checked = false);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	bool check;
};

// self as the object of a call of the parent's method.
class FxSuper : public FxSelf
{
public:
	explicit FxSuper(const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
};

// A node that stands for a field record.
class FxMemberBase : public FxExpression
{
public:
	FxMemberBase(EFxType type, PField* field, const FScriptPosition& pos);

	int GetBitValue() override { return membervar->BitValue; }

	PField* membervar;
	bool AddressRequested = false;
	bool AddressWritable = true;
	int BarrierSide = -1;

protected:
	// Read-only fields stay writable for code of the archive that declared them.
	bool Writable(FCompileContext& ctx) const;
};

// A struct value kept in the function's stack frame.
class FxStackVariable : public FxMemberBase
{
public:
	FxStackVariable(PType* type, int offset, const FScriptPosition& pos);
	~FxStackVariable() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	// The record is the node's own; a folded access swaps it for another.
	void ReplaceField(PField* newfield);
};

// A variable at a fixed address: the field record's offset is the address.
class FxGlobalVariable : public FxMemberBase
{
public:
	FxGlobalVariable(PField* field, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

// A field reached through an object: a pointer or a struct value.
class FxStructMember : public FxMemberBase
{
public:
	FxStructMember(FxExpression* object, PField* field, const FScriptPosition& pos);
	~FxStructMember() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* classx;

protected:
	FxStructMember(EFxType type, FxExpression* object, PField* field, const FScriptPosition& pos);
	uint32_t OuterFlags(FCompileContext& ctx) const;
};

class FxClassMember : public FxStructMember
{
public:
	FxClassMember(FxExpression* object, PField* field, const FScriptPosition& pos);
};

class FBaseCVar;

// A console variable read in place; scripts cannot write it this way.
class FxCVar : public FxExpression
{
public:
	FxCVar(FBaseCVar* cvar, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FBaseCVar* CVar;
};

// The value behind a pointer, where the value itself is wanted: around
// pointers to dynamic arrays, maps and map iterators, which are always
// handled through their address.
class FxOutVarDereference : public FxExpression
{
public:
	FxOutVarDereference(FxExpression* pointer, const FScriptPosition& pos);
	~FxOutVarDereference() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	// A container reached through a pointer, which needs this node.
	static bool IsContainerPointer(PType* type);

	FxExpression* Self;
	PType* SelfType = nullptr;
	bool AddressWritable = false;
};
