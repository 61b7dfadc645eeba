#include "scripting/compiler/function_builder.h"

#include <cstring>

#include "utility/checks.h"
#include "utility/engine_errors.h"

hash_t FConstantFloatHash::Hash(double key)
{
	// -0.0 equals 0.0, so both must land in the same chain.
	if (key == 0)
	{
		return 0;
	}
	uint64_t bits;
	memcpy(&bits, &key, sizeof(bits));
	return hash_t(bits) ^ hash_t(bits >> 32);
}

//==========================================================================
// Registers
//==========================================================================

int VMFunctionBuilder::RegAvailability::Get(int count)
{
	if (count < 1 || count > 32)
	{
		return -1;
	}
	for (int word = 0; word < 8; word++)
	{
		if (Used[word] == 0xFFFFFFFFu)
		{
			continue;
		}
		for (int bit = 0; bit < 32; bit++)
		{
			const int start = word * 32 + bit;
			if (start + count > MaxRegisters)
			{
				return -1;
			}
			if (bit + count <= 32)
			{
				const uint32_t mask = (count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1)) << bit;
				if ((Used[word] & mask) == 0)
				{
					Used[word] |= mask;
					MostUsed = start + count > MostUsed ? start + count : MostUsed;
					return start;
				}
				continue;
			}
			// The run crosses into the next word.
			const uint32_t lowMask = 0xFFFFFFFFu << bit;
			if ((Used[word] & lowMask) != 0)
			{
				continue;
			}
			const int highCount = bit + count - 32;
			const uint32_t highMask = (1u << highCount) - 1;
			if (word == 7 || (Used[word + 1] & highMask) != 0)
			{
				break;
			}
			Used[word] |= lowMask;
			Used[word + 1] |= highMask;
			MostUsed = start + count > MostUsed ? start + count : MostUsed;
			return start;
		}
	}
	return -1;
}

void VMFunctionBuilder::RegAvailability::Return(int reg, int count)
{
	// A failed allocation (register 65535) owns nothing.
	if (reg < 0 || count <= 0 || reg + count > 256)
	{
		return;
	}
	for (int r = reg; r < reg + count; r++)
	{
		Used[r >> 5] &= ~(1u << (r & 31));
	}
}

bool VMFunctionBuilder::RegAvailability::Reuse(int reg)
{
	if (reg < 0 || reg >= MaxRegisters)
	{
		return false;
	}
	const uint32_t mask = 1u << (reg & 31);
	if (Used[reg >> 5] & mask)
	{
		return false;
	}
	Used[reg >> 5] |= mask;
	return true;
}

//==========================================================================
// Construction and finishing
//==========================================================================

VMFunctionBuilder::VMFunctionBuilder(int numImplicits) : NumImplicits(numImplicits)
{
}

void VMFunctionBuilder::MakeFunction(VMScriptFunction* func)
{
	func->Alloc(int(Code.Size()), int(IntConstantList.Size()), int(FloatConstantList.Size()),
		int(StringConstantList.Size()), int(AddressConstantList.Size()), int(LineNumbers.Size()));

	if (Code.Size() > 0)
	{
		memcpy(func->Instructions, &Code[0], Code.Size() * sizeof(uint32_t));
	}
	if (LineNumbers.Size() > 0)
	{
		memcpy(func->LineTable, &LineNumbers[0], LineNumbers.Size() * sizeof(LineNumbers[0]));
	}
	FillIntConstants(func->IntConstants);
	FillFloatConstants(func->FloatConstants);
	FillAddressConstants(func->AddressConstants);
	FillStringConstants(func->StringConstants);

	func->NumRegD = uint8_t(Registers[REGT_INT].GetMostUsed());
	func->NumRegF = uint8_t(Registers[REGT_FLOAT].GetMostUsed());
	func->NumRegS = uint8_t(Registers[REGT_STRING].GetMostUsed());
	func->NumRegA = uint8_t(Registers[REGT_POINTER].GetMostUsed());
	func->MaxParam = uint16_t(MaxParam);

	const int registers = func->NumRegD * 4 + (func->NumRegA + func->NumRegF + func->NumRegS + func->MaxParam) * 8;
	// The frame header takes 32 bytes; the extra area starts 16-byte aligned
	// behind the registers.
	if (func->ExtraSpace == 0)
	{
		func->FrameSize = registers + 32;
	}
	else
	{
		func->FrameSize = ((registers + 47) & ~15) + func->ExtraSpace;
	}
}

void VMFunctionBuilder::FillIntConstants(int* konst) const
{
	for (unsigned i = 0; i < IntConstantList.Size(); i++)
	{
		konst[i] = IntConstantList[i];
	}
}

void VMFunctionBuilder::FillFloatConstants(double* konst) const
{
	for (unsigned i = 0; i < FloatConstantList.Size(); i++)
	{
		konst[i] = FloatConstantList[i];
	}
}

void VMFunctionBuilder::FillAddressConstants(void** konst) const
{
	for (unsigned i = 0; i < AddressConstantList.Size(); i++)
	{
		konst[i] = AddressConstantList[i];
	}
}

void VMFunctionBuilder::FillStringConstants(FString* strings) const
{
	for (unsigned i = 0; i < StringConstantList.Size(); i++)
	{
		strings[i] = StringConstantList[i];
	}
}

//==========================================================================
// Constant pools
//==========================================================================

namespace
{

template<class Value, class Map>
unsigned PoolIndex(TArray<Value>& list, Map& map, const Value& value)
{
	if (int* found = map.CheckKey(value))
	{
		return unsigned(*found);
	}
	const unsigned index = list.Push(value);
	map.Insert(value, int(index));
	return index;
}

template<class Value, class Map>
unsigned PoolRun(TArray<Value>& list, Map& map, unsigned count, const Value* values)
{
	const unsigned first = list.Size();
	for (unsigned i = 0; i < count; i++)
	{
		list.Push(values[i]);
		map.Insert(values[i], int(first + i));
	}
	return first;
}

}

unsigned VMFunctionBuilder::GetConstantInt(int value)
{
	return PoolIndex(IntConstantList, IntConstantMap, value);
}

unsigned VMFunctionBuilder::GetConstantFloat(double value)
{
	return PoolIndex(FloatConstantList, FloatConstantMap, value);
}

unsigned VMFunctionBuilder::GetConstantAddress(void* ptr)
{
	return PoolIndex(AddressConstantList, AddressConstantMap, ptr);
}

unsigned VMFunctionBuilder::GetConstantString(FString str)
{
	return PoolIndex(StringConstantList, StringConstantMap, str);
}

unsigned VMFunctionBuilder::AllocConstantsInt(unsigned count, int* values)
{
	return PoolRun(IntConstantList, IntConstantMap, count, values);
}

unsigned VMFunctionBuilder::AllocConstantsFloat(unsigned count, double* values)
{
	return PoolRun(FloatConstantList, FloatConstantMap, count, values);
}

unsigned VMFunctionBuilder::AllocConstantsAddress(unsigned count, void** ptrs)
{
	return PoolRun(AddressConstantList, AddressConstantMap, count, ptrs);
}

unsigned VMFunctionBuilder::AllocConstantsString(unsigned count, FString* ptrs)
{
	return PoolRun(StringConstantList, StringConstantMap, count, ptrs);
}

int VMFunctionBuilder::FindConstantInt(unsigned index) const
{
	return index < IntConstantList.Size() ? IntConstantList[index] : 0;
}

//==========================================================================
// Instructions
//==========================================================================

void VMFunctionBuilder::AddParamSlots(int count)
{
	ActiveParam += count;
	if (ActiveParam > MaxParam)
	{
		MaxParam = ActiveParam;
	}
}

void VMFunctionBuilder::ParamChange(int delta)
{
	AddParamSlots(delta);
}

size_t VMFunctionBuilder::Emit(int opcode, int opa, int opb, int opc)
{
	int* operands[3] = {&opa, &opb, &opc};
	for (int place = 0; place < 3; place++)
	{
		int& operand = *operands[place];
		if (operand < 256)
		{
			continue;
		}
		// A constant-table index too large for 8 bits goes through a
		// register; anything else (a register number of a failed
		// allocation, a constant where the opcode takes none) cannot be
		// encoded at all.
		const VMOpConstantOperand& form = OpConstantOperand(opcode);
		if (operand >= 32768 || form.Position != (1 << place))
		{
			I_Error("Register limit exceeded");
		}
		const int reg = Registers[form.KonstType].Get(1);
		if (reg < 0)
		{
			I_Error("Register limit exceeded");
		}
		Emit(OP_LK + form.KonstType, reg, operand);
		opcode = form.RegisterForm;
		operand = reg;
		Registers[form.KonstType].Return(reg, 1);
	}
	if (opcode == OP_CALL || opcode == OP_CALL_K)
	{
		ParamChange(-opb);
	}
	return Code.Push(uint32_t(opcode) | uint32_t(opa & 0xFF) << 8 | uint32_t(opb & 0xFF) << 16 |
		uint32_t(opc & 0xFF) << 24);
}

size_t VMFunctionBuilder::Emit(int opcode, int opa, int opbc)
{
	// A is a register or an operand-type code here; a register of a failed
	// allocation would otherwise be cut to 8 bits and name a live register.
	if (opa >= 256)
	{
		I_Error("Register limit exceeded");
	}
	if (opcode == OP_PARAM)
	{
		const int slots = (opa & REGT_MULTIREG2) ? 2 : (opa & REGT_MULTIREG3) ? 3 : (opa & REGT_MULTIREG4) ? 4 : 1;
		AddParamSlots(slots);
	}
	return Code.Push(uint32_t(opcode) | uint32_t(opa & 0xFF) << 8 | uint32_t(opbc & 0xFFFF) << 16);
}

size_t VMFunctionBuilder::Emit(int opcode, int opabc)
{
	if (opcode == OP_PARAMI)
	{
		AddParamSlots(1);
	}
	return Code.Push(uint32_t(opcode) | uint32_t(opabc) << 8);
}

size_t VMFunctionBuilder::EmitLoadInt(int regnum, int value)
{
	if (value >= -32768 && value <= 32767)
	{
		return Emit(OP_LI, regnum, value);
	}
	return Emit(OP_LK, regnum, int(GetConstantInt(value)));
}

size_t VMFunctionBuilder::EmitRetInt(int retnum, bool final, int value)
{
	const int a = retnum | (final ? 128 : 0);
	if (value >= -32768 && value <= 32767)
	{
		return Emit(OP_RETI, a, value);
	}
	return Emit(OP_RET, a, REGT_INT | REGT_KONST, int(GetConstantInt(value)));
}

//==========================================================================
// Jumps
//==========================================================================

void VMFunctionBuilder::Backpatch(size_t loc, size_t target)
{
	VELMOR_CHECK_INDEX(loc, Code.Size());
	const int offset = int(target) - int(loc) - 1;
	Code[loc] = uint32_t(OP_JMP) | uint32_t(offset) << 8;
}

void VMFunctionBuilder::BackpatchToHere(size_t loc)
{
	Backpatch(loc, Code.Size());
}

void VMFunctionBuilder::BackpatchList(TArray<size_t>& locs, size_t target)
{
	for (size_t loc : locs)
	{
		Backpatch(loc, target);
	}
}

void VMFunctionBuilder::BackpatchListToHere(TArray<size_t>& locs)
{
	BackpatchList(locs, Code.Size());
}

//==========================================================================
// Line records
//==========================================================================

void VMFunctionBuilder::DropEmptyLineRecords()
{
	while (LineNumbers.Size() > 0 && LineNumbers.Last().InstructionIndex == uint16_t(Code.Size()))
	{
		LineNumbers.Pop();
	}
}

void VMFunctionBuilder::BeginStatement(FxExpression* stmt)
{
	DropEmptyLineRecords();
	const uint16_t line = uint16_t(stmt->ScriptPosition.SourceLine);
	if (LineNumbers.Size() == 0 || LineNumbers.Last().LineNumber != line)
	{
		LineNumbers.Push({uint16_t(Code.Size()), line});
	}
	StatementStack.Push(stmt);
}

void VMFunctionBuilder::EndStatement()
{
	DropEmptyLineRecords();
	if (StatementStack.Size() > 0)
	{
		StatementStack.Pop();
	}
	if (StatementStack.Size() > 0)
	{
		LineNumbers.Push({uint16_t(Code.Size()), uint16_t(StatementStack.Last()->ScriptPosition.SourceLine)});
	}
}
