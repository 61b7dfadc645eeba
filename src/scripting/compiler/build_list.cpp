#include "scripting/compiler/build_list.h"

#include <new>

#include "console/cvars.h"
#include "utility/arguments.h"
#include "utility/checks.h"
#include "utility/engine_errors.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/statements.h"
#include "scripting/vm/disassembler.h"

CVAR(Bool, strictzovavivo, false, Archived | GlobalSection)
CVAR(Bool, vm_jit, false, 0)

FFunctionBuildList FunctionBuildList;

//==========================================================================
// Disassembly dump
//==========================================================================

VMDisassemblyDumper::VMDisassemblyDumper(FileOperationType operation)
{
	if (Args == nullptr || Args->CheckParm("-dumpdisasm") == 0)
	{
		return;
	}
	dump = fopen("disasm.txt", operation == Append ? "a" : "w");
	const char* filter = Args->CheckValue("-dumpdisasm");
	if (filter != nullptr)
	{
		namefilter = filter;
		namefilter.ToLower();
	}
}

VMDisassemblyDumper::~VMDisassemblyDumper()
{
	if (dump == nullptr)
	{
		return;
	}
	fprintf(dump, "\n*************************************************************************\n%i code bytes\n%i data bytes\n",
		codesize * 4, datasize);
	fclose(dump);
}

void VMDisassemblyDumper::Write(VMScriptFunction* sfunc, const FString& fname)
{
	if (dump == nullptr)
	{
		return;
	}
	if (namefilter.Len() > 0 && fname.MakeLower().IndexOf(namefilter) < 0)
	{
		return;
	}
	DumpFunction(dump, sfunc, fname.GetChars(), int(fname.Len()));
	codesize += sfunc->InstructionCount;
	datasize += sfunc->ExtraSpace + 4 * (sfunc->LineCount + sfunc->NumKonstD) +
		8 * (sfunc->NumKonstF + sfunc->NumKonstS + sfunc->NumKonstA);
}

void VMDisassemblyDumper::Flush()
{
	if (dump != nullptr)
	{
		fflush(dump);
	}
}

//==========================================================================
// Queueing
//==========================================================================

VMFunction* FFunctionBuildList::AddFunction(PNamespace* gnspc, const VersionInfo& ver, PFunction* functype,
	FxExpression* code, const FString& name, bool fromdecorate, int stateindex, int statecount, int lumpnum)
{
	VELMOR_CHECK(functype->Variants.Size() > 0);
	PFunction::Variant& variant = functype->Variants[0];
	if (code != nullptr)
	{
		if (VMFunction* direct = code->GetDirectFunction(functype, ver))
		{
			delete code;
			variant.Implementation = direct;
			return direct;
		}
	}

	void* memory = ClassDataAllocator.Alloc(sizeof(VMScriptFunction));
	auto* func = ::new (memory) VMScriptFunction(functype->Name);
	const char* printable = ClassDataAllocator.Strdup(name.GetChars());
	func->FullName = printable;
	func->DisplayName = printable;
	func->ImplicitArgs = uint8_t(functype->GetImplicitArgs());

	variant.Implementation = func;
	if (functype->Name != NAME_None)
	{
		func->Prototype = variant.Prototype;
		func->ArgumentFlags = variant.ArgumentFlags;
	}

	Item& item = mItems[mItems.Reserve(1)];
	item.Func = functype;
	item.Code = code;
	item.Function = func;
	item.CurGlobals = gnspc;
	item.PrintableName = name;
	item.StateIndex = stateindex;
	item.StateCount = statecount;
	item.Lump = lumpnum;
	item.Version = ver;
	item.FromDecorate = fromdecorate;
	return func;
}

//==========================================================================
// Building
//==========================================================================

namespace
{

// A function whose emission failed still gets a body that can run: it
// returns nothing at once and takes no arguments into its empty frame. The
// counted error fails the load anyway.
void GiveEmptyBody(VMScriptFunction* func)
{
	VMFunctionBuilder empty(0);
	empty.Emit(OP_RET, RET_FINAL, REGT_NIL, 0);
	empty.MakeFunction(func);
	func->ArgCount = 0;
}

int ArgumentRegisterCount(PPrototype* proto, const TArray<uint32_t>& argflags)
{
	int count = 0;
	for (unsigned i = 0; proto != nullptr && i < proto->ArgTypes.Size(); i++)
	{
		PType* type = proto->ArgTypes[i];
		if (type == nullptr)
		{
			continue;
		}
		const bool isOut = i < argflags.Size() && (argflags[i] & VARF_Out);
		count += isOut ? 1 : type->RegCount;
	}
	return count;
}

}

void FFunctionBuildList::BuildItem(Item& item, VMDisassemblyDumper& disasmdump)
{
	PFunction::Variant& variant = item.Func->Variants[0];
	if (item.Code == nullptr ||
		(variant.Implementation != nullptr && (variant.Implementation->VarFlags & VARF_Abstract)))
	{
		delete item.Code;
		item.Code = nullptr;
		return;
	}

	FCompileContext ctx(item.CurGlobals, item.Func, item.Func->Name == NAME_None ? nullptr : variant.Prototype,
		item.FromDecorate, item.StateIndex, item.StateCount, item.Lump, item.Version);
	VMFunctionBuilder buildit(item.Func->GetImplicitArgs());

	// The arguments take the lowest registers of each kind, in order.
	for (unsigned i = 0; variant.Prototype != nullptr && i < variant.Prototype->ArgTypes.Size(); i++)
	{
		PType* type = variant.Prototype->ArgTypes[i];
		if (type == nullptr)
		{
			continue;
		}
		const int flags = i < variant.ArgumentFlags.Size() ? int(variant.ArgumentFlags[i]) : 0;
		const FName name = i < variant.ArgumentNames.Size() ? variant.ArgumentNames[i] : FName(NAME_None);
		auto* local = new FxLocalVariableDeclaration(type, name, nullptr, flags, FScriptPosition());
		if (flags & VARF_Out)
		{
			local->RegNum = buildit.Registers[REGT_POINTER].Get(1);
		}
		else if (type->RegType <= REGT_POINTER)
		{
			local->RegNum = buildit.Registers[type->RegType].Get(type->RegCount);
		}
		ctx.FunctionArgs.Push(local);
	}

	FScriptPosition::OptionalErrorsAreErrors = item.FromDecorate ? bool(strictzovavivo) : true;

	FxExpression* code = item.Code->Resolve(ctx);
	item.Code = nullptr;

	if (item.Function->ExtraSpace > 0)
	{
		buildit.FramePointer = ExpEmit(&buildit, REGT_POINTER);
		buildit.FramePointer.Fixed = true;
		buildit.Emit(OP_LFP, buildit.FramePointer.RegNum, 0, 0);
	}

	if (code != nullptr && !code->CheckReturn())
	{
		if (ctx.ReturnProto != nullptr && ctx.ReturnProto->ResultTypes.Size() > 0)
		{
			code->ScriptPosition.Message(SevError, "Missing return statement in %s", item.PrintableName.GetChars());
			delete code;
			code = nullptr;
		}
		else
		{
			auto* body = new FxCompoundStatement(code->ScriptPosition);
			const FScriptPosition position = code->ScriptPosition;
			body->Add(code);
			body->Add(new FxReturnStatement(nullptr, position));
			code = body->Resolve(ctx);
		}
	}
	if (code == nullptr)
	{
		disasmdump.Flush();
		return;
	}

	item.Proto = ctx.ReturnProto;
	if (item.Proto == nullptr)
	{
		code->ScriptPosition.Message(SevError, "Function %s without prototype", item.PrintableName.GetChars());
		delete code;
		disasmdump.Flush();
		return;
	}
	if (item.Function->Prototype == nullptr)
	{
		TArray<PType*> args;
		if (variant.Prototype != nullptr)
		{
			args = variant.Prototype->ArgTypes;
		}
		item.Function->Prototype = NewPrototype(item.Proto->ResultTypes, args);
		item.Function->ArgumentFlags = variant.ArgumentFlags;
	}

	try
	{
		item.Function->SourceFile = code->ScriptPosition.SourceFile.GetChars();
		buildit.BeginStatement(code);
		code->Emit(&buildit);
		buildit.EndStatement();
		buildit.MakeFunction(item.Function);
		item.Function->ArgCount = uint8_t(ArgumentRegisterCount(item.Function->Prototype, item.Function->ArgumentFlags));
		disasmdump.Write(item.Function, item.PrintableName);
		item.Function->Unsafe = ctx.Unsafe;
	}
	catch (CRecoverableError& err)
	{
		code->ScriptPosition.Message(SevError, "%s in %s", err.GetMessage(), item.PrintableName.GetChars());
		GiveEmptyBody(item.Function);
	}
	delete code;
	disasmdump.Flush();
}

void FFunctionBuildList::Build()
{
	VMDisassemblyDumper disasmdump(VMDisassemblyDumper::Overwrite);

	for (Item& item : mItems)
	{
		BuildItem(item, disasmdump);
	}

	for (VMFunction* func : VMFunction::AllFunctions)
	{
		func->CreateRegUse();
	}

	FScriptPosition::OptionalErrorsAreErrors = strictzovavivo;
	mItems.Clear();
	mItems.ShrinkToFit();
	FxAlloc.FreeAllBlocks();
}
