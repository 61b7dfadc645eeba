#pragma once
// A small bytecode builder for the VM tests: emits instruction words, keeps
// the constant and line tables, and lays them into a VMScriptFunction
// through Alloc, with a frame size computed from the register counts the way
// the frame layout prescribes.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"

namespace vmtest
{

// The return slot operand of a function's last return: slot 0 with the
// final-return bit.
inline constexpr int FinalSlot0 = 0x80;

// Header (two pointers, four counts, two 16-bit words) rounded to 16, then
// argument slots, floats, strings, addresses, integers, rounded to 16, then
// the extra area.
inline int FrameSizeFor(int numregd, int numregf, int numregs, int numrega, int maxparam, int extra)
{
	const int header = (8 + 8 + 4 + 2 + 2 + 15) & ~15;
	const int registers = maxparam * 8 + numregf * 8 + numregs * 8 + numrega * 8 + numregd * 4;
	return ((header + registers + 15) & ~15) + extra;
}

// Functions stay listed in AllFunctions after they are gone; the tests'
// functions leave it with them.
struct FunctionDeleter
{
	void operator()(VMScriptFunction* func) const
	{
		for (unsigned i = 0; i < VMFunction::AllFunctions.Size(); ++i)
		{
			if (VMFunction::AllFunctions[i] == func)
			{
				VMFunction::AllFunctions.Delete(i);
				break;
			}
		}
		delete func;
	}
};
using ScriptFunctionPtr = std::unique_ptr<VMScriptFunction, FunctionDeleter>;

inline uint32_t Word(int op, int a, int b, int c)
{
	return uint32_t(op & 0xFF) | uint32_t(a & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | uint32_t(c & 0xFF) << 24;
}

inline uint32_t WordBC(int op, int a, int bc)
{
	return uint32_t(op & 0xFF) | uint32_t(a & 0xFF) << 8 | uint32_t(bc & 0xFFFF) << 16;
}

inline uint32_t WordABC(int op, int abc)
{
	return uint32_t(op & 0xFF) | uint32_t(abc) << 8;
}

class FunctionBuilder
{
public:
	int NumRegD = 0, NumRegF = 0, NumRegS = 0, NumRegA = 0, MaxParam = 0, ExtraSpace = 0;
	std::vector<uint8_t> ArgTypes;

	FunctionBuilder& Regs(int d, int f, int s, int a)
	{
		NumRegD = d;
		NumRegF = f;
		NumRegS = s;
		NumRegA = a;
		return *this;
	}

	int Emit(int op, int a = 0, int b = 0, int c = 0) { return Push(Word(op, a, b, c)); }
	int EmitBC(int op, int a, int bc) { return Push(WordBC(op, a, bc)); }
	int EmitABC(int op, int abc) { return Push(WordABC(op, abc)); }
	// A jmp to the instruction index target.
	int EmitJump(int target) { return EmitABC(OP_JMP, target - int(code.size()) - 1); }
	int Here() const { return int(code.size()); }
	void Patch(int index, uint32_t word) { code[size_t(index)] = word; }
	void Line(int instruction, int line) { lines.emplace_back(instruction, line); }

	int KonstD(int32_t value) { return Add(konstd, value); }
	int KonstF(double value) { return Add(konstf, value); }
	int KonstS(const char* value) { return Add(konsts, std::string(value)); }
	int KonstA(void* value) { return Add(konsta, value); }

	ScriptFunctionPtr Make(const char* name = "Test.Function") const
	{
		ScriptFunctionPtr func(new VMScriptFunction(FName(name)));
		func->FullName = name;
		func->DisplayName = name;
		func->SourceFile = "test.fn";
		func->Alloc(int(code.size()), int(konstd.size()), int(konstf.size()), int(konsts.size()),
			int(konsta.size()), int(lines.size()));
		if (!code.empty())
		{
			memcpy(func->Instructions, code.data(), code.size() * sizeof(uint32_t));
		}
		for (size_t i = 0; i < lines.size(); ++i)
		{
			func->LineTable[i] = {uint16_t(lines[i].first), uint16_t(lines[i].second)};
		}
		for (size_t i = 0; i < konstd.size(); ++i)
		{
			func->IntConstants[i] = konstd[i];
		}
		for (size_t i = 0; i < konstf.size(); ++i)
		{
			func->FloatConstants[i] = konstf[i];
		}
		for (size_t i = 0; i < konsts.size(); ++i)
		{
			func->StringConstants[i] = konsts[i].c_str();
		}
		for (size_t i = 0; i < konsta.size(); ++i)
		{
			func->AddressConstants[i] = konsta[i];
		}
		func->NumRegD = uint8_t(NumRegD);
		func->NumRegF = uint8_t(NumRegF);
		func->NumRegS = uint8_t(NumRegS);
		func->NumRegA = uint8_t(NumRegA);
		func->MaxParam = uint16_t(MaxParam);
		func->ExtraSpace = ExtraSpace;
		func->FrameSize = FrameSizeFor(NumRegD, NumRegF, NumRegS, NumRegA, MaxParam, ExtraSpace);
		func->ArgCount = uint8_t(ArgTypes.size());
		if (!ArgTypes.empty())
		{
			func->ArgRegTypes = static_cast<uint8_t*>(ClassDataAllocator.Alloc(ArgTypes.size()));
			memcpy(func->ArgRegTypes, ArgTypes.data(), ArgTypes.size());
		}
		return func;
	}

private:
	int Push(uint32_t word)
	{
		code.push_back(word);
		return int(code.size()) - 1;
	}

	template<class T>
	static int Add(std::vector<T>& table, T value)
	{
		table.push_back(std::move(value));
		return int(table.size()) - 1;
	}

	std::vector<uint32_t> code;
	std::vector<std::pair<int, int>> lines;
	std::vector<int32_t> konstd;
	std::vector<double> konstf;
	std::vector<std::string> konsts;
	std::vector<void*> konsta;
};

// The two interpreters, for tables of cases that run on both.
struct Engine
{
	const char* Name;
	VMCallEntry Exec;
};

inline const Engine Engines[] = {
	{"Unchecked", &VMExec_Unchecked::Exec},
	{"Checked", &VMExec_Checked::Exec},
};

}
