#pragma once
// The script virtual machine: native functions, frames and the per-thread
// frame stack, the instruction set and the two interpreters, and calls into
// the machine.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "utility/cycle_timer.h"
#include "utility/engine_errors.h"
#include "utility/name.h"
#include "utility/stats.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/value.h"

class FString;

// ---------------------------------------------------------------------------
// Native functions.

class VMNativeFunction : public VMFunction
{
public:
	// Reads the arguments and writes the results (only as many as asked
	// for); returns the number of results written.
	using NativeCallType = int (*)(VMValue* params, int numparams, VMReturn* ret, int numret);

	VMNativeFunction(NativeCallType call, FName name);

	// The CallEntry of every native.
	static int NativeScriptCall(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret);

	NativeCallType NativeEntry;
	void* DirectEntry = nullptr; // typed entry from the registration record; the VM never calls it
};

// ---------------------------------------------------------------------------
// Frames.

// One activation record. The registers follow the header at the first 16-byte
// boundary: outgoing argument slots, floats, strings, addresses, integers;
// the extra area starts at the next 16-byte boundary after them.
struct VMFrame
{
	VMFrame* Caller;
	VMScriptFunction* Func;
	uint8_t NumRegD;
	uint8_t NumRegF;
	uint8_t NumRegS;
	uint8_t NumRegA;
	uint16_t MaxParam;
	uint16_t NumParam;

	static constexpr size_t HeaderSize = (sizeof(VMFrame*) * 2 + 8 + 15) & ~size_t(15);

	// Bytes a frame of these register counts and extra space needs.
	static constexpr size_t Size(int numregd, int numregf, int numregs, int numrega, int maxparam, int extra)
	{
		size_t size = HeaderSize + size_t(maxparam) * sizeof(VMValue) + size_t(numregf) * sizeof(double) +
			size_t(numregs) * sizeof(FString) + size_t(numrega) * sizeof(void*) + size_t(numregd) * sizeof(int32_t);
		return ((size + 15) & ~size_t(15)) + size_t(extra);
	}

	VMValue* GetParam() { return reinterpret_cast<VMValue*>(reinterpret_cast<uint8_t*>(this) + HeaderSize); }
	double* GetRegF() { return reinterpret_cast<double*>(GetParam() + MaxParam); }
	FString* GetRegS() { return reinterpret_cast<FString*>(GetRegF() + NumRegF); }
	void** GetRegA() { return reinterpret_cast<void**>(GetRegS() + NumRegS); }
	int32_t* GetRegD() { return reinterpret_cast<int32_t*>(GetRegA() + NumRegA); }
	void* GetExtra()
	{
		const uintptr_t end = reinterpret_cast<uintptr_t>(GetRegD() + NumRegD);
		const uintptr_t start = reinterpret_cast<uintptr_t>(this);
		return reinterpret_cast<uint8_t*>(this) + (((end - start) + 15) & ~uintptr_t(15));
	}

	void InitRegS();
};

// One per thread: frames are carved from blocks of at least 4096 bytes by
// bumping a pointer, so a call allocates nothing once the blocks exist.
class VMFrameStack
{
public:
	VMFrameStack() = default;
	~VMFrameStack();
	VMFrameStack(const VMFrameStack&) = delete;
	VMFrameStack& operator=(const VMFrameStack&) = delete;

	[[gnu::always_inline]] inline VMFrame* AllocFrame(VMScriptFunction* func);
	// Raw zeroed frame space, linked like a frame.
	void* Alloc(int size);
	// Answers the frame now on top, null when the stack became empty.
	[[gnu::always_inline]] inline VMFrame* PopFrame();
	VMFrame* TopFrame() const { return TopBlock == nullptr ? nullptr : TopBlock->LastFrame; }

	struct BlockHeader
	{
		BlockHeader* Next;
		VMFrame* LastFrame;
		uint8_t* Fill;
		int32_t Capacity;

		uint8_t* Start() { return reinterpret_cast<uint8_t*>(this) + 32; }
		uint8_t* End() { return reinterpret_cast<uint8_t*>(this) + Capacity; }
	};

	BlockHeader* TopBlock = nullptr;
	BlockHeader* SpareBlocks = nullptr;
	// Interpreter entries in progress on this thread: every call into the
	// interpreter from native code, and every script call the interpreter
	// makes through a C++ call (beyond its inline depth, or through a
	// native), nests one on the machine stack.
	int Entries = 0;
	// Backward jumps and script calls the outermost entry in progress may
	// still make; reset whenever native code outside any script calls in.
	int64_t WorkLeft = 0;

private:
	uint8_t* Carve(size_t size);
	// Space from a fresh block, not cleared; refuses a block that would take
	// the blocks holding frames past VMMaxFrameBytes, naming the function
	// (null: none).
	uint8_t* CarveBlock(size_t size, const VMScriptFunction* func);
	// Pops a frame that owns strings or extra values, or the last of a block.
	VMFrame* PopFrameSlow();
};

// Calls carve and pop a frame on every call, so the common cases are inline:
// the header and register offsets come from the function's precomputed
// layout, the outgoing argument slots are not cleared (param writes each
// before the call reads it), and a frame without strings or extra values is
// popped by moving the fill pointer back.
inline VMFrame* VMFrameStack::AllocFrame(VMScriptFunction* func)
{
	const VMFrameLayout& layout = func->FrameLayout();
	const size_t size = layout.Size;
	BlockHeader* block = TopBlock;
	VMFrame* caller;
	uint8_t* space;
	if (block != nullptr && block->Fill + size <= block->End())
	{
		caller = block->LastFrame;
		space = block->Fill;
		block->Fill = space + size;
	}
	else
	{
		caller = TopFrame();
		space = CarveBlock(size, func);
		block = TopBlock;
	}
	auto* frame = reinterpret_cast<VMFrame*>(space);
	block->LastFrame = frame;
	frame->Caller = caller;
	frame->Func = func;
	memcpy(&frame->NumRegD, &layout.Counts, sizeof(layout.Counts));
	// Most frames have fewer than 64 bytes of registers: with room in the
	// block, a fixed-size clear (a few stores, no library call) covers them,
	// running on into the block's unused space.
	uint8_t* const registers = space + layout.RegF;
	uint8_t* const end = space + size;
	if (registers < end)
	{
		if (block->End() - registers >= 64)
		{
			memset(registers, 0, 64);
			if (end - registers > 64)
			{
				memset(registers + 64, 0, size_t(end - registers - 64));
			}
		}
		else
		{
			memset(registers, 0, size_t(end - registers));
		}
	}
	if (!layout.Plain)
	{
		if (frame->NumRegS != 0)
		{
			frame->InitRegS();
		}
		if (func->ExtraInits.Size() != 0)
		{
			func->InitExtra(space + layout.Extra);
		}
	}
	return frame;
}

inline VMFrame* VMFrameStack::PopFrame()
{
	if (TopBlock == nullptr || TopBlock->LastFrame == nullptr)
	{
		return nullptr;
	}
	VMFrame* frame = TopBlock->LastFrame;
	VMFrame* caller = frame->Caller;
	const bool owns = frame->Func != nullptr && !frame->Func->Layout.Plain;
	auto* address = reinterpret_cast<uint8_t*>(caller);
	if (owns || address < TopBlock->Start() || address >= TopBlock->End())
	{
		return PopFrameSlow();
	}
	TopBlock->LastFrame = caller;
	TopBlock->Fill = reinterpret_cast<uint8_t*>(frame);
	return caller;
}

// The calling thread's frame stack, made on first use in the thread.
extern thread_local VMFrameStack GlobalVMStack;

// The limits on one thread's scripts, so that a script that calls itself
// without end, or never returns, ends in a script error instead of a crash
// or a hang. Interpreter entries nest on the machine stack, some 5 KB each
// with the interpreter's inline records (more in a sanitized build, and with
// the natives between them); scripts run on the main thread only, whose
// stack is 1 MB on the device. 64 entries still let plain script recursion
// go over two thousand calls deep, each entry holding 33 inline frames.
constexpr int VMMaxEntries = 64;
// The frames of one thread together, in the blocks that hold them: a frame
// may hold half a megabyte of locals, each cleared when the frame is made.
constexpr size_t VMMaxFrameBytes = size_t(64) << 20;
// Backward jumps and script calls one call from native code may make before
// it is ended as a runaway: a third of a second of the tightest loop, and
// more than twice the 10^8 iterations of the longest loop the benchmarks run
// in one call. Tests lower it.
extern int64_t VMRunawayLimit;

// The longest string and the most elements of one dynamic array (and
// entries of one map or dictionary) that scripts may make, so that a string
// doubled in a loop or an array or a map filled without end ends in a script
// error instead of taking gigabytes. A string
// may be as long as the longest text lump the engine reads (64 MiB), which
// is the most a script can take from a file at once; an array of 4 Mi
// elements is 16 MiB of integers, 32 MiB of pointers, some 200 MiB of
// distinct short strings. Tests lower them.
extern size_t VMMaxStringLength;
extern size_t VMMaxArraySize;

// Raise the script error of a call that would nest past VMMaxEntries or
// past VMMaxFrameBytes, and of a runaway script, which names the place it
// was stopped at (a script error at start-up shows the message alone).
[[noreturn, gnu::cold]] void VMStackOverflow(const VMScriptFunction* func);
[[noreturn, gnu::cold]] void VMRunaway(VMScriptFunction* func, const uint32_t* pc);

// Raise the script error of a string or an array that would grow past its
// limit; the message gets the place of the script that asked for it, as the
// runaway's does.
[[noreturn, gnu::cold]] void VMStringTooLong(size_t length);
[[noreturn, gnu::cold]] void VMArrayTooLarge(size_t count);
[[noreturn, gnu::cold]] void VMMapTooLarge(size_t count);

// The checks before a string of length characters or an array of count
// elements is made.
inline void VMCheckStringLength(size_t length)
{
	if (length > VMMaxStringLength) [[unlikely]]
	{
		VMStringTooLong(length);
	}
}

inline void VMCheckArraySize(size_t count)
{
	if (count > VMMaxArraySize) [[unlikely]]
	{
		VMArrayTooLarge(count);
	}
}

// Before a key goes into a map of the engine's kind: a key the map holds
// already adds nothing, so it is looked up only at the limit.
template<class Map, class Key>
inline void VMCheckMapRoom(const Map& map, const Key& key)
{
	if (map.CountUsed() >= VMMaxArraySize && map.CheckKey(key) == nullptr) [[unlikely]]
	{
		VMMapTooLarge(size_t(map.CountUsed()) + 1);
	}
}

// Gives an abort that awaits its script place the function and line of the
// instruction at pc; any other abort is left alone.
void VMAddScriptPlace(CVMAbortException& error, const VMScriptFunction* func, const uint32_t* pc);

// Pops every frame of the calling thread, after an error left some behind.
void ClearGlobalVMStack();

// ---------------------------------------------------------------------------
// The instruction set.

enum EVMOpMode
{
	MODE_I = 0,       // integer register
	MODE_F = 1,       // float register
	MODE_S = 2,       // string register
	MODE_P = 3,       // address register
	MODE_V = 4,       // float register group
	MODE_X = 5,       // string register or constant, chosen by flags in A
	MODE_KI = 6,
	MODE_KF = 7,
	MODE_KS = 8,
	MODE_KP = 9,
	MODE_KV = 10,
	MODE_UNUSED = 11,
	MODE_IMMS = 12,   // signed immediate
	MODE_IMMZ = 13,   // unsigned immediate
	MODE_JOINT = 14,  // part of the combined BC field
	MODE_CMP = 15,    // compare flags

	MODE_PARAM = 16,
	MODE_PARAM24 = 17,
	MODE_THROW = 18,
	MODE_CATCH = 19,
	MODE_CAST = 20,
};

constexpr int VMOpMode(int a, int b, int c, int bc = 0) { return a | (b << 4) | (c << 8) | (bc << 12); }

enum EVMOpcode : uint8_t
{
#define xx(op, name, mode, ...) OP_##op,
#include "scripting/vm/opcodes.h"
#undef xx
	NUM_OPS
};
static_assert(NUM_OPS == 242, "the instruction set has 242 opcodes");

struct VMOpInfo
{
	const char* Name;
	int Mode;
};
extern const VMOpInfo OpInfo[NUM_OPS];

// An operand in A, B or C holds 8 bits, so a constant-table index above 255
// cannot be encoded there: the compiler loads such a constant into a register
// and switches to the form of the opcode that reads that register.
// Position: 1 A, 2 B, 4 C, 0 when the opcode has no constant operand there.
struct VMOpConstantOperand
{
	uint8_t RegisterForm;
	uint8_t Position;
	uint8_t KonstType; // register kind of the constant
};
const VMOpConstantOperand& OpConstantOperand(int opcode);

// Names of the float functions of flop, by C.
constexpr int FLOP_COUNT = 24;
extern const char* const FlopNames[FLOP_COUNT];

constexpr int MAX_RETURNS = 8;

// Compare flags of the compare-and-jump opcodes.
constexpr int CMP_CHECK = 1;
constexpr int CMP_APPROX = 32;
// cmps: constant operands, case folding, and the test in bits 1-2.
constexpr int CMP_BK = 8;
constexpr int CMP_CK = 16;
constexpr int CMP_EQ = 0;
constexpr int CMP_LT = 2;
constexpr int CMP_LE = 4;
constexpr int CMP_METHOD_MASK = 6;

constexpr double VM_EPSILON = 1.0 / 65536;

// Float to integer as cast converts: truncated toward zero and saturated at
// the type's limits, NaN giving 0. Out-of-range conversions are undefined in
// C++, and the compiler folds constants with these same answers.
inline int32_t ScriptFloatToInt(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	return int32_t(std::trunc(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}

inline uint32_t ScriptFloatToUnsigned(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	return uint32_t(std::trunc(std::clamp(value, 0.0, double(UINT32_MAX))));
}

// Cast kinds of cast and castb.
enum EVMCastKind
{
	CAST_I2F = 0,
	CAST_I2S,
	CAST_U2F,
	CAST_U2S,
	CAST_F2I,
	CAST_F2U,
	CAST_F2S,
	CAST_P2S,
	CAST_S2I,
	CAST_S2F,
	CAST_S2N,
	CAST_N2S,
	CAST_S2Co,
	CAST_S2So,
	CAST_Co2S,
	CAST_So2S,
	CAST_V22S,
	CAST_V32S,
	CAST_V42S,
	CAST_SID2S,
	CAST_TID2S,

	CASTB_I = 21,
	CASTB_F,
	CASTB_A,
	CASTB_S,
};

// Instruction word fields.
inline int VM_OP(uint32_t word) { return int(word & 0xFF); }
inline int VM_A(uint32_t word) { return int((word >> 8) & 0xFF); }
inline int VM_B(uint32_t word) { return int((word >> 16) & 0xFF); }
inline int VM_C(uint32_t word) { return int(word >> 24); }
inline int VM_BC(uint32_t word) { return int(word >> 16); }
inline int VM_SBC(uint32_t word) { return int(int16_t(word >> 16)); }
inline int VM_ABC(uint32_t word) { return int32_t(word) >> 8; }

// ---------------------------------------------------------------------------
// The interpreters.

enum EVMEngine
{
	VMEngine_Default = 0,
	VMEngine_Unchecked = 1,
	VMEngine_Checked = 2,
};

namespace VMExec_Unchecked
{
int Exec(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret);
int ExecScriptFunc(VMFrameStack* stack, VMReturn* ret, int numret);
}
namespace VMExec_Checked
{
int Exec(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret);
int ExecScriptFunc(VMFrameStack* stack, VMReturn* ret, int numret);
}

// The interpreter that functions bind on their first call.
extern VMCallEntry VMSelectedEngine;
void VMSelectEngine(EVMEngine engine);

// Copies arguments into the registers of a frame by the function's
// argument register codes.
void VMFillParams(VMValue* params, VMFrame* frame, int numparams);

// Statistics of the last ten intervals, entry 0 the one in progress: cycles
// spent in scripts (natives taken out) and interpreter entries.
extern cycle_t VMCycles[10];
extern int VMCalls[10];

// Whether the cycles are taken: only while the statistics page that shows them
// is open, since a clock read costs more than a call into an empty native.
extern FStat* const VMStatisticsPage;
inline bool VMScriptTimingOn() { return VMStatisticsPage->IsActive(); }

// ---------------------------------------------------------------------------
// Aborts.

// Prints the abort's message once (the first frame that catches it), then
// empties it so outer frames print nothing.
void VMMaybePrintMessage(CVMAbortException& error);

// Calls a native; an abort passing through gets the native's "Called from"
// line.
[[gnu::always_inline]] inline int VMCallNativeTraced(VMNativeFunction* native, VMValue* params, int numparams,
	VMReturn* ret, int numret)
{
	try
	{
		return native->NativeEntry(params, numparams, ret, numret);
	}
	catch (CVMAbortException& error)
	{
		// A limit's message waits for the script that called the native.
		if (!error.AwaitsScriptPlace)
		{
			VMMaybePrintMessage(error);
		}
		CVMAbortException::stacktrace.AppendFormat("Called from %s\n", native->DisplayName);
		throw;
	}
}

// The traced call with the native's own time taken out of the scripts' time.
// Out of line: the clock's calls around the native keep every argument in a
// saved register, which the untimed call would otherwise pay for too.
[[gnu::noinline]] int VMCallNativeClocked(VMNativeFunction* native, VMValue* params, int numparams, VMReturn* ret,
	int numret);

// Calls a native with its own time taken out of the scripts' time, while
// anyone looks at it: the clock costs several times an empty native. An
// abort passing through gets the native's "Called from" line.
[[gnu::always_inline]] inline int VMCallNativeTimed(VMNativeFunction* native, VMValue* params, int numparams,
	VMReturn* ret, int numret)
{
	if (VMScriptTimingOn()) [[unlikely]]
	{
		return VMCallNativeClocked(native, params, numparams, ret, numret);
	}
	return VMCallNativeTraced(native, params, numparams, ret, numret);
}

// Throws CVMAbortException with a "Called from" line for the function and
// instruction.
[[noreturn]] void ThrowAbortException(VMScriptFunction* func, const uint32_t* pc, EVMAbortException reason,
	const char* moreinfo, ...) __attribute__((format(printf, 4, 5)));

// ---------------------------------------------------------------------------
// Writes the name of a sprite for the sprite cast. It starts by writing the
// number; the game installs one that knows the sprite list.
extern void (*VMSpriteNameHook)(FString& dest, int sprite);

// ---------------------------------------------------------------------------
// Calls.

// Calls a function with the given arguments; each result slot receives one
// result. Returns the number of results written.
int VMCall(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret);
