#pragma once
// The tree-building library of the compiler tests: no front end exists to
// parse scripts, so tests build expression trees in C++ from these helpers,
// declare the function symbols they need, queue them with AddFunction, run
// Build, call the results through VMCall and read their disassembly.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "../vm/symbols_support.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/control_flow.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/statements.h"
#include "scripting/vm/disassembler.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"

namespace fxtest
{

inline FScriptPosition Pos(int line = 1)
{
	return FScriptPosition("test.fnx", line);
}

inline FxConstant* Int(int value, int line = 1) { return new FxConstant(value, Pos(line)); }
inline FxConstant* Float(double value, int line = 1) { return new FxConstant(value, Pos(line)); }
inline FxConstant* Str(const char* value, int line = 1) { return new FxConstant(value, Pos(line)); }

inline FxReturnStatement* Return(FxExpression* value = nullptr, int line = 1)
{
	return new FxReturnStatement(value, Pos(line));
}

inline FxCompoundStatement* Block(std::initializer_list<FxExpression*> statements, int line = 1)
{
	auto* block = new FxCompoundStatement(Pos(line));
	for (FxExpression* statement : statements)
	{
		block->Add(statement);
	}
	return block;
}

inline FxSequence* Sequence(std::initializer_list<FxExpression*> statements, int line = 1)
{
	auto* sequence = new FxSequence(Pos(line));
	for (FxExpression* statement : statements)
	{
		sequence->Add(statement);
	}
	return sequence;
}

inline FxLocalVariableDeclaration* Local(PType* type, const char* name, FxExpression* init = nullptr, int line = 1)
{
	return new FxLocalVariableDeclaration(type, name, init, 0, Pos(line));
}

inline FxIdentifier* Id(const char* name, int line = 1)
{
	return new FxIdentifier(name, Pos(line));
}

inline FxMemberIdentifier* Member(FxExpression* object, const char* name, int line = 1)
{
	return new FxMemberIdentifier(object, name, Pos(line));
}

inline FxConstant* NameValue(const char* value) { return new FxConstant(FName(value), Pos()); }

inline FxIfStatement* If(FxExpression* cond, FxExpression* then, FxExpression* otherwise = nullptr, int line = 1)
{
	return new FxIfStatement(cond, then, otherwise, Pos(line));
}

// The argument list a call node takes over.
inline TDeletingArray<FxExpression*> ArgumentList(std::initializer_list<FxExpression*> list)
{
	TDeletingArray<FxExpression*> args;
	for (FxExpression* arg : list)
	{
		args.Push(arg);
	}
	return args;
}

// A call by name; rng names the generator of the random builtins.
inline FxFunctionCall* CallOf(const char* name, std::initializer_list<FxExpression*> args, const char* rng = nullptr)
{
	return new FxFunctionCall(name, rng != nullptr ? FName(rng) : FName(NAME_None), ArgumentList(args), Pos());
}

inline FxMemberFunctionCall* MethodOf(FxExpression* self, const char* name, std::initializer_list<FxExpression*> args = {})
{
	return new FxMemberFunctionCall(self, name, ArgumentList(args), Pos());
}

// A read of a local variable or parameter by name: what identifier
// resolution will produce once it exists.
class FxTestVariable : public FxExpression
{
public:
	FxTestVariable(const char* name, int line) : FxExpression(EFX_LocalVariable, Pos(line)), Name(name) {}

	FxExpression* Resolve(FCompileContext& ctx) override
	{
		isresolved = true;
		Variable = ctx.FindLocalVariable(Name);
		if (Variable == nullptr)
		{
			ScriptPosition.Message(SevError, "Unknown identifier '%s'", Name.GetChars());
			delete this;
			return nullptr;
		}
		ValueType = Variable->ValueType;
		return this;
	}

	ExpEmit Emit(VMFunctionBuilder*) override
	{
		ExpEmit emit(Variable->RegNum, ValueType->RegType, false, true);
		emit.RegCount = ValueType->RegCount;
		return emit;
	}

	FName Name;
	FxLocalVariableDeclaration* Variable = nullptr;
};

inline FxTestVariable* Var(const char* name, int line = 1)
{
	return new FxTestVariable(name, line);
}

// A value computed into a fresh register, so that it is no constant: the
// constant is loaded with lk.
class FxTestLoaded : public FxExpression
{
public:
	FxTestLoaded(FxConstant* value, int line) : FxExpression(EFX_Expression, Pos(line)), Value(value)
	{
		ValueType = value->ValueType;
	}
	~FxTestLoaded() override { delete Value; }

	ExpEmit Emit(VMFunctionBuilder* build) override
	{
		ExpEmit konst = Value->Emit(build);
		ExpEmit reg(build, konst.RegType);
		build->Emit(OP_LK + konst.RegType, reg.RegNum, konst.RegNum);
		return reg;
	}

	FxConstant* Value;
};

inline FxTestLoaded* Loaded(FxConstant* value, int line = 1)
{
	return new FxTestLoaded(value, line);
}

// A direct call of a function with the given arguments, through
// FunctionCallEmitter; with forwards set, a body made of this call alone
// answers the target as its direct function.
class FxTestCall : public FxExpression
{
public:
	FxTestCall(VMFunction* target, PType* result, std::initializer_list<FxExpression*> args, int line)
		: FxExpression(EFX_VMFunctionCall, Pos(line)), Target(target)
	{
		ValueType = result != nullptr ? result : BuiltinVoid;
		for (FxExpression* arg : args)
		{
			Args.Push(arg);
		}
	}

	FxExpression* Resolve(FCompileContext& ctx) override
	{
		isresolved = true;
		for (FxExpression*& arg : Args)
		{
			arg = arg->Resolve(ctx);
			if (arg == nullptr)
			{
				delete this;
				return nullptr;
			}
		}
		return this;
	}

	VMFunction* GetDirectFunction(PFunction*, const VersionInfo&) override { return Forwards ? Target : nullptr; }

	ExpEmit Emit(VMFunctionBuilder* build) override
	{
		FunctionCallEmitter emitters(Target);
		for (FxExpression* arg : Args)
		{
			emitters.AddParameter(build, arg);
		}
		if (ValueType != BuiltinVoid)
		{
			emitters.AddReturn(ValueType->RegType, ValueType->RegCount);
		}
		return emitters.EmitCall(build);
	}

	VMFunction* Target;
	TDeletingArray<FxExpression*> Args;
	bool Forwards = false;
};

inline FxTestCall* Call(VMFunction* target, PType* result, std::initializer_list<FxExpression*> args, int line = 1)
{
	return new FxTestCall(target, result, args, line);
}

// A field in memory as member access will produce it: with its address
// requested it yields the address in a pointer register, otherwise the
// value loaded from there (one bit of the byte when bit is 0 or more).
class FxTestField : public FxExpression
{
public:
	FxTestField(PType* type, void* address, int bit, bool writable, int line)
		: FxExpression(EFX_StructMember, Pos(line)), Address(address), Bit(bit), Writable(writable)
	{
		ValueType = type;
	}

	FxExpression* Resolve(FCompileContext&) override
	{
		isresolved = true;
		return this;
	}

	bool RequestAddress(FCompileContext&, bool* writable) override
	{
		AddressRequested = true;
		if (writable != nullptr)
		{
			*writable = Writable;
		}
		return true;
	}

	int GetBitValue() override { return Bit; }

	ExpEmit Emit(VMFunctionBuilder* build) override
	{
		ExpEmit address(build, REGT_POINTER);
		build->Emit(OP_LKP, address.RegNum, int(build->GetConstantAddress(Address)));
		if (AddressRequested)
		{
			return address;
		}
		address.Free(build);
		ExpEmit value(build, ValueType->RegType, ValueType->RegCount);
		if (Bit >= 0)
		{
			build->Emit(OP_LBIT, value.RegNum, address.RegNum, 1 << Bit);
		}
		else
		{
			build->Emit(ValueType->LoadOp, value.RegNum, address.RegNum, int(build->GetConstantInt(0)));
		}
		return value;
	}

	void* Address;
	int Bit;
	bool Writable;
	bool AddressRequested = false;
};

inline FxTestField* Field(PType* type, void* address, int bit = -1, bool writable = true, int line = 1)
{
	return new FxTestField(type, address, bit, writable, line);
}

// Fails its resolve with a counted error, as a tree with a type error does.
class FxTestFailing : public FxExpression
{
public:
	explicit FxTestFailing(int line) : FxExpression(EFX_Expression, Pos(line)) {}
	FxExpression* Resolve(FCompileContext&) override
	{
		ScriptPosition.Message(SevError, "Test failure");
		delete this;
		return nullptr;
	}
};

// Emits an instruction whose operand cannot be encoded, as running out of
// registers does.
class FxTestUnencodable : public FxExpression
{
public:
	explicit FxTestUnencodable(int line) : FxExpression(EFX_Expression, Pos(line)) { ValueType = BuiltinVoid; }
	ExpEmit Emit(VMFunctionBuilder* build) override
	{
		build->Emit(OP_LI, 0, 1);
		ExpEmit failed(65535, REGT_INT);
		build->Emit(OP_ADD_RR, failed.RegNum, 0, 0);
		return ExpEmit();
	}
};

// Runs writer on a temporary file and answers what it wrote.
template<class Writer>
std::string CaptureFile(Writer&& write)
{
	FILE* file = tmpfile();
	if (file == nullptr)
	{
		ADD_FAILURE() << "no temporary file";
		return {};
	}
	write(file);
	std::string text;
	rewind(file);
	char buffer[512];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
	{
		text.append(buffer, count);
	}
	fclose(file);
	return text;
}

// The instruction lines of a function's listing, without addresses.
inline std::string Listing(VMScriptFunction* func)
{
	const std::string text = CaptureFile([&](FILE* file) {
		VMDisasm(file, func->Instructions, func->InstructionCount, func);
	});
	return std::regex_replace(text, std::regex("0x[0-9a-fA-F]+"), "ADDR");
}

// The whole dump of a function, addresses masked.
inline std::string Dump(VMScriptFunction* func, const char* label)
{
	const std::string text = CaptureFile([&](FILE* file) {
		DumpFunction(file, func, label, int(strlen(label)));
	});
	return std::regex_replace(text, std::regex("0x[0-9a-fA-F]+"), "ADDR");
}

class CompilerWorld : public symtest::ScriptWorld
{
protected:
	void SetUp() override
	{
		ScriptWorld::SetUp();
		errorsBefore = FScriptPosition::ErrorCount;
		warningsBefore = FScriptPosition::WarningCount;
	}

	void TearDown() override
	{
		FxAlloc.FreeAllBlocks();
		FScriptPosition::OptionalErrorsAreErrors = false;
		ScriptWorld::TearDown();
	}

	int Errors() const { return FScriptPosition::ErrorCount - errorsBefore; }
	int Warnings() const { return FScriptPosition::WarningCount - warningsBefore; }

	static TArray<PType*> Types(std::initializer_list<PType*> types)
	{
		TArray<PType*> list;
		for (PType* type : types)
		{
			list.Push(type);
		}
		return list;
	}

	// A static function symbol with one variant and no implementation yet.
	PFunction* Declare(const char* name, std::initializer_list<PType*> results, std::initializer_list<PType*> args = {},
		std::initializer_list<const char*> argNames = {}, int flags = 0)
	{
		auto* function = new PFunction(nullptr, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		for (const char* argName : argNames)
		{
			names.Push(argName);
			argFlags.Push(0);
		}
		while (argFlags.Size() < args.size())
		{
			argFlags.Push(0);
			names.Push(NAME_None);
		}
		function->AddVariant(NewPrototype(Types(results), Types(args)), argFlags, names, nullptr, flags, 0);
		return function;
	}

	VMScriptFunction* Queue(PFunction* function, FxExpression* code, const char* printable = nullptr,
		VersionInfo version = MakeVersion(4, 14))
	{
		VMFunction* result = FunctionBuildList.AddFunction(nullptr, version, function, code,
			printable != nullptr ? printable : function->Name.GetChars(), false, -1, 0, -1);
		return static_cast<VMScriptFunction*>(result);
	}

	int CallInt(VMFunction* function, std::initializer_list<VMValue> args = {})
	{
		std::vector<VMValue> params(args);
		int result = -12345;
		VMReturn ret(&result);
		VMCall(function, params.empty() ? nullptr : params.data(), int(params.size()), &ret, 1);
		return result;
	}

	double CallFloat(VMFunction* function, std::initializer_list<VMValue> args = {})
	{
		std::vector<VMValue> params(args);
		double result = -12345;
		VMReturn ret(&result);
		VMCall(function, params.empty() ? nullptr : params.data(), int(params.size()), &ret, 1);
		return result;
	}

	FString CallString(VMFunction* function, std::initializer_list<VMValue> args = {})
	{
		std::vector<VMValue> params(args);
		FString result;
		VMReturn ret(&result);
		VMCall(function, params.empty() ? nullptr : params.data(), int(params.size()), &ret, 1);
		return result;
	}

	// A function whose prototype its return statements decide.
	PFunction* Anonymous(const char* name)
	{
		PFunction* function = Declare(name, {});
		function->Variants[0].Prototype = nullptr;
		return function;
	}

	// Declares one of the natives registered for Object on the root class,
	// as the script declarations of the base classes do.
	PFunction* DeclareBuiltin(const char* name, std::initializer_list<PType*> results,
		std::initializer_list<PType*> args)
	{
		InitImports();
		VMFunction* implementation = nullptr;
		for (const NativeFunctionRecord& record : NativeFunctionTable)
		{
			if (strcmp(record.ClassName, "DObject") == 0 && strcmp(record.FunctionName, name) == 0)
			{
				implementation = *record.Variable;
			}
		}
		EXPECT_NE(implementation, nullptr) << name;
		PClass* root = RUNTIME_CLASS(DObject);
		if (root->ScriptType == nullptr)
		{
			root->ScriptType = NewClassType(root);
		}
		auto* function = new PFunction(root->ScriptType, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		for (size_t i = 0; i < args.size(); i++)
		{
			argFlags.Push(0);
			names.Push(NAME_None);
		}
		function->AddVariant(NewPrototype(Types(results), Types(args)), argFlags, names, implementation, VARF_Static, 0);
		root->ScriptType->MemberSymbols.AddSymbol(function);
		return function;
	}

	int errorsBefore = 0;
	int warningsBefore = 0;
};

}

namespace fxtest
{

// A script function in the class-data arena, as AddFunction makes them.
inline VMScriptFunction* NewFunction(const char* name, PPrototype* proto = nullptr)
{
	void* memory = ClassDataAllocator.Alloc(sizeof(VMScriptFunction));
	auto* function = ::new (memory) VMScriptFunction(FName(name));
	function->FullName = name;
	function->DisplayName = name;
	function->Prototype = proto;
	return function;
}

// Finishes a hand-built function: code, frame, argument registers.
inline VMScriptFunction* Finish(VMFunctionBuilder& build, const char* name, PPrototype* proto = nullptr)
{
	VMScriptFunction* function = NewFunction(name, proto);
	build.MakeFunction(function);
	if (proto != nullptr)
	{
		function->ArgCount = uint8_t(proto->ArgTypes.Size());
		function->CreateRegUse();
	}
	return function;
}

}
