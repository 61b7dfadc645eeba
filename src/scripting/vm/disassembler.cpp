#include "scripting/vm/disassembler.h"

#include <cstdarg>
#include <cstring>

#include "console/printf.h"

namespace
{

// Mode words of the operands that the cast kind selects: A and B by the
// kind's source and destination, C printed as nothing.
constexpr int CastMode(int a, int b) { return VMOpMode(a, b, MODE_UNUSED); }
constexpr int GenericCastMode = VMOpMode(MODE_X, MODE_X, MODE_IMMZ);

int CastKindMode(int kind)
{
	switch (kind)
	{
	case CAST_I2F:
	case CAST_U2F:
		return CastMode(MODE_F, MODE_I);
	case CAST_I2S:
	case CAST_U2S:
	case CAST_N2S:
	case CAST_Co2S:
	case CAST_So2S:
		return CastMode(MODE_S, MODE_I);
	case CAST_F2I:
	case CAST_F2U:
		return CastMode(MODE_I, MODE_F);
	case CAST_F2S:
	case CAST_V22S:
	case CAST_V32S:
	case CAST_V42S:
		return CastMode(MODE_S, MODE_F);
	case CAST_P2S:
		return CastMode(MODE_S, MODE_P);
	case CAST_S2I:
	case CAST_S2N:
	case CAST_S2Co:
	case CAST_S2So:
		return CastMode(MODE_I, MODE_S);
	case CAST_S2F:
		return CastMode(MODE_F, MODE_S);
	case CASTB_I:
		return CastMode(MODE_I, MODE_I);
	case CASTB_F:
		return CastMode(MODE_I, MODE_F);
	case CASTB_A:
		return CastMode(MODE_I, MODE_P);
	case CASTB_S:
		return CastMode(MODE_I, MODE_S);
	default:
		return GenericCastMode;
	}
}

// The throw operand's A selects how B and C read.
int ThrowMode(int a)
{
	if (a == 0)
	{
		return 0xB30;
	}
	if (a == 1)
	{
		return 0xB90;
	}
	return 0xCEE0;
}

// Writes to the file, or to the console without one; answers the number of
// characters written, which the column padding needs.
int __attribute__((format(printf, 2, 3))) PrintOut(FILE* out, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	int count;
	if (out != nullptr)
	{
		count = vfprintf(out, format, arguments);
	}
	else
	{
		FString text;
		text.VAppendFormat(format, arguments);
		Printf(PRINT_HIGH, "%s", text.GetChars());
		count = int(text.Len());
	}
	va_end(arguments);
	return count < 0 ? 0 : count;
}

int SignExtend(int value, int bits)
{
	const int shift = 32 - bits;
	return int(uint32_t(value) << shift) >> shift;
}

int PrintIntConstant(FILE* out, int index, const VMScriptFunction* func)
{
	if (func == nullptr || func->IntConstants == nullptr)
	{
		return PrintOut(out, "kd%d", index);
	}
	return PrintOut(out, "%d", func->IntConstants[index]);
}

int PrintFloatConstant(FILE* out, int index, const VMScriptFunction* func)
{
	if (func == nullptr || func->FloatConstants == nullptr)
	{
		return PrintOut(out, "kf%d", index);
	}
	return PrintOut(out, "%#g", func->FloatConstants[index]);
}

int PrintStringConstant(FILE* out, int index, const VMScriptFunction* func)
{
	if (func == nullptr || func->StringConstants == nullptr)
	{
		return PrintOut(out, "ks%d", index);
	}
	return PrintOut(out, "\"%.27s\"", func->StringConstants[index].GetChars());
}

int PrintAddressConstant(FILE* out, int index, const VMScriptFunction* func)
{
	if (func == nullptr || func->AddressConstants == nullptr)
	{
		return PrintOut(out, "ka%d", index);
	}
	return PrintOut(out, "%p", func->AddressConstants[index]);
}

int PrintVectorConstant(FILE* out, int index, const VMScriptFunction* func)
{
	if (func == nullptr || func->FloatConstants == nullptr)
	{
		return PrintOut(out, "kv%d", index);
	}
	const double* v = &func->FloatConstants[index];
	return PrintOut(out, "(%f,%f,%f)", v[0], v[1], v[2]);
}

// An argument or result descriptor: the register-type code in the low byte,
// the register or constant index above it.
int PrintArgument(FILE* out, int value, int registerBits, const VMScriptFunction* func)
{
	const int type = value & 0xFF;
	const int reg = (value >> 8) & ((1 << registerBits) - 1);
	if (type == 128)
	{
		return PrintOut(out, "nil");
	}
	switch (type & (REGT_TYPE | REGT_KONST | REGT_MULTIREG))
	{
	case 0:
		return PrintOut(out, "d%d", reg);
	case 1:
		return PrintOut(out, "f%d", reg);
	case 2:
		return PrintOut(out, "s%d", reg);
	case 3:
		return PrintOut(out, "a%d", reg);
	case 4:
		return PrintIntConstant(out, reg, func);
	case 5:
		return PrintFloatConstant(out, reg, func);
	case 6:
		return PrintStringConstant(out, reg, func);
	case 7:
		return PrintAddressConstant(out, reg, func);
	case 1 | REGT_MULTIREG2:
		return PrintOut(out, "v%d.2", reg);
	case 1 | REGT_MULTIREG3:
		return PrintOut(out, "v%d.3", reg);
	case 1 | REGT_MULTIREG4:
		return PrintOut(out, "v%d.4", reg);
	case 5 | REGT_MULTIREG:
		return PrintVectorConstant(out, reg, func);
	default:
		return PrintOut(out, "param[t=%d,%c,%c,n=%d]", type & REGT_TYPE, (type & REGT_KONST) ? 'k' : 'r',
			(type & REGT_MULTIREG) ? 'm' : 's', reg);
	}
}

// One operand by its mode code; bits is the operand's width for signed
// immediates. Unused operands print nothing, not even the separator.
int PrintOperand(FILE* out, int column, int value, int mode, int bits, const VMScriptFunction* func)
{
	if (mode == MODE_UNUSED || mode == MODE_CMP)
	{
		return 0;
	}
	int count = column > 0 ? PrintOut(out, ",") : 0;
	switch (mode)
	{
	case MODE_I:
		return count + PrintOut(out, "d%d", value);
	case MODE_F:
		return count + PrintOut(out, "f%d", value);
	case MODE_S:
		return count + PrintOut(out, "s%d", value);
	case MODE_P:
		return count + PrintOut(out, "a%d", value);
	case MODE_V:
		return count + PrintOut(out, "v%d", value);
	case MODE_KI:
		return count + PrintIntConstant(out, value, func);
	case MODE_KF:
		return count + PrintFloatConstant(out, value, func);
	case MODE_KS:
		return count + PrintStringConstant(out, value, func);
	case MODE_KP:
		return count + PrintAddressConstant(out, value, func);
	case MODE_KV:
		return count + PrintVectorConstant(out, value, func);
	case MODE_IMMS:
		return count + PrintOut(out, "%d", SignExtend(value, bits));
	case MODE_IMMZ:
		return count + PrintOut(out, "%d", value);
	case MODE_PARAM:
		return count + PrintArgument(out, value, 8, func);
	case MODE_PARAM24:
		return count + PrintArgument(out, value, 16, func);
	default:
		return count + PrintOut(out, "$%d", value);
	}
}

// The mnemonic of a compare whose check bit asks for the test to fail: beq
// becomes bne, blt bge, ble bgt.
void NegateMnemonic(char* name)
{
	if (name[0] == '\0' || name[1] == '\0')
	{
		return;
	}
	if (name[1] == 'e')
	{
		name[1] = 'n';
		if (name[2] != '\0')
		{
			name[2] = 'e';
		}
	}
	else
	{
		const bool wasT = name[2] == 't';
		name[1] = 'g';
		if (name[2] != '\0')
		{
			name[2] = wasT ? 'e' : 't';
		}
	}
}

int JumpTarget(int index, uint32_t jumpWord)
{
	return (index + VM_ABC(jumpWord)) * 4 + 4;
}

// Entries are cut to 29 characters, the width of the column buffer.
template<class T, class Formatter>
void DumpColumns(FILE* out, const char* heading, const T* table, int count, const char* entryFormat,
	Formatter&& format)
{
	if (table == nullptr || count <= 0)
	{
		return;
	}
	PrintOut(out, "%s", heading);
	const int rows = (count + 3) / 4;
	for (int row = 0; row < rows; row++)
	{
		for (int column = 0; column < 4; column++)
		{
			const int index = row + column * rows;
			if (index < count)
			{
				PrintOut(out, entryFormat, format(index, table[index]).GetChars());
			}
		}
		PrintOut(out, "\n");
	}
}

FString Entry(const char* format, ...) __attribute__((format(printf, 1, 2)));
FString Entry(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	FString text;
	text.VAppendFormat(format, arguments);
	va_end(arguments);
	return text;
}

}

void DumpFunction(FILE* dump, VMScriptFunction* func, const char* label, int labellen)
{
	static const char marks[] = "=======================================================";
	const int width = labellen / 2 < 35 ? 38 - labellen / 2 : 3;
	fprintf(dump, "\n%.*s %s %.*s", width, marks, label, width, marks);
	fprintf(dump, "\nInteger regs: %-3d  Float regs: %-3d  Address regs: %-3d  String regs: %-3d\nStack size: %d\n",
		func->NumRegD, func->NumRegF, func->NumRegA, func->NumRegS, func->MaxParam);
	VMDumpConstants(dump, func);
	fprintf(dump, "\nDisassembly @ %p:\n", static_cast<void*>(func->Instructions));
	VMDisasm(dump, func->Instructions, func->InstructionCount, func);
}

void VMDumpConstants(FILE* out, const VMScriptFunction* func)
{
	DumpColumns(out, "\nConstant integers:\n", func->IntConstants, func->NumKonstD, "%-20.29s",
		[](int index, int value) { return Entry("%3d. %d", index, value); });
	DumpColumns(out, "\nConstant floats:\n", func->FloatConstants, func->NumKonstF, "%-20.29s",
		[](int index, double value) { return Entry("%3d. %.16f", index, value); });
	DumpColumns(out, "\nConstant addresses:\n", func->AddressConstants, func->NumKonstA, "%-22.29s",
		[](int index, void* value) { return Entry("%3d. %p", index, value); });
	if (func->StringConstants != nullptr && func->NumKonstS > 0)
	{
		PrintOut(out, "\nConstant strings:\n");
		for (int i = 0; i < func->NumKonstS; i++)
		{
			PrintOut(out, "%3d. %s\n", i, func->StringConstants[i].GetChars());
		}
	}
}

void VMDisasm(FILE* out, const uint32_t* code, int codesize, const VMScriptFunction* func)
{
	for (int i = 0; i < codesize; i++)
	{
		const uint32_t word = code[i];
		const int op = VM_OP(word);
		int a = VM_A(word);
		const int b = VM_B(word);
		const int c = VM_C(word);
		if (op >= NUM_OPS)
		{
			PrintOut(out, "%08x: %02x%02x%02x%02x %-8s%*c%d,%d,%d\n", i * 4, op, a, b, c, "???", 30, ';', a, b, c);
			continue;
		}

		char name[16];
		snprintf(name, sizeof(name), "%s", OpInfo[op].Name);
		int mode = OpInfo[op].Mode;
		if (op == OP_CMPS)
		{
			static const char* const methods[] = { "beq", "blt", "ble", "cmps" };
			snprintf(name, sizeof(name), "%s", methods[(a & CMP_METHOD_MASK) >> 1]);
			mode = VMOpMode(MODE_IMMZ, (a & CMP_BK) ? MODE_KS : MODE_S, (a & CMP_CK) ? MODE_KS : MODE_S);
			a &= CMP_CHECK | CMP_APPROX;
		}
		const bool isCompare = (mode & 0xF) == MODE_CMP || op == OP_CMPS;
		if (op == OP_PARAM && (a & REGT_ADDROF))
		{
			snprintf(name, sizeof(name), "parama");
		}
		if (isCompare && !(a & CMP_CHECK))
		{
			NegateMnemonic(name);
		}

		PrintOut(out, "%08x: %02x%02x%02x%02x %-8s", i * 4, op, VM_A(word), b, c, name);

		int column = 0;
		switch (op)
		{
		case OP_JMP:
			column = PrintOut(out, "%08x", JumpTarget(i, word));
			break;
		case OP_PARAM:
			column = PrintArgument(out, a | (VM_BC(word) << 8), 16, func);
			break;
		case OP_PARAMI:
			column = PrintOut(out, "%d", VM_ABC(word));
			break;
		case OP_CALL_K:
			if (func != nullptr && func->AddressConstants != nullptr)
			{
				column = PrintOut(out, "[%p],%d", func->AddressConstants[a], b);
			}
			else
			{
				column = PrintOut(out, "[ka%d],%d", a, b);
			}
			column += PrintOut(out, ",%d", c);
			break;
		case OP_RET:
			if (b == 128)
			{
				break;
			}
			if (a == 0x80)
			{
				column = PrintArgument(out, VM_BC(word), 8, func);
				break;
			}
			column = PrintOut(out, "%u", unsigned(a & 0x7F));
			column += PrintOut(out, ",");
			column += PrintArgument(out, VM_BC(word), 8, func);
			if (a & 0x80)
			{
				column += PrintOut(out, " [final]");
			}
			break;
		case OP_RETI:
			if (a == 0x80)
			{
				column = PrintOut(out, "%d", VM_SBC(word));
				break;
			}
			column = PrintOut(out, "%u,%d", unsigned(a & 0x7F), VM_SBC(word));
			if (a & 0x80)
			{
				column += PrintOut(out, " [final]");
			}
			break;
		case OP_RESULT:
			column = PrintArgument(out, VM_BC(word), 8, func);
			break;
		case OP_FLOP:
			column = PrintOut(out, "f%d,f%d,%d", a, b, c);
			if (c < FLOP_COUNT)
			{
				column += PrintOut(out, " [%s]", FlopNames[c]);
			}
			break;
		default:
			if ((mode >> 12) == MODE_CAST)
			{
				mode = CastKindMode(c);
			}
			column = PrintOperand(out, column, a, mode & 0xF, 8, func);
			if ((mode >> 12) == MODE_THROW)
			{
				mode = ThrowMode(a);
			}
			if (((mode >> 4) & 0xF) == MODE_JOINT && ((mode >> 8) & 0xF) == MODE_JOINT)
			{
				column += PrintOperand(out, column, VM_BC(word), (mode >> 12) & 0x1F, 16, func);
			}
			else
			{
				column += PrintOperand(out, column, b, (mode >> 4) & 0xF, 8, func);
				column += PrintOperand(out, column, c, (mode >> 8) & 0xF, 8, func);
			}
			break;
		}

		const bool followedByJump = i + 1 < codesize && VM_OP(code[i + 1]) == OP_JMP;
		if (isCompare)
		{
			if (followedByJump)
			{
				column += PrintOut(out, " => %08x", JumpTarget(i + 1, code[i + 1]));
			}
			else
			{
				column += PrintOut(out, " => *!*!*!*\n");
			}
		}
		PrintOut(out, "%*c", column < 30 ? 30 - column : 0, ';');
		if (!isCompare && (op == OP_JMP || op == OP_PARAMI))
		{
			PrintOut(out, "%d\n", VM_ABC(word));
			continue;
		}
		PrintOut(out, "%d,%d,%d", a, b, c);
		if (isCompare)
		{
			if (followedByJump)
			{
				PrintOut(out, ",%d\n", VM_ABC(code[i + 1]));
				i++;
			}
		}
		else if (op == OP_CALL_K && func != nullptr && func->AddressConstants != nullptr)
		{
			const auto* callee = static_cast<const VMFunction*>(func->AddressConstants[a]);
			PrintOut(out, "  [%s]\n", callee != nullptr ? callee->DisplayName : "(null)");
		}
		else
		{
			PrintOut(out, "\n");
		}
	}
}
