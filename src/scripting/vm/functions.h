#pragma once
// VMFunction: everything that scripts or the engine can call, native or
// compiled. This is the part of the record that types, symbols and the class
// registry rely on; the interpreter adds the calling machinery.

#include <cstdint>
#include <utility>

#include "utility/fstring.h"
#include "utility/memory_arena.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "scripting/vm/value.h"

class PPrototype;
class PType;
class VMFunction;

// How any caller invokes a function: arguments, their count, result slots,
// their count; answers the number of results written.
using VMCallEntry = int (*)(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret);

// Function code, constants, argument register codes and native function
// objects live here until the program ends.
extern FMemArena ClassDataAllocator;

class VMFunction
{
public:
	explicit VMFunction(FName name = NAME_None);
	virtual ~VMFunction() = default;
	VMFunction(const VMFunction&) = delete;
	VMFunction& operator=(const VMFunction&) = delete;

	// Written by the script compiler, never read by the VM.
	bool Unsafe = false;
	uint8_t ImplicitArgs = 0;
	int32_t VarFlags = 0;                // VARF_*; VARF_Native selects the native call path
	uint32_t VirtualSlot = 0xFFFFFFFFu;  // no slot
	FName FunctionName;
	uint8_t* ArgRegTypes = nullptr;      // one register-type code per argument register
	TArray<VMDefaultValue> DefaultValues;
	const char* FullName = "";           // "Class.Function"
	const char* DisplayName = "";        // used in messages and stack traces
	PPrototype* Prototype = nullptr;
	TArray<uint32_t> ArgumentFlags;      // per argument; VARF_Out marks a by-reference argument
	VMCallEntry CallEntry = nullptr;

	// Fills ArgRegTypes from the prototype; natives and functions without a
	// prototype are left alone.
	void CreateRegUse();

	// Every function ever constructed, in construction order. A function
	// stays listed after its destructor ran, so whoever destroys functions
	// empties the list.
	static TArray<VMFunction*> AllFunctions;
};

// Where a frame of a script function keeps its registers. Computed from the
// function's register counts when its first frame is made, so that each call
// only copies it instead of deriving offsets from the counts again.
struct VMFrameLayout
{
	uint32_t Size = 0;     // bytes carved per frame, a multiple of 16; 0 until computed
	uint32_t RegF = 0;     // offsets of the register banks from the frame start
	uint32_t RegS = 0;
	uint32_t RegA = 0;
	uint32_t RegD = 0;
	uint32_t Extra = 0;
	uint64_t Counts = 0;   // the frame header's counts, stored as one word
	// Bytes from the first register to the frame's end, which a new frame
	// clears, and the room a call carves and clears in one go: the frame, or
	// more where a fixed 64-byte clear of its registers runs past its end.
	uint32_t ClearBytes = 0;
	uint32_t CarveRoom = 0;
	// No strings and no extra values: nothing to construct when the frame is
	// made or to destroy when it is popped.
	bool Plain = false;
	// Every argument goes to an integer register, in order from the first:
	// a script call copies them without looking at their kinds. Taken from
	// the argument register codes with the rest of the layout.
	bool IntArguments = false;
	// Plain, integer arguments and at most 64 bytes of registers: the call op
	// carves the frame in line with one fixed-size clear.
	bool InlineCarve = false;
};

// A compiled function: code, line table, constants and the frame layout the
// function builder computed.
class VMScriptFunction : public VMFunction
{
public:
	explicit VMScriptFunction(FName name = NAME_None);
	~VMScriptFunction() override;

	// Carves code, line table and the four constant tables from one arena
	// allocation; a count of zero or less gives a null table.
	void Alloc(int numops, int numkonstd, int numkonstf, int numkonsts, int numkonsta, int numlinenumbers);
	// The source line of an instruction, -1 when the table has none for it.
	int PCToLine(const uint32_t* pc) const;
	// Reserves room for a value of type in the frame's extra area; answers
	// its offset.
	unsigned AllocExtraStack(PType* type);
	void InitExtra(void* extra) const;
	void DestroyExtra(void* extra) const;

	// The layout of this function's frames; the counts, FrameSize and the
	// argument register codes must not change once a frame was made, or
	// ComputeFrameLayout must run again.
	const VMFrameLayout& FrameLayout()
	{
		if (Layout.Size == 0)
		{
			ComputeFrameLayout();
		}
		return Layout;
	}
	void ComputeFrameLayout();

	// The first CallEntry of every script function: binds the interpreter
	// selected now and runs it.
	static int FirstScriptCall(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret);
	// Binds the selected interpreter without running anything.
	void JitCompile();

	struct LineInfo
	{
		uint16_t InstructionIndex;
		uint16_t LineNumber;
	};

	uint32_t* Instructions = nullptr;
	LineInfo* LineTable = nullptr;
	FString SourceFile;
	int32_t* IntConstants = nullptr;
	double* FloatConstants = nullptr;
	FString* StringConstants = nullptr;
	void** AddressConstants = nullptr;
	int32_t ExtraSpace = 0;
	int32_t InstructionCount = 0;
	int32_t LineCount = 0;
	int32_t FrameSize = 0;
	uint8_t NumRegD = 0;
	uint8_t NumRegF = 0;
	uint8_t NumRegS = 0;
	uint8_t NumRegA = 0;
	uint16_t NumKonstD = 0;
	uint16_t NumKonstF = 0;
	uint16_t NumKonstS = 0;
	uint16_t NumKonstA = 0;
	uint16_t MaxParam = 0;
	uint8_t ArgCount = 0;
	TArray<std::pair<const PType*, unsigned>> ExtraInits;
	VMFrameLayout Layout;
};
