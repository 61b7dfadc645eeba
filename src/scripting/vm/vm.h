#pragma once
// Calls into the script virtual machine: argument values, return slots and
// callable functions. Native functions (C++ behind a script declaration) are
// called through their call wrapper; the interpreter for script code comes
// with the script compiler.

#include "name.h"

class DObject;
class FString;

// One argument: an integer, a float, an object or a pointer.
struct VMValue
{
	enum Kind : int
	{
		Int,
		Float,
		Address,
	};

	union
	{
		int i;
		double f;
		void* a;
	};
	Kind kind;

	VMValue() : i(0), kind(Int) {}
	VMValue(int value) : i(value), kind(Int) {}
	VMValue(double value) : f(value), kind(Float) {}
	VMValue(DObject* object) : a(object), kind(Address) {}
	VMValue(const FString* text) : a(const_cast<FString*>(text)), kind(Address) {}
	VMValue(void* pointer) : a(pointer), kind(Address) {}
};

// One result slot: it points at the caller's storage, which receives the
// result.
struct VMReturn
{
	void* Location = nullptr;
	VMValue::Kind kind = VMValue::Int;

	VMReturn() = default;
	explicit VMReturn(int* location) : Location(location), kind(VMValue::Int) {}
	explicit VMReturn(double* location) : Location(location), kind(VMValue::Float) {}

	void SetInt(int value) { *static_cast<int*>(Location) = value; }
	void SetFloat(double value) { *static_cast<double*>(Location) = value; }
};

class VMFunction
{
public:
	explicit VMFunction(FName name) : Name(name) {}
	virtual ~VMFunction() = default;
	VMFunction(const VMFunction&) = delete;
	VMFunction& operator=(const VMFunction&) = delete;

	FName Name;
};

class VMNativeFunction : public VMFunction
{
public:
	// Reads the arguments and writes the results (only as many as asked
	// for); returns the number of results written.
	using NativeCallType = int (*)(VMValue* params, int paramCount, VMReturn* returns, int returnCount);

	VMNativeFunction(FName name, NativeCallType call) : VMFunction(name), NativeCall(call) {}

	NativeCallType NativeCall;
};

// Calls a function with the given arguments; each return slot receives one
// result. Returns the number of results written.
int VMCall(VMFunction* func, VMValue* params, int paramCount, VMReturn* returns, int returnCount);
