#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "utility/stats.h"
#include "symbols_support.h"
#include "scripting/vm/vm.h"
#include "vmcall_support.h"
#include "scripting/vm/disassembler.h"

using calltest::NewScriptFunction;
using calltest::Word;
using calltest::WordABC;
using calltest::WordBC;
using symtest::ScriptWorld;

namespace
{

// Runs the writer on a temporary file and answers what it wrote.
template<class Writer>
std::string Capture(Writer&& write)
{
	FILE* file = tmpfile();
	EXPECT_NE(file, nullptr);
	if (file == nullptr)
	{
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

class Disassembler : public ScriptWorld
{
protected:
	VMScriptFunction* Function(std::initializer_list<uint32_t> code, int konstd = 0, int konstf = 0, int konsts = 0)
	{
		VMScriptFunction* function = NewScriptFunction("Test.Listing");
		function->Alloc(int(code.size()), konstd, konstf, konsts, 0, 0);
		int i = 0;
		for (uint32_t word : code)
		{
			function->Instructions[i++] = word;
		}
		return function;
	}

	static std::string Disasm(const VMScriptFunction* function, bool withFunction = true)
	{
		return Capture([&](FILE* file) {
			VMDisasm(file, function->Instructions, function->InstructionCount, withFunction ? function : nullptr);
		});
	}
};

TEST_F(Disassembler, IntegerConstantsFillColumnsTopToBottom)
{
	VMScriptFunction* function = Function({ Word(OP_NOP, 0, 0, 0) }, 9);
	for (int i = 0; i < 9; i++)
	{
		function->IntConstants[i] = 100 + i;
	}
	const std::string text = Capture([&](FILE* file) { VMDumpConstants(file, function); });
	auto entry = [](int index) {
		char buffer[32];
		snprintf(buffer, sizeof(buffer), "%-20s", (std::string(index < 10 ? "  " : " ") + std::to_string(index) + ". " +
			std::to_string(100 + index)).c_str());
		return std::string(buffer);
	};
	const std::string expected = "\nConstant integers:\n" + entry(0) + entry(3) + entry(6) + "\n" + entry(1) + entry(4) +
		entry(7) + "\n" + entry(2) + entry(5) + entry(8) + "\n";
	EXPECT_EQ(text, expected);
}

TEST_F(Disassembler, OnlyPresentTablesGetHeadings)
{
	VMScriptFunction* bare = Function({ Word(OP_NOP, 0, 0, 0) });
	EXPECT_EQ(Capture([&](FILE* file) { VMDumpConstants(file, bare); }), "");

	VMScriptFunction* mixed = Function({ Word(OP_NOP, 0, 0, 0) }, 0, 1, 2);
	mixed->FloatConstants[0] = 0.5;
	mixed->StringConstants[0] = "first";
	mixed->StringConstants[1] = "second";
	EXPECT_EQ(Capture([&](FILE* file) { VMDumpConstants(file, mixed); }),
		"\nConstant floats:\n  0. 0.5000000000000000\n\nConstant strings:\n  0. first\n  1. second\n");
}

TEST_F(Disassembler, BannerWidthFollowsTheLabel)
{
	VMScriptFunction* function = Function({ Word(OP_NOP, 0, 0, 0) });
	const std::string longLabel(80, 'L');
	const std::string text = Capture([&](FILE* file) { DumpFunction(file, function, longLabel.c_str(), 80); });
	EXPECT_EQ(text.rfind("\n=== " + longLabel + " ===\n", 0), 0u) << text;

	const std::string shortText = Capture([&](FILE* file) { DumpFunction(file, function, "F", 1); });
	EXPECT_EQ(shortText.rfind("\n" + std::string(38, '=') + " F " + std::string(38, '=') + "\nInteger regs: ", 0), 0u)
		<< shortText;
	EXPECT_NE(shortText.find("\nDisassembly @ "), std::string::npos);
	EXPECT_NE(shortText.find("00000000: 00000000 nop"), std::string::npos);
}

struct LineCase
{
	uint32_t word;
	const char* line;
};

TEST_F(Disassembler, SingleInstructionLines)
{
	const LineCase cases[] = {
		{ WordBC(OP_LI, 1, 0xFFFF), "00000000: 0101ffff li      d1,-1                        ;1,255,255\n" },
		{ Word(OP_RET, 0x80, 128, 0), "00000000: 65808000 ret                                  ;128,128,0\n" },
		{ Word(OP_RET, 0x81, 0, 3), "00000000: 65810003 ret     1,d3 [final]                 ;129,0,3\n" },
		{ WordBC(OP_RETI, 0x80, 0xFFFE), "00000000: 6680feff reti    -2                           ;128,254,255\n" },
		{ Word(OP_ADD_RR, 2, 3, 4), "00000000: 77020304 add     d2,d3,d4                     ;2,3,4\n" },
		{ Word(OP_FLOP, 1, 2, 23), "00000000: bf010217 flop    f1,f2,23 [round]             ;1,2,23\n" },
		{ Word(OP_CAST, 1, 2, CAST_V42S), "00000000: 54010212 cast    s1,f2                        ;1,2,18\n" },
		{ Word(OP_CAST, 1, 2, CAST_I2F), "00000000: 54010200 cast    f1,d2                        ;1,2,0\n" },
		{ Word(OP_CASTB, 1, 2, CASTB_S), "00000000: 55010218 castb   d1,s2                        ;1,2,24\n" },
		{ WordABC(OP_PARAMI, -3), "00000000: 5ffdffff parami  -3                           ;-3\n" },
		{ Word(OP_PARAM, REGT_ADDROF | 1, 5, 0), "00000000: 5e210500 parama  f5                           ;33,5,0\n" },
		{ Word(OP_PARAM, 2 | REGT_MULTIREG2, 5, 0), "00000000: 5e0a0500 param   param[t=2,r,m,n=5]           ;10,5,0\n" },
		{ Word(OP_PARAM, 128, 0, 0), "00000000: 5e800000 param   nil                          ;128,0,0\n" },
		{ Word(OP_THROW, 0, 4, 0), "00000000: 67000400 throw   0,a4                         ;0,4,0\n" },
		{ Word(0xF5, 1, 2, 3), "00000000: f5010203 ???                                  ;1,2,3\n" },
	};
	for (const LineCase& test : cases)
	{
		VMScriptFunction* function = Function({ test.word });
		EXPECT_EQ(Disasm(function), test.line);
	}
}

TEST_F(Disassembler, CompareWithCheckZeroPrintsNegatedWithTheJumpTarget)
{
	VMScriptFunction* function = Function({ Word(OP_LT_RR, 0, 1, 2), WordABC(OP_JMP, 5), Word(OP_NOP, 0, 0, 0) });
	const std::string text = Disasm(function);
	EXPECT_EQ(text,
		"00000000: 9e000102 bge     d1,d2 => 0000001c            ;0,1,2,5\n"
		"00000008: 00000000 nop                                  ;0,0,0\n");

	VMScriptFunction* equal = Function({ Word(OP_EQV3_R, CMP_CHECK, 1, 4), WordABC(OP_JMP, -2) });
	EXPECT_EQ(Disasm(equal), "00000000: dd010104 beqv3   v1,v4 => 00000000            ;1,1,4,-2\n");
	VMScriptFunction* notEqual = Function({ Word(OP_EQV3_R, 0, 1, 4), WordABC(OP_JMP, 0) });
	EXPECT_EQ(Disasm(notEqual).substr(0, 28), "00000000: dd000104 bnev3   v");
}

TEST_F(Disassembler, ConstantsPrintAsValuesOrTableReferences)
{
	VMScriptFunction* function = Function({ WordBC(OP_LK, 1, 0), WordBC(OP_LKS, 2, 0) }, 1, 0, 1);
	function->IntConstants[0] = 77;
	function->StringConstants[0] = "a string constant that is longer than the cut";
	const std::string withValues = Disasm(function);
	EXPECT_NE(withValues.find("lk      d1,77 "), std::string::npos) << withValues;
	EXPECT_NE(withValues.find("lk      s2,\"a string constant that is l\""), std::string::npos) << withValues;
	const std::string withReferences = Disasm(function, false);
	EXPECT_NE(withReferences.find("lk      d1,kd0 "), std::string::npos) << withReferences;
	EXPECT_NE(withReferences.find("lk      s2,ks0 "), std::string::npos) << withReferences;
}

TEST(VMStatistics, PageReportsTheLastTenIntervals)
{
	FStat* page = FStat::FindStat("VM");
	ASSERT_NE(page, nullptr);
	for (int i = 0; i < 10; i++)
	{
		page->GetStats();
	}
	EXPECT_EQ(page->GetStats(), FString("VM time in last 10 tics: 0.000000 ms, 0 calls, peak = 0.000000 ms"));

	VMCalls[0] = 3;
	for (int report = 0; report < 10; report++)
	{
		EXPECT_NE(std::string(page->GetStats().GetChars()).find(", 3 calls,"), std::string::npos) << report;
	}
	EXPECT_NE(std::string(page->GetStats().GetChars()).find(", 0 calls,"), std::string::npos)
		<< "a busy interval leaves the history after ten reports";
}

}
