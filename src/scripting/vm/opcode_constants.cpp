#include <cstring>

#include "scripting/vm/vm.h"

namespace
{

struct ConstantOperandTable
{
	VMOpConstantOperand Entries[NUM_OPS] = {};

	// The register form of an opcode is the opcode of the same mnemonic whose
	// operand modes differ only in that place, the constant mode replaced by
	// the register mode of its kind. Vector constants (KV) have no such form:
	// one lk cannot load them.
	ConstantOperandTable()
	{
		for (int op = 0; op < NUM_OPS; op++)
		{
			const int mode = OpInfo[op].Mode;
			for (int place = 0; place < 3; place++)
			{
				const int operandMode = (mode >> (place * 4)) & 15;
				if (operandMode < MODE_KI || operandMode > MODE_KP)
				{
					continue;
				}
				const int kind = operandMode - MODE_KI;
				const int wanted = (mode & ~(15 << (place * 4))) | (kind << (place * 4));
				for (int other = 0; other < NUM_OPS; other++)
				{
					if (other != op && OpInfo[other].Mode == wanted && strcmp(OpInfo[other].Name, OpInfo[op].Name) == 0)
					{
						Entries[op] = {uint8_t(other), uint8_t(1 << place), uint8_t(kind)};
						break;
					}
				}
			}
		}
	}
};

}

const VMOpConstantOperand& OpConstantOperand(int opcode)
{
	static const ConstantOperandTable table;
	static const VMOpConstantOperand none = {};
	return opcode >= 0 && opcode < NUM_OPS ? table.Entries[opcode] : none;
}
