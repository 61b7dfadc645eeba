#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/errors.h"

void VMReturn::SetString(const FString& value)
{
	*static_cast<FString*>(Target) = value;
}

VMScriptFunction::VMScriptFunction(FName name) : VMFunction(name)
{
	CallEntry = &VMScriptFunction::FirstScriptCall;
}

VMScriptFunction::~VMScriptFunction()
{
	// Code and constants stay in the arena; only the strings own heap data.
	if (Instructions != nullptr && StringConstants != nullptr)
	{
		for (int i = 0; i < NumKonstS; ++i)
		{
			StringConstants[i].~FString();
		}
	}
}

void VMScriptFunction::Alloc(int numops, int numkonstd, int numkonstf, int numkonsts, int numkonsta,
	int numlinenumbers)
{
	auto positive = [](int count) { return count > 0 ? size_t(count) : size_t(0); };
	const size_t ops = positive(numops), lines = positive(numlinenumbers), konstd = positive(numkonstd);
	const size_t konstf = positive(numkonstf), konsts = positive(numkonsts), konsta = positive(numkonsta);
	static_assert(sizeof(LineInfo) == 4 && sizeof(FString) == 8, "the carved tables assume these sizes");

	const size_t size = (ops + lines + konstd) * 4 + (konstf + konsts + konsta) * 8;
	uint8_t* memory = size > 0 ? static_cast<uint8_t*>(ClassDataAllocator.Alloc(size)) : nullptr;

	// The eight-byte tables go first: behind an odd number of four-byte
	// words the doubles, strings and pointers would be misaligned.
	uint8_t* cursor = memory;
	auto carve = [&cursor](size_t count, size_t entrySize) -> uint8_t* {
		if (count == 0)
		{
			return nullptr;
		}
		uint8_t* table = cursor;
		cursor += count * entrySize;
		return table;
	};
	FloatConstants = reinterpret_cast<double*>(carve(konstf, 8));
	StringConstants = reinterpret_cast<FString*>(carve(konsts, 8));
	AddressConstants = reinterpret_cast<void**>(carve(konsta, 8));
	Instructions = reinterpret_cast<uint32_t*>(carve(ops, 4));
	LineTable = reinterpret_cast<LineInfo*>(carve(lines, 4));
	IntConstants = reinterpret_cast<int32_t*>(carve(konstd, 4));

	for (size_t i = 0; i < konsts; ++i)
	{
		::new (&StringConstants[i]) FString;
	}
	InstructionCount = int32_t(ops);
	LineCount = int32_t(lines);
	NumKonstD = uint16_t(konstd);
	NumKonstF = uint16_t(konstf);
	NumKonstS = uint16_t(konsts);
	NumKonstA = uint16_t(konsta);
}

int VMScriptFunction::PCToLine(const uint32_t* pc) const
{
	if (LineCount <= 0 || LineTable == nullptr)
	{
		return -1;
	}
	if (LineCount == 1)
	{
		return LineTable[0].LineNumber;
	}
	const ptrdiff_t index = pc - Instructions;
	for (int i = 1; i < LineCount; ++i)
	{
		if (LineTable[i].InstructionIndex > index)
		{
			return LineTable[i - 1].LineNumber;
		}
	}
	// The last entry covers everything up to the function's end.
	return index < InstructionCount ? LineTable[LineCount - 1].LineNumber : -1;
}

unsigned VMScriptFunction::AllocExtraStack(PType* type)
{
	const unsigned align = type->Align > 0 ? type->Align : 1;
	const unsigned offset = (unsigned(ExtraSpace) + align - 1) / align * align;
	ExtraSpace = int32_t(offset + type->Size);
	type->SetDefaultValue(nullptr, offset, &ExtraInits);
	// A local struct with hooks is constructed and destroyed by the code
	// compiled at its declaration and at the end of its block; listed here
	// too, it would be constructed twice.
	if (ExtraInits.Size() > 0 && ExtraInits.Last().first == type && ExtraInits.Last().second == offset &&
		type->TypeTableKind == NAME_Struct)
	{
		ExtraInits.Pop();
	}
	return offset;
}

void VMScriptFunction::InitExtra(void* extra) const
{
	auto* base = static_cast<uint8_t*>(extra);
	for (const auto& init : ExtraInits)
	{
		init.first->InitializeValue(base + init.second, nullptr);
	}
}

void VMScriptFunction::DestroyExtra(void* extra) const
{
	auto* base = static_cast<uint8_t*>(extra);
	for (const auto& init : ExtraInits)
	{
		init.first->DestroyValue(base + init.second);
	}
}

void VMScriptFunction::ComputeFrameLayout()
{
	VMFrameLayout layout;
	layout.RegF = uint32_t(VMFrame::HeaderSize + size_t(MaxParam) * sizeof(VMValue));
	layout.RegS = layout.RegF + uint32_t(NumRegF) * sizeof(double);
	layout.RegA = layout.RegS + uint32_t(NumRegS) * sizeof(FString);
	layout.RegD = layout.RegA + uint32_t(NumRegA) * sizeof(void*);
	layout.Extra = (layout.RegD + uint32_t(NumRegD) * sizeof(int32_t) + 15) & ~15u;
	// A frame size below what the counts need would let the registers run
	// into the next frame.
	const size_t needed = VMFrame::Size(NumRegD, NumRegF, NumRegS, NumRegA, MaxParam, ExtraSpace);
	layout.Size = uint32_t((std::max(size_t(std::max(FrameSize, 0)), needed) + 15) & ~size_t(15));
	uint8_t counts[8] = {NumRegD, NumRegF, NumRegS, NumRegA, 0, 0, 0, 0};
	memcpy(&counts[4], &MaxParam, sizeof(MaxParam));
	static_assert(offsetof(VMFrame, NumParam) - offsetof(VMFrame, NumRegD) == 6, "the counts word covers the header");
	memcpy(&layout.Counts, counts, sizeof(counts));
	layout.Plain = NumRegS == 0 && ExtraInits.Size() == 0;
	layout.ClearBytes = layout.Size > layout.RegF ? layout.Size - layout.RegF : 0;
	layout.CarveRoom = std::max(layout.Size, layout.RegF + 64);
	bool intArguments = ArgRegTypes != nullptr && ArgCount <= NumRegD;
	for (int i = 0; intArguments && i < ArgCount; ++i)
	{
		intArguments = ArgRegTypes[i] == REGT_INT;
	}
	layout.IntArguments = intArguments;
	layout.InlineCarve = layout.Plain && intArguments && layout.ClearBytes <= 64;
	Layout = layout;
}

int VMScriptFunction::FirstScriptCall(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret)
{
	auto* script = static_cast<VMScriptFunction*>(func);
	if (script->VarFlags & VARF_Abstract)
	{
		ThrowAbortException(X_OTHER, "attempt to call abstract function %s.", script->DisplayName);
	}
	script->CallEntry = VMSelectedEngine;
	return script->CallEntry(func, params, numparams, ret, numret);
}

void VMScriptFunction::JitCompile()
{
	if (!(VarFlags & VARF_Abstract))
	{
		CallEntry = VMSelectedEngine;
	}
}

void VMFunction::CreateRegUse()
{
	if ((VarFlags & VARF_Native) || Prototype == nullptr)
	{
		return;
	}
	const TArray<PType*>& args = Prototype->ArgTypes;
	size_t count = 0;
	for (unsigned i = 0; i < args.Size(); ++i)
	{
		count += args[i] == nullptr ? 1 : args[i]->RegCount;
	}
	auto* codes = static_cast<uint8_t*>(ClassDataAllocator.Alloc(count > 0 ? count : 1));
	size_t fill = 0;
	for (unsigned i = 0; i < args.Size(); ++i)
	{
		const PType* type = args[i];
		if (type == nullptr)
		{
			codes[fill++] = REGT_NIL;
		}
		else if (i < ArgumentFlags.Size() && (ArgumentFlags[i] & VARF_Out) && !(type->Flags & TYPEF_Pointer))
		{
			// An out argument of a value type arrives as the address of the
			// caller's storage.
			codes[fill++] = REGT_POINTER;
		}
		else
		{
			for (int r = 0; r < type->RegCount; ++r)
			{
				codes[fill++] = type->RegType;
			}
		}
	}
	ArgRegTypes = codes;
}

VMNativeFunction::VMNativeFunction(NativeCallType call, FName name) : VMFunction(name), NativeEntry(call)
{
	VarFlags = VARF_Native;
	CallEntry = &VMNativeFunction::NativeScriptCall;
}

int VMNativeFunction::NativeScriptCall(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret)
{
	return VMCallNativeTimed(static_cast<VMNativeFunction*>(func), params, numparams, ret, numret);
}
