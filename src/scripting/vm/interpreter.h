// The interpreter body, included once per engine inside its namespace with
// the constant Checked telling whether operands are verified. No include
// guard on purpose.

#define VM_CHECK(condition) \
	((void)((!Checked || (condition)) || (VMCheckFailed(#condition, __func__, __FILE__, __LINE__), false)))
// A check that reports the condition as written against the frame.
#define VM_CHECK_AS(condition, text) \
	((void)((!Checked || (condition)) || (VMCheckFailed(#text, __func__, __FILE__, __LINE__), false)))

// The limits are held in the interpreter's call record: a store to any
// register could alias the frame header for the compiler, which would read it
// again for every check.
#define CHKD(r) VM_CHECK_AS(int(r) < act->LimitRegD, (r) < frame->NumRegD)
#define CHKF(r) VM_CHECK_AS(int(r) < act->LimitRegF, (r) < frame->NumRegF)
#define CHKS(r) VM_CHECK_AS(int(r) < act->LimitRegS, (r) < frame->NumRegS)
#define CHKA(r) VM_CHECK_AS(int(r) < act->LimitRegA, (r) < frame->NumRegA)
#define CHKKD(r) VM_CHECK_AS(int(r) < act->LimitKonstD, (r) < sfunc->NumKonstD)
// Two or three integer registers under one branch: the bounds are combined
// without short-circuit jumps, and only a failure tests them one by one for
// the report. The loops of integer code run these on every operation.
#define CHKD2(r1, r2) \
	do \
	{ \
		if (Checked && !((int(r1) < act->LimitRegD) & (int(r2) < act->LimitRegD))) \
		{ \
			CHKD(r1); CHKD(r2); \
		} \
	} while (0)
#define CHKD3(r1, r2, r3) \
	do \
	{ \
		if (Checked && !((int(r1) < act->LimitRegD) & (int(r2) < act->LimitRegD) & (int(r3) < act->LimitRegD))) \
		{ \
			CHKD(r1); CHKD(r2); CHKD(r3); \
		} \
	} while (0)
#define CHKKF(r) VM_CHECK_AS(int(r) < act->LimitKonstF, (r) < sfunc->NumKonstF)
#define CHKKS(r) VM_CHECK_AS(int(r) < act->LimitKonstS, (r) < sfunc->NumKonstS)
#define CHKKA(r) VM_CHECK_AS(int(r) < act->LimitKonstA, (r) < sfunc->NumKonstA)
// Room for a param op's argument slot and the given number after it.
#define CHKPARAM(more) \
	VM_CHECK_AS(act->ParamTop - act->Params + (more) < act->LimitParam, frame->NumParam + (more) < frame->MaxParam)

// The instruction word is read from the code where an operand needs it:
// held in a variable across the dispatch, the compilers keep it on the stack.
// The operand bytes are loaded one by one where the byte order allows: a
// load each, where taking them out of the word costs a copy, a shift and a
// mask each.
#define WORD (*pc)
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define OPA (size_t(reinterpret_cast<const uint8_t*>(pc)[1]))
#define OPB (size_t(reinterpret_cast<const uint8_t*>(pc)[2]))
#define OPC (size_t(reinterpret_cast<const uint8_t*>(pc)[3]))
#else
#define OPA ((size_t(WORD) >> 8) & 0xFF)
#define OPB ((size_t(WORD) >> 16) & 0xFF)
#define OPC (size_t(WORD) >> 24)
#endif
#define OPBC (WORD >> 16)
#define OPSBC (int(int16_t(WORD >> 16)))
#define OPABC (int32_t(WORD) >> 8)

#define DISPATCH() \
	do \
	{ \
		goto* table[WORD & 0xFF]; \
	} while (0)
#define NEXT() \
	do \
	{ \
		++pc; \
		DISPATCH(); \
	} while (0)

// The next word must be the jmp that carries the branch. Each way has its
// own dispatch, so that a loop's back edge and its exit are predicted apart.
// Where the jmp after a compare leads: its offset counts from the word after
// it, sign-extended at full width before the shift so that the address is
// one load, one shift and one add.
static inline const uint32_t* JumpTarget(const uint32_t* pc)
{
	int64_t word = int32_t(pc[1]);
#if defined(__GNUC__)
	// Left alone, GCC shifts the 32-bit word and sign-extends after: one
	// instruction more on every taken branch.
	asm("" : "+r"(word));
#endif
	const int64_t offset = word >> 8;
	return reinterpret_cast<const uint32_t*>(reinterpret_cast<uintptr_t>(pc + 2) + uintptr_t(offset * 4));
}

// Whether the branch at pc is the remembered one: one compare against the
// slot in memory. The plain test loads the volatile slot into a register
// first, an instruction more on every back edge.
static inline bool IsTakenBranch(const uint32_t* pc, const uint32_t* const volatile& takenFrom)
{
#if defined(__GNUC__) && defined(__x86_64__)
	bool taken;
	asm("cmp %2, %1" : "=@ccz"(taken) : "r"(pc), "m"(takenFrom));
	return taken;
#else
	return pc == takenFrom;
#endif
}

// Every backward branch, and every script call, takes one from the work the
// outermost entry may still do, so that a loop or a recursion that never
// ends is stopped; the check stands before the jump, so that the abort's
// line is the loop's.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
// One subtract and its branch: left to itself, GCC copies the count and
// tests it apart on the call path, two instructions more on every call.
#define COUNT_WORK() asm goto("subq $1, %0\n\tjs %l[runaway]" : "+r"(workLeft) : : "cc" : runaway)
#else
#define COUNT_WORK() \
	do \
	{ \
		if (--workLeft < 0) [[unlikely]] \
		{ \
			goto runaway; \
		} \
	} while (0)
#endif

// A loop's back edge goes where it went the last time, when it is the
// backward branch taken last (function code lives until the program ends,
// so an address names one branch for the whole entry). The target computed
// from the code is a load the next instruction's every operand waits for,
// which held each iteration's program counter behind the last one's; the
// remembered target is a load that waits for nothing, and the test of the
// branch's own address is predicted. Forward branches, the ifs in a loop's
// body, are not remembered, so that they do not push the back edge out.
#define TAKE_BRANCH(target) \
	do \
	{ \
		if (IsTakenBranch(pc, takenFrom)) [[likely]] \
		{ \
			COUNT_WORK(); \
			pc = takenTo; \
		} \
		else \
		{ \
			const uint32_t* const to = (target); \
			if (to <= pc) \
			{ \
				COUNT_WORK(); \
				takenFrom = pc; \
				takenTo = to; \
			} \
			pc = to; \
		} \
		DISPATCH(); \
	} while (0)

// The check bit is tested on its own, so that each of the four ways is one
// test and one branch, and the jump offset is sign-extended at full width.
#define COMPARE_AND_JUMP(test) \
	do \
	{ \
		VM_CHECK(VM_OP(pc[1]) == OP_JMP); \
		if (WORD & (CMP_CHECK << 8)) \
		{ \
			if (test) \
			{ \
				TAKE_BRANCH(JumpTarget(pc)); \
			} \
			pc += 2; \
			DISPATCH(); \
		} \
		if (!(test)) \
		{ \
			TAKE_BRANCH(JumpTarget(pc)); \
		} \
		pc += 2; \
		DISPATCH(); \
	} while (0)

// Loads and stores: base register plus a constant or register offset.
#define LOAD_ADDR_K() (CHKA(OPB), CHKKD(OPC), ReadBase(act->RegA[OPB]) + act->KonstD[OPC])
#define LOAD_ADDR_R() (CHKA(OPB), CHKD(OPC), ReadBase(act->RegA[OPB]) + act->RegD[OPC])
#define STORE_ADDR_K() (CHKA(OPA), CHKKD(OPC), WriteBase(act->RegA[OPA]) + act->KonstD[OPC])
#define STORE_ADDR_R() (CHKA(OPA), CHKD(OPC), WriteBase(act->RegA[OPA]) + act->RegD[OPC])

// One running function of the interpreter: its frame, register banks and
// constants. The handlers reach everything through the one record pointer:
// a dozen separate locals do not fit the machine registers, and their
// spills cost more than the loads through it.
struct Activation
{
	VMFrame* Frame;
	VMScriptFunction* Func;
	int32_t* RegD;
	double* RegF;
	FString* RegS;
	void** RegA;
	// The next free outgoing argument slot of the frame, and (for the checked
	// engine's bounds) the first: param fills them upward and a call takes its
	// arguments off the top, with no count in the frame header to read and
	// write back.
	VMValue* Params;
	VMValue* ParamTop;
	const int32_t* KonstD;
	const double* KonstF;
	const FString* KonstS;
	void* const* KonstA;
	VMReturn* Ret;
	// The call this function waits in while a callee runs.
	const uint32_t* CallPC;
	int NumRet;
	// The frame was carved behind its caller's in the same block and owns
	// nothing to destroy: the return pops it by moving the fill back.
	bool PopByFill;
	// The checked engine's bounds, copied so that a store to a register
	// cannot make the compiler read them again from the frame.
	uint8_t LimitRegD, LimitRegF, LimitRegS, LimitRegA;
	uint16_t LimitKonstD, LimitKonstF, LimitKonstS, LimitKonstA;
	uint16_t LimitParam;
};

// Each record is 136 bytes of machine stack per interpreter entry; natives
// that call scripts nest entries, on secondary threads with small stacks.
constexpr int InlineDepth = 32;

// Every frame the interpreter runs was made after its function's layout was
// computed. An inline callee's record has no result slots (its results go to
// the registers its call names), so its Ret stays unset.
static inline void FillRecord(Activation* entry, VMFrame* frame, VMScriptFunction* func, const VMFrameLayout& layout, int count)
{
	uint8_t* const base = reinterpret_cast<uint8_t*>(frame);
	entry->Frame = frame;
	entry->Func = func;
	entry->RegD = reinterpret_cast<int32_t*>(base + layout.RegD);
	entry->RegF = reinterpret_cast<double*>(base + layout.RegF);
	entry->RegS = reinterpret_cast<FString*>(base + layout.RegS);
	entry->RegA = reinterpret_cast<void**>(base + layout.RegA);
	entry->ParamTop = reinterpret_cast<VMValue*>(base + VMFrame::HeaderSize);
	entry->KonstD = func->IntConstants;
	entry->KonstF = func->FloatConstants;
	entry->KonstS = func->StringConstants;
	entry->KonstA = func->AddressConstants;
	entry->NumRet = count;
	entry->PopByFill = false;
	if (Checked)
	{
		entry->LimitRegD = frame->NumRegD;
		entry->LimitRegF = frame->NumRegF;
		entry->LimitRegS = frame->NumRegS;
		entry->LimitRegA = frame->NumRegA;
		entry->LimitKonstD = func->NumKonstD;
		entry->LimitKonstF = func->NumKonstF;
		entry->LimitKonstS = func->NumKonstS;
		entry->LimitKonstA = func->NumKonstA;
		entry->Params = entry->ParamTop;
		entry->LimitParam = frame->MaxParam;
	}
}

// Every other script call that runs in the interpreter's loop: the callee's
// frame made (carved in line behind the caller's when it is plain and fits),
// its record filled and its arguments copied; answers the callee's record.
// Out of the interpreter's function on purpose: inline, its calls (the frame
// allocation, the argument copies by kind) make GCC spill the values the
// common path needs.
[[gnu::noinline]] static Activation* EnterScriptCall(Activation* act, const uint32_t* pc, VMScriptFunction* callee,
	VMFrameStack* stack)
{
	const int numargs = OPB;
	VMValue* const args = act->ParamTop - numargs;
	VMCalls[0]++;
	const VMFrameLayout& layout = callee->FrameLayout();
	const int argCount = callee->ArgCount;
	if (numargs < argCount || (argCount > 0 && callee->ArgRegTypes == nullptr))
	{
		RefuseArguments(callee, numargs);
	}
	act->CallPC = pc;
	// The callee's registers take the arguments before anything runs, so the
	// caller's argument slots are free from here on.
	act->ParamTop = args;
	Activation* const next = act + 1;
	VMFrameStack::BlockHeader* const block = stack->TopBlock;
	uint8_t* const space = block->Fill;
	VMFrame* frame;
	// The common case carved in line: a plain frame with room behind its
	// caller's (the top frame, so the last of the top block), its registers
	// cleared by a fixed 64-byte store where that fits.
	if (layout.Plain && space + layout.CarveRoom <= block->End())
	{
		frame = reinterpret_cast<VMFrame*>(space);
		block->Fill = space + layout.Size;
		block->LastFrame = frame;
		frame->Caller = act->Frame;
		frame->Func = callee;
		memcpy(&frame->NumRegD, &layout.Counts, sizeof(layout.Counts));
		uint8_t* const registers = space + layout.RegF;
		memset(registers, 0, 64);
		if (layout.ClearBytes > 64)
		{
			memset(registers + 64, 0, layout.ClearBytes - 64);
		}
		FillRecord(next, frame, callee, layout, int(OPC));
		next->PopByFill = true;
	}
	else
	{
		frame = stack->AllocFrame(callee);
		FillRecord(next, frame, callee, layout, int(OPC));
	}
	if (layout.IntArguments)
	{
		int32_t* const regd = next->RegD;
		for (int i = 0; i < argCount; ++i)
		{
			regd[i] = args[i].i;
		}
	}
	else if (argCount > 0)
	{
		// Copying a string can fail; the frame is not the interpreter's yet.
		try
		{
			CopyArgumentsOutOfLine(args, callee->ArgRegTypes, argCount, next->RegD, next->RegF, next->RegS, next->RegA);
		}
		catch (...)
		{
			stack->PopFrame();
			throw;
		}
	}
	return next;
}

// The common script call: a plain callee that takes only integers, its
// frame carved behind the caller's with room in the block and at most 64
// bytes of registers to clear. It calls nothing, so inline in the call op it
// takes no machine registers from around a call; answers null for every
// other call, which EnterScriptCall makes out of line.
//
// A call that repeats the last one made at its depth in this entry (the same
// callee, its frame at the same place), as a loop's calls and a recursion's
// do, finds the callee's record filled already: the bank and constant
// addresses follow from the function and the frame alone, so only what the
// call site decides is stored again. Records up to filled were written whole
// in this entry; the ones above it hold nothing to compare.
[[gnu::always_inline]] static inline Activation* EnterPlainCall(Activation* act, const uint32_t* pc, VMScriptFunction* callee,
	VMFrameStack* stack, Activation*& filled)
{
	const VMFrameLayout& layout = callee->Layout;
	const int numargs = OPB;
	const int argCount = callee->ArgCount;
	VMFrameStack::BlockHeader* const block = stack->TopBlock;
	uint8_t* const space = block->Fill;
	if (!layout.InlineCarve || numargs < argCount || space + layout.CarveRoom > block->End())
	{
		return nullptr;
	}
	VMCalls[0]++;
	VMValue* const args = act->ParamTop - numargs;
	act->CallPC = pc;
	act->ParamTop = args;
	auto* const frame = reinterpret_cast<VMFrame*>(space);
	block->Fill = space + layout.Size;
	block->LastFrame = frame;
	frame->Caller = act->Frame;
	frame->Func = callee;
	memcpy(&frame->NumRegD, &layout.Counts, sizeof(layout.Counts));
	memset(space + layout.RegF, 0, 64);
	Activation* const next = act + 1;
	if (next <= filled && next->Func == callee && next->Frame == frame) [[likely]]
	{
		next->ParamTop = reinterpret_cast<VMValue*>(space + VMFrame::HeaderSize);
		next->NumRet = int(OPC);
	}
	else
	{
		FillRecord(next, frame, callee, layout, int(OPC));
		if (next > filled)
		{
			filled = next;
		}
	}
	next->PopByFill = true;
	// Most callees take one or two arguments: the first is copied before
	// the loop, whose test and counter the one-argument call then skips.
	if (argCount > 0)
	{
		int32_t* const regd = next->RegD;
		regd[0] = args[0].i;
		for (int i = 1; i < argCount; ++i)
		{
			regd[i] = args[i].i;
		}
	}
	return next;
}

// The work count an exception leaves on the stack: this entry's own, or the
// lower one a nested entry left when the exception came out of a call out
// of line (this entry's copy is then the count before the call). Counts only
// go down, so the lower is the right one; keeping this entry's would give a
// native that catches a nested abort back all the work done below it.
static inline void KeepWorkCount(VMFrameStack* stack, int64_t workLeft)
{
	stack->WorkLeft = std::min(stack->WorkLeft, workLeft);
}

// The return of a frame that the return op could not pop by moving the fill
// back: one that owns strings or extra values, or opened a block.
[[gnu::noinline]] static void PopFrameOutOfLine(VMFrameStack* stack)
{
	stack->PopFrame();
}

int ExecScriptFunc(VMFrameStack* stack, VMReturn* ret, int numret)
{
	static const void* const handlers[256] = {
#define xx(op, name, mode, ...) &&op_##op,
#include "scripting/vm/opcodes.h"
#undef xx
		&&op_UNDEFINED, &&op_UNDEFINED, &&op_UNDEFINED, &&op_UNDEFINED, &&op_UNDEFINED, &&op_UNDEFINED,
		&&op_UNDEFINED, &&op_UNDEFINED, &&op_UNDEFINED, &&op_UNDEFINED, &&op_UNDEFINED, &&op_UNDEFINED,
		&&op_UNDEFINED, &&op_UNDEFINED,
	};

	// The handler table's address, used by every dispatch: pinned to a
	// register, or the build computes it again before each jump.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
	register const void* const* table asm("r14") = handlers;
#elif defined(__GNUC__) && !defined(__clang__) && defined(__aarch64__)
	register const void* const* table asm("x26") = handlers;
#else
	const void* const* table = handlers;
#endif

	// Calls of script functions bound to this interpreter run in this loop:
	// each running function has a record here with its frame, register banks
	// and constants, and its frame stays on the frame stack, so a call costs
	// no C++ re-entry and no exception frame, and a return only steps back to
	// the caller's record. Deeper nests than the records allow go through the
	// callee's entry.
	Activation activations[InlineDepth + 1];

	// Where an inline callee's result goes: the caller's register that the
	// result word after its call names.
	auto CallerResult = [](const Activation& caller, int slot) {
		const uint32_t result = caller.CallPC[1 + slot];
		const int type = VM_B(result), reg = VM_C(result);
		VMReturn target;
		switch (type & REGT_TYPE)
		{
		case 0: target.Target = &caller.RegD[reg]; break;
		case 1: target.Target = &caller.RegF[reg]; break;
		case 2: target.Target = &caller.RegS[reg]; break;
		default: target.Target = &caller.RegA[reg]; break;
		}
		target.RegType = uint8_t(type);
		return target;
	};

	// Calls of natives and of script functions that run elsewhere, with
	// result slots: out of line, so that the registers this path needs
	// around its calls are not taken from the inline calls' path, which GCC
	// would otherwise spill to the stack.
	auto CallOutOfLine = [](Activation* act, const uint32_t* pc, VMFunction* callee) __attribute__((noinline)) {
		const int numargs = OPB;
		const int numresults = OPC;
		VMValue* const args = act->ParamTop - numargs;
		alignas(VMReturn) unsigned char ownReturns[sizeof(VMReturn) * MAX_RETURNS];
		VMReturn* const returns = reinterpret_cast<VMReturn*>(ownReturns);
		for (int i = 0; i < numresults; ++i)
		{
			const uint32_t result = pc[1 + i];
			const int type = VM_B(result), reg = VM_C(result);
			VM_CHECK(VM_OP(result) == OP_RESULT);
			VM_CHECK(!(type & REGT_KONST));
			switch (type & REGT_TYPE)
			{
			case 0: CHKD(reg); returns[i].Target = &act->RegD[reg]; break;
			case 1:
				CHKF(reg + ((type & REGT_MULTIREG4) ? 3 : (type & REGT_MULTIREG3) ? 2 : (type & REGT_MULTIREG2) ? 1 : 0));
				returns[i].Target = &act->RegF[reg];
				break;
			case 2: CHKS(reg); returns[i].Target = &act->RegS[reg]; break;
			default: CHKA(reg); returns[i].Target = &act->RegA[reg]; break;
			}
			returns[i].RegType = uint8_t(type);
		}
		if (callee->VarFlags & VARF_Native)
		{
			VMCallNativeTimed(static_cast<VMNativeFunction*>(callee), args, numargs, returns, numresults);
		}
		else
		{
			callee->CallEntry(callee, args, numargs, returns, numresults);
		}
		act->ParamTop = args;
	};

	auto enter = [](Activation* entry, VMFrame* frame, VMReturn* results, int count) {
		FillRecord(entry, frame, frame->Func, frame->Func->Layout, count);
		entry->Ret = results;
	};

	// The record pointer is used by every handler; in a function this large
	// GCC keeps it on the stack unless told otherwise, which puts a load in
	// front of every register access.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
	register Activation* act asm("r12") = activations;
#elif defined(__GNUC__) && !defined(__clang__) && defined(__aarch64__)
	register Activation* act asm("x28") = activations;
#else
	Activation* act = activations;
#endif
	enter(act, stack->TopFrame(), ret, numret);
	Activation* filled = activations;
	VM_CHECK(!(act->Func->VarFlags & VARF_Native) && "Only script functions should ever reach VMExec");
	const uint32_t* pc = act->Func->Instructions;
	// The running function's integer registers, which integer code reads on
	// nearly every instruction: held apart from the record, so that a loop's
	// handlers do not load the bank's address again each time, and pinned to
	// a register as the record is (left to itself, GCC keeps it on the stack
	// in some builds). Set again wherever the running function changes.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
	register int32_t* regd asm("r13") = act->RegD;
#elif defined(__GNUC__) && !defined(__clang__) && defined(__aarch64__)
	register int32_t* regd asm("x27") = act->RegD;
#else
	int32_t* regd = act->RegD;
#endif

// Leaves the running function with a result count: back into the caller of
// an inline call, or out of the interpreter.
#define RETURN_FROM_FUNCTION(count) \
	do \
	{ \
		if (act == activations) \
		{ \
			stack->WorkLeft = workLeft; \
			return (count); \
		} \
		if (act->PopByFill) \
		{ \
			VMFrameStack::BlockHeader* const block = stack->TopBlock; \
			block->LastFrame = act[-1].Frame; \
			block->Fill = reinterpret_cast<uint8_t*>(act->Frame); \
		} \
		else \
		{ \
			PopFrameOutOfLine(stack); \
		} \
		--act; \
		regd = act->RegD; \
		pc = act->CallPC; \
		pc += 1 + OPC; \
		DISPATCH(); \
	} while (0)

	// The callee of the call op being run (set by its two forms).
	VMFunction* callee;
	// The last backward branch taken in this entry and where it went. In
	// memory on purpose: held in machine registers, they cost the call path
	// two of the registers it keeps its values in, and a load of either
	// waits for nothing.
	const uint32_t* volatile takenFrom = nullptr;
	const uint32_t* volatile takenTo = nullptr;
	// The frame stack's work count, held here while this entry runs, in the
	// one callee-saved register the loop leaves: a count in memory was a
	// load, a store and a branch on every back edge, 3 % of a counting loop;
	// in the register it is one fused subtract and branch. The call op gives
	// the register up by not holding its callee across the calls it makes.
	// The stack's copy is brought up to date wherever another entry may run
	// or take over: around calls out of line, at the return and when an
	// exception leaves.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
	register int64_t workLeft asm("r15") = stack->WorkLeft;
#else
	int64_t workLeft = stack->WorkLeft;
#endif

	try
	{
		DISPATCH();

	op_UNDEFINED:
		VM_CHECK(VM_OP(WORD) < NUM_OPS);
		VMUndefinedOpcode(VM_OP(WORD));

	// One place for every work count that runs out: the counts jump here
	// with nothing set up for the call.
	runaway:
		VMRunaway(act->Func, pc);

	op_NOP:
		NEXT();

	// Constants, frame and class addresses.
	op_LI:
		CHKD(OPA);
		regd[OPA] = OPSBC;
		NEXT();
	op_LK:
		CHKD(OPA); CHKKD(OPBC);
		regd[OPA] = act->KonstD[OPBC];
		NEXT();
	op_LKF:
		CHKF(OPA); CHKKF(OPBC);
		act->RegF[OPA] = act->KonstF[OPBC];
		NEXT();
	op_LKS:
		CHKS(OPA); CHKKS(OPBC);
		act->RegS[OPA] = act->KonstS[OPBC];
		NEXT();
	op_LKP:
		CHKA(OPA); CHKKA(OPBC);
		act->RegA[OPA] = act->KonstA[OPBC];
		NEXT();
	op_LK_R:
		CHKD(OPA); CHKD(OPB); CHKKD(regd[OPB] + int(OPC));
		regd[OPA] = act->KonstD[regd[OPB] + int(OPC)];
		NEXT();
	op_LKF_R:
		CHKF(OPA); CHKD(OPB); CHKKF(regd[OPB] + int(OPC));
		act->RegF[OPA] = act->KonstF[regd[OPB] + int(OPC)];
		NEXT();
	op_LKS_R:
		CHKS(OPA); CHKD(OPB); CHKKS(regd[OPB] + int(OPC));
		act->RegS[OPA] = act->KonstS[regd[OPB] + int(OPC)];
		NEXT();
	op_LKP_R:
		CHKA(OPA); CHKD(OPB); CHKKA(regd[OPB] + int(OPC));
		act->RegA[OPA] = act->KonstA[regd[OPB] + int(OPC)];
		NEXT();
	op_LFP:
		CHKA(OPA); VM_CHECK(act->Func->ExtraSpace > 0);
		act->RegA[OPA] = act->Frame->GetExtra();
		NEXT();
	op_META:
		CHKA(OPA); CHKA(OPB);
		act->RegA[OPA] = reinterpret_cast<DObject*>(ReadBase(act->RegA[OPB]))->GetClass()->MetaBlock;
		NEXT();
	op_CLSS:
		CHKA(OPA); CHKA(OPB);
		act->RegA[OPA] = reinterpret_cast<DObject*>(ReadBase(act->RegA[OPB]))->GetClass();
		NEXT();

	// Loads.
	op_LB: CHKD(OPA); regd[OPA] = Load<int8_t>(LOAD_ADDR_K()); NEXT();
	op_LB_R: CHKD(OPA); regd[OPA] = Load<int8_t>(LOAD_ADDR_R()); NEXT();
	op_LH: CHKD(OPA); regd[OPA] = Load<int16_t>(LOAD_ADDR_K()); NEXT();
	op_LH_R: CHKD(OPA); regd[OPA] = Load<int16_t>(LOAD_ADDR_R()); NEXT();
	op_LW: CHKD(OPA); regd[OPA] = Load<int32_t>(LOAD_ADDR_K()); NEXT();
	op_LW_R: CHKD(OPA); regd[OPA] = Load<int32_t>(LOAD_ADDR_R()); NEXT();
	op_LBU: CHKD(OPA); regd[OPA] = Load<uint8_t>(LOAD_ADDR_K()); NEXT();
	op_LBU_R: CHKD(OPA); regd[OPA] = Load<uint8_t>(LOAD_ADDR_R()); NEXT();
	op_LHU: CHKD(OPA); regd[OPA] = Load<uint16_t>(LOAD_ADDR_K()); NEXT();
	op_LHU_R: CHKD(OPA); regd[OPA] = Load<uint16_t>(LOAD_ADDR_R()); NEXT();
	op_LSP: CHKF(OPA); act->RegF[OPA] = Load<float>(LOAD_ADDR_K()); NEXT();
	op_LSP_R: CHKF(OPA); act->RegF[OPA] = Load<float>(LOAD_ADDR_R()); NEXT();
	op_LDP: CHKF(OPA); act->RegF[OPA] = Load<double>(LOAD_ADDR_K()); NEXT();
	op_LDP_R: CHKF(OPA); act->RegF[OPA] = Load<double>(LOAD_ADDR_R()); NEXT();
	op_LS: CHKS(OPA); act->RegS[OPA] = *reinterpret_cast<const FString*>(LOAD_ADDR_K()); NEXT();
	op_LS_R: CHKS(OPA); act->RegS[OPA] = *reinterpret_cast<const FString*>(LOAD_ADDR_R()); NEXT();
	op_LO:
		CHKA(OPA);
		act->RegA[OPA] = GC::ReadBarrier(*reinterpret_cast<DObject**>(LOAD_ADDR_K()));
		NEXT();
	op_LO_R:
		CHKA(OPA);
		act->RegA[OPA] = GC::ReadBarrier(*reinterpret_cast<DObject**>(LOAD_ADDR_R()));
		NEXT();
	op_LP: CHKA(OPA); act->RegA[OPA] = Load<void*>(LOAD_ADDR_K()); NEXT();
	op_LP_R: CHKA(OPA); act->RegA[OPA] = Load<void*>(LOAD_ADDR_R()); NEXT();
	op_LV2: { CHKF(OPA + 1); const uint8_t* p = LOAD_ADDR_K(); for (int i = 0; i < 2; ++i) act->RegF[OPA + i] = Load<double>(p + 8 * i); NEXT(); }
	op_LV2_R: { CHKF(OPA + 1); const uint8_t* p = LOAD_ADDR_R(); for (int i = 0; i < 2; ++i) act->RegF[OPA + i] = Load<double>(p + 8 * i); NEXT(); }
	op_LV3: { CHKF(OPA + 2); const uint8_t* p = LOAD_ADDR_K(); for (int i = 0; i < 3; ++i) act->RegF[OPA + i] = Load<double>(p + 8 * i); NEXT(); }
	op_LV3_R: { CHKF(OPA + 2); const uint8_t* p = LOAD_ADDR_R(); for (int i = 0; i < 3; ++i) act->RegF[OPA + i] = Load<double>(p + 8 * i); NEXT(); }
	op_LV4: { CHKF(OPA + 3); const uint8_t* p = LOAD_ADDR_K(); for (int i = 0; i < 4; ++i) act->RegF[OPA + i] = Load<double>(p + 8 * i); NEXT(); }
	op_LV4_R: { CHKF(OPA + 3); const uint8_t* p = LOAD_ADDR_R(); for (int i = 0; i < 4; ++i) act->RegF[OPA + i] = Load<double>(p + 8 * i); NEXT(); }
	op_LCS: { CHKS(OPA); const char* text = Load<const char*>(LOAD_ADDR_K()); act->RegS[OPA] = text != nullptr ? text : ""; NEXT(); }
	op_LCS_R: { CHKS(OPA); const char* text = Load<const char*>(LOAD_ADDR_R()); act->RegS[OPA] = text != nullptr ? text : ""; NEXT(); }
	op_LFV2: { CHKF(OPA + 1); const uint8_t* p = LOAD_ADDR_K(); for (int i = 0; i < 2; ++i) act->RegF[OPA + i] = Load<float>(p + 4 * i); NEXT(); }
	op_LFV2_R: { CHKF(OPA + 1); const uint8_t* p = LOAD_ADDR_R(); for (int i = 0; i < 2; ++i) act->RegF[OPA + i] = Load<float>(p + 4 * i); NEXT(); }
	op_LFV3: { CHKF(OPA + 2); const uint8_t* p = LOAD_ADDR_K(); for (int i = 0; i < 3; ++i) act->RegF[OPA + i] = Load<float>(p + 4 * i); NEXT(); }
	op_LFV3_R: { CHKF(OPA + 2); const uint8_t* p = LOAD_ADDR_R(); for (int i = 0; i < 3; ++i) act->RegF[OPA + i] = Load<float>(p + 4 * i); NEXT(); }
	op_LFV4: { CHKF(OPA + 3); const uint8_t* p = LOAD_ADDR_K(); for (int i = 0; i < 4; ++i) act->RegF[OPA + i] = Load<float>(p + 4 * i); NEXT(); }
	op_LFV4_R: { CHKF(OPA + 3); const uint8_t* p = LOAD_ADDR_R(); for (int i = 0; i < 4; ++i) act->RegF[OPA + i] = Load<float>(p + 4 * i); NEXT(); }
	op_LBIT:
		CHKD(OPA); CHKA(OPB);
		regd[OPA] = (*ReadBase(act->RegA[OPB]) & OPC) != 0;
		NEXT();

	// Stores.
	op_SB: CHKD(OPB); Store<uint8_t>(STORE_ADDR_K(), uint8_t(regd[OPB])); NEXT();
	op_SB_R: CHKD(OPB); Store<uint8_t>(STORE_ADDR_R(), uint8_t(regd[OPB])); NEXT();
	op_SH: CHKD(OPB); Store<uint16_t>(STORE_ADDR_K(), uint16_t(regd[OPB])); NEXT();
	op_SH_R: CHKD(OPB); Store<uint16_t>(STORE_ADDR_R(), uint16_t(regd[OPB])); NEXT();
	op_SW: CHKD(OPB); Store<int32_t>(STORE_ADDR_K(), regd[OPB]); NEXT();
	op_SW_R: CHKD(OPB); Store<int32_t>(STORE_ADDR_R(), regd[OPB]); NEXT();
	op_SSP: CHKF(OPB); Store<float>(STORE_ADDR_K(), float(act->RegF[OPB])); NEXT();
	op_SSP_R: CHKF(OPB); Store<float>(STORE_ADDR_R(), float(act->RegF[OPB])); NEXT();
	op_SDP: CHKF(OPB); Store<double>(STORE_ADDR_K(), act->RegF[OPB]); NEXT();
	op_SDP_R: CHKF(OPB); Store<double>(STORE_ADDR_R(), act->RegF[OPB]); NEXT();
	op_SS: CHKS(OPB); *reinterpret_cast<FString*>(STORE_ADDR_K()) = act->RegS[OPB]; NEXT();
	op_SS_R: CHKS(OPB); *reinterpret_cast<FString*>(STORE_ADDR_R()) = act->RegS[OPB]; NEXT();
	op_SP: CHKA(OPB); Store<void*>(STORE_ADDR_K(), act->RegA[OPB]); NEXT();
	op_SP_R: CHKA(OPB); Store<void*>(STORE_ADDR_R(), act->RegA[OPB]); NEXT();
	op_SO:
		CHKA(OPB);
		Store<void*>(STORE_ADDR_K(), act->RegA[OPB]);
		GC::WriteBarrier(static_cast<DObject*>(act->RegA[OPB]));
		NEXT();
	op_SO_R:
		CHKA(OPB);
		Store<void*>(STORE_ADDR_R(), act->RegA[OPB]);
		GC::WriteBarrier(static_cast<DObject*>(act->RegA[OPB]));
		NEXT();
	op_SV2: { CHKF(OPB + 1); uint8_t* p = STORE_ADDR_K(); for (int i = 0; i < 2; ++i) Store<double>(p + 8 * i, act->RegF[OPB + i]); NEXT(); }
	op_SV2_R: { CHKF(OPB + 1); uint8_t* p = STORE_ADDR_R(); for (int i = 0; i < 2; ++i) Store<double>(p + 8 * i, act->RegF[OPB + i]); NEXT(); }
	op_SV3: { CHKF(OPB + 2); uint8_t* p = STORE_ADDR_K(); for (int i = 0; i < 3; ++i) Store<double>(p + 8 * i, act->RegF[OPB + i]); NEXT(); }
	op_SV3_R: { CHKF(OPB + 2); uint8_t* p = STORE_ADDR_R(); for (int i = 0; i < 3; ++i) Store<double>(p + 8 * i, act->RegF[OPB + i]); NEXT(); }
	op_SV4: { CHKF(OPB + 3); uint8_t* p = STORE_ADDR_K(); for (int i = 0; i < 4; ++i) Store<double>(p + 8 * i, act->RegF[OPB + i]); NEXT(); }
	op_SV4_R: { CHKF(OPB + 3); uint8_t* p = STORE_ADDR_R(); for (int i = 0; i < 4; ++i) Store<double>(p + 8 * i, act->RegF[OPB + i]); NEXT(); }
	op_SFV2: { CHKF(OPB + 1); uint8_t* p = STORE_ADDR_K(); for (int i = 0; i < 2; ++i) Store<float>(p + 4 * i, float(act->RegF[OPB + i])); NEXT(); }
	op_SFV2_R: { CHKF(OPB + 1); uint8_t* p = STORE_ADDR_R(); for (int i = 0; i < 2; ++i) Store<float>(p + 4 * i, float(act->RegF[OPB + i])); NEXT(); }
	op_SFV3: { CHKF(OPB + 2); uint8_t* p = STORE_ADDR_K(); for (int i = 0; i < 3; ++i) Store<float>(p + 4 * i, float(act->RegF[OPB + i])); NEXT(); }
	op_SFV3_R: { CHKF(OPB + 2); uint8_t* p = STORE_ADDR_R(); for (int i = 0; i < 3; ++i) Store<float>(p + 4 * i, float(act->RegF[OPB + i])); NEXT(); }
	op_SFV4: { CHKF(OPB + 3); uint8_t* p = STORE_ADDR_K(); for (int i = 0; i < 4; ++i) Store<float>(p + 4 * i, float(act->RegF[OPB + i])); NEXT(); }
	op_SFV4_R: { CHKF(OPB + 3); uint8_t* p = STORE_ADDR_R(); for (int i = 0; i < 4; ++i) Store<float>(p + 4 * i, float(act->RegF[OPB + i])); NEXT(); }
	op_SBIT:
	{
		CHKA(OPA); CHKD(OPB);
		uint8_t* p = WriteBase(act->RegA[OPA]);
		*p = regd[OPB] != 0 ? uint8_t(*p | OPC) : uint8_t(*p & ~OPC);
		NEXT();
	}

	// Moves and casts.
	op_MOV: CHKD(OPA); CHKD(OPB); regd[OPA] = regd[OPB]; NEXT();
	op_MOVF: CHKF(OPA); CHKF(OPB); act->RegF[OPA] = act->RegF[OPB]; NEXT();
	op_MOVS: CHKS(OPA); CHKS(OPB); act->RegS[OPA] = act->RegS[OPB]; NEXT();
	op_MOVA: CHKA(OPA); CHKA(OPB); act->RegA[OPA] = act->RegA[OPB]; NEXT();
	op_MOVV2: CHKF(OPA + 1); CHKF(OPB + 1); memmove(&act->RegF[OPA], &act->RegF[OPB], 2 * sizeof(double)); NEXT();
	op_MOVV3: CHKF(OPA + 2); CHKF(OPB + 2); memmove(&act->RegF[OPA], &act->RegF[OPB], 3 * sizeof(double)); NEXT();
	op_MOVV4: CHKF(OPA + 3); CHKF(OPB + 3); memmove(&act->RegF[OPA], &act->RegF[OPB], 4 * sizeof(double)); NEXT();
	op_CAST:
		VM_CHECK(OPC <= CAST_TID2S);
		VM_CHECK(CastRegistersInRange(CastRegisters(OPC), OPA, OPB, act->Frame));
		DoCast(OPC, OPA, OPB, act->RegD, act->RegF, act->RegS, act->RegA);
		NEXT();
	op_CASTB:
		CHKD(OPA);
		switch (OPC)
		{
		case CASTB_I: CHKD(OPB); regd[OPA] = regd[OPB] != 0; break;
		// A NaN counts as true.
		case CASTB_F: CHKF(OPB); regd[OPA] = !(act->RegF[OPB] == 0.0); break;
		case CASTB_A: CHKA(OPB); regd[OPA] = act->RegA[OPB] != nullptr; break;
		default: CHKS(OPB); regd[OPA] = act->RegS[OPB].IsNotEmpty(); break;
		}
		NEXT();
	op_DYNCAST_R:
	{
		CHKA(OPA); CHKA(OPB); CHKA(OPC);
		auto* object = static_cast<DObject*>(act->RegA[OPB]);
		act->RegA[OPA] = object != nullptr && object->IsKindOf(static_cast<PClass*>(act->RegA[OPC])) ? object : nullptr;
		NEXT();
	}
	op_DYNCAST_K:
	{
		CHKA(OPA); CHKA(OPB); CHKKA(OPC);
		auto* object = static_cast<DObject*>(act->RegA[OPB]);
		act->RegA[OPA] = object != nullptr && object->IsKindOf(static_cast<PClass*>(act->KonstA[OPC])) ? object : nullptr;
		NEXT();
	}
	op_DYNCASTC_R:
	{
		CHKA(OPA); CHKA(OPB); CHKA(OPC);
		auto* cls = static_cast<PClass*>(act->RegA[OPB]);
		act->RegA[OPA] = cls != nullptr && cls->IsDescendantOf(static_cast<PClass*>(act->RegA[OPC])) ? cls : nullptr;
		NEXT();
	}
	op_DYNCASTC_K:
	{
		CHKA(OPA); CHKA(OPB); CHKKA(OPC);
		auto* cls = static_cast<PClass*>(act->RegA[OPB]);
		act->RegA[OPA] = cls != nullptr && cls->IsDescendantOf(static_cast<PClass*>(act->KonstA[OPC])) ? cls : nullptr;
		NEXT();
	}

	// Control, calls and checks.
	op_TEST:
		CHKD(OPA);
		pc += regd[OPA] == int32_t(OPBC) ? 1 : 2;
		DISPATCH();
	op_TESTN:
		CHKD(OPA);
		pc += regd[OPA] == -int32_t(OPBC) ? 1 : 2;
		DISPATCH();
	op_JMP:
		TAKE_BRANCH(pc + 1 + OPABC);
	op_IJMP:
	{
		CHKD(OPA);
		const uint32_t* target = pc + 1 + regd[OPA];
		VM_CHECK(target >= act->Func->Instructions && target < act->Func->Instructions + act->Func->InstructionCount);
		VM_CHECK(VM_OP(*target) == OP_JMP);
		target += 1 + VM_ABC(*target);
		if (target <= pc)
		{
			COUNT_WORK();
		}
		pc = target;
		DISPATCH();
	}
	op_PARAM:
	{
		const int index = OPBC;
		VMValue* slot = act->ParamTop;
		CHKPARAM(0);
		// Integers and pointers are most arguments: they skip the jump table.
		if (OPA == REGT_INT)
		{
			CHKD(index);
			slot->i = regd[index];
			act->ParamTop = slot + 1;
			NEXT();
		}
		if (OPA == REGT_POINTER)
		{
			CHKA(index);
			slot->a = act->RegA[index];
			act->ParamTop = slot + 1;
			NEXT();
		}
		switch (OPA)
		{
		case 0: CHKD(index); slot->i = regd[index]; break;
		case 1: CHKF(index); slot->f = act->RegF[index]; break;
		case 2: CHKS(index); slot->a = &act->RegS[index]; break;
		case 3: CHKA(index); slot->a = act->RegA[index]; break;
		case 4: CHKKD(index); slot->i = act->KonstD[index]; break;
		case 5: CHKKF(index); slot->f = act->KonstF[index]; break;
		case 6: CHKKS(index); slot->a = const_cast<FString*>(&act->KonstS[index]); break;
		case 7: CHKKA(index); slot->a = act->KonstA[index]; break;
		case 1 | REGT_MULTIREG2:
		case 1 | REGT_MULTIREG3:
		case 1 | REGT_MULTIREG4:
		{
			const int count = OPA == (1 | REGT_MULTIREG2) ? 2 : OPA == (1 | REGT_MULTIREG3) ? 3 : 4;
			CHKPARAM(count - 1);
			CHKF(index + count - 1);
			for (int i = 0; i < count; ++i)
			{
				slot[i].f = act->RegF[index + i];
			}
			slot += count - 1;
			break;
		}
		case REGT_ADDROF | 0: CHKD(index); slot->a = &regd[index]; break;
		case REGT_ADDROF | 1: CHKF(index); slot->a = &act->RegF[index]; break;
		case REGT_ADDROF | 2: CHKS(index); slot->a = &act->RegS[index]; break;
		case REGT_ADDROF | 3: CHKA(index); slot->a = &act->RegA[index]; break;
		case REGT_NIL: slot->a = nullptr; break;
		case REGT_ADDROF | 1 | REGT_MULTIREG2:
		case REGT_ADDROF | 1 | REGT_MULTIREG3:
		case REGT_ADDROF | 1 | REGT_MULTIREG4:
			I_Error("REGT_ADDROF not implemented for vectors\n");
		default:
			break;
		}
		act->ParamTop = slot + 1;
		NEXT();
	}
	op_PARAMI:
		CHKPARAM(0);
		act->ParamTop->i = OPABC;
		act->ParamTop++;
		NEXT();
	// The two call ops differ only in where the callee comes from; each
	// takes it without testing which op it is.
	op_CALL:
		CHKA(OPA);
		callee = static_cast<VMFunction*>(act->RegA[OPA]);
		goto call_callee;
	op_CALL_K:
		CHKKA(OPA);
		callee = static_cast<VMFunction*>(act->KonstA[OPA]);
	call_callee:
	{
		const int numargs = OPB;
		const int numresults = OPC;
		VM_CHECK_AS(numargs <= act->ParamTop - act->Params, numargs <= frame->NumParam);
		VM_CHECK(numresults <= MAX_RETURNS);
		if (callee == nullptr)
		{
			ThrowAbortException(X_READ_NIL, "Attempt to call a null function");
		}
		const bool inlineCall = callee->CallEntry == &Exec && act < activations + InlineDepth;
		// An inline callee writes its results straight into the registers the
		// result words name, so the checked engine only checks them here;
		// other callees get result slots, only the slots they may write.
		if (inlineCall)
		{
			for (int i = 0; Checked && i < numresults; ++i)
			{
				const uint32_t result = pc[1 + i];
				const int type = VM_B(result), reg = VM_C(result);
				VM_CHECK(VM_OP(result) == OP_RESULT);
				VM_CHECK(!(type & REGT_KONST));
				switch (type & REGT_TYPE)
				{
				case 0: CHKD(reg); break;
				case 1: CHKF(reg + ((type & REGT_MULTIREG4) ? 3 : (type & REGT_MULTIREG3) ? 2 : (type & REGT_MULTIREG2) ? 1 : 0)); break;
				case 2: CHKS(reg); break;
				default: CHKA(reg); break;
				}
			}
			COUNT_WORK();
			auto* const script = static_cast<VMScriptFunction*>(callee);
			Activation* next = EnterPlainCall(act, pc, script, stack, filled);
			if (next == nullptr)
			{
				next = EnterScriptCall(act, pc, script, stack);
			}
			act = next;
			regd = next->RegD;
			// Taken from the record: the callee held across the entry's
			// out-of-line call would keep the work count out of its register.
			pc = next->Func->Instructions;
			DISPATCH();
		}
		stack->WorkLeft = workLeft;
		CallOutOfLine(act, pc, callee);
		workLeft = stack->WorkLeft;
		pc += 1 + OPC;
		DISPATCH();
	}
	op_VTBL:
	{
		CHKA(OPA); CHKA(OPB);
		PClass* cls = reinterpret_cast<DObject*>(ReadBase(act->RegA[OPB]))->GetClass();
		if (cls->Virtuals.Size() == 0)
		{
			ThrowAbortException(X_OTHER, "Attempted to call an invalid virtual function in class %s", cls->TypeName());
		}
		VM_CHECK(OPC < cls->Virtuals.Size());
		act->RegA[OPA] = cls->Virtuals[OPC];
		NEXT();
	}
	op_SCOPE:
	{
		CHKA(OPA); CHKKA(OPC);
		auto* object = reinterpret_cast<DObject*>(ReadBase(act->RegA[OPA]));
		FScopeBarrier::ValidateCall(object->GetClass(), static_cast<VMFunction*>(act->KonstA[OPC]), int(OPB) - 1);
		NEXT();
	}
	op_RESULT:
		NEXT();
	op_RET:
	{
		// The common last word of an inline callee: one integer register as
		// its only result into an integer register of the caller (A is slot
		// 0 with the final bit, B the integer kind). The call
		// checked the result word's register against the caller's counts
		// already. A frame popped by moving the fill back calls nothing
		// here, so GCC keeps this path's values in machine registers; the
		// other frames and results take the general way below. Only inline
		// callees pop by the fill, never the entry's own function.
		if ((WORD & 0x00FFFF00) == 0x00008000 && act->PopByFill) [[likely]]
		{
			Activation* const caller = act - 1;
			const uint32_t* const call = caller->CallPC;
			if (act->NumRet > 0 && VM_B(call[1]) == REGT_INT) [[likely]]
			{
				const uint32_t result = call[1];
				CHKD(OPC);
				const int32_t value = regd[OPC];
				VMFrameStack::BlockHeader* const block = stack->TopBlock;
				block->LastFrame = caller->Frame;
				block->Fill = reinterpret_cast<uint8_t*>(act->Frame);
				act = caller;
				regd = caller->RegD;
				regd[VM_C(result)] = value;
				pc = call + 1 + VM_C(call[0]);
				DISPATCH();
			}
		}
		const int type = OPB;
		if (type == REGT_NIL)
		{
			RETURN_FROM_FUNCTION(0);
		}
		const int slot = OPA & 0x7F;
		VM_CHECK(act > activations || act->Ret != nullptr || act->NumRet == 0);
		if (slot < act->NumRet)
		{
			VMReturn target = act > activations ? CallerResult(act[-1], slot) : act->Ret[slot];
			const int reg = OPC;
			VM_CHECK((type & ~REGT_KONST) == target.RegType);
			const bool konst = (type & REGT_KONST) != 0;
			switch (type & REGT_TYPE)
			{
			case 0:
				VM_CHECK(!(type & REGT_MULTIREG));
				if (konst) { CHKKD(reg); target.SetInt(act->KonstD[reg]); }
				else { CHKD(reg); target.SetInt(regd[reg]); }
				break;
			case 1:
			{
				const int count = (type & REGT_MULTIREG4) ? 4 : (type & REGT_MULTIREG3) ? 3 : (type & REGT_MULTIREG2) ? 2 : 1;
				if (konst) { CHKKF(reg + count - 1); target.SetVector(&act->KonstF[reg], count); }
				else { CHKF(reg + count - 1); target.SetVector(&act->RegF[reg], count); }
				break;
			}
			case 2:
				VM_CHECK(!(type & REGT_MULTIREG));
				if (konst) { CHKKS(reg); target.SetString(act->KonstS[reg]); }
				else { CHKS(reg); target.SetString(act->RegS[reg]); }
				break;
			default:
				VM_CHECK(!(type & REGT_MULTIREG));
				if (konst) { CHKKA(reg); target.SetPointer(act->KonstA[reg]); }
				else { CHKA(reg); target.SetPointer(act->RegA[reg]); }
				break;
			}
		}
		if (OPA & 0x80)
		{
			RETURN_FROM_FUNCTION(std::min(slot + 1, act->NumRet));
		}
		NEXT();
	}
	op_RETI:
	{
		const int slot = OPA & 0x7F;
		VM_CHECK(act > activations || act->Ret != nullptr || act->NumRet == 0);
		if (slot < act->NumRet)
		{
			VMReturn target = act > activations ? CallerResult(act[-1], slot) : act->Ret[slot];
			VM_CHECK(target.RegType == 0);
			target.SetInt(OPSBC);
		}
		if (OPA & 0x80)
		{
			RETURN_FROM_FUNCTION(std::min(slot + 1, act->NumRet));
		}
		NEXT();
	}
	op_THROW:
		ThrowAbortException(EVMAbortException(OPBC), nullptr);
	op_BOUND:
	op_BOUND_K:
	op_BOUND_R:
	{
		CHKD(OPA);
		int32_t bound;
		if (VM_OP(WORD) == OP_BOUND)
		{
			bound = int32_t(OPBC);
		}
		else if (VM_OP(WORD) == OP_BOUND_K)
		{
			CHKKD(OPBC);
			bound = act->KonstD[OPBC];
		}
		else
		{
			CHKD(OPB);
			bound = regd[OPB];
		}
		const int32_t index = regd[OPA];
		if (index >= bound)
		{
			ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Size = %u, current index = %u\n", unsigned(bound), unsigned(index));
		}
		if (index < 0)
		{
			ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Negative current index = %i\n", index);
		}
		NEXT();
	}

	// Strings.
	op_CONCAT:
		// No named FString local in any handler: a computed goto leaves the
		// scope without running destructors.
		CHKS(OPA); CHKS(OPB); CHKS(OPC);
		VMCheckStringLength(act->RegS[OPB].Len() + act->RegS[OPC].Len());
		act->RegS[OPA] = act->RegS[OPB] + act->RegS[OPC];
		NEXT();
	op_LENS:
		CHKD(OPA); CHKS(OPB);
		regd[OPA] = int32_t(act->RegS[OPB].Len());
		NEXT();
	op_CMPS:
	{
		const int flags = OPA;
		VM_CHECK(((flags & CMP_METHOD_MASK) >> 1) <= 2);
		const FString* left;
		const FString* right;
		if (flags & CMP_BK) { CHKKS(OPB); left = &act->KonstS[OPB]; }
		else { CHKS(OPB); left = &act->RegS[OPB]; }
		if (flags & CMP_CK) { CHKKS(OPC); right = &act->KonstS[OPC]; }
		else { CHKS(OPC); right = &act->RegS[OPC]; }
		COMPARE_AND_JUMP(StringCompare(*left, *right, flags));
	}

	// Integer arithmetic.
#define INT_OP_RR(expr) CHKD3(OPA, OPB, OPC); { const int32_t x = regd[OPB], y = regd[OPC]; regd[OPA] = (expr); } NEXT();
#define INT_OP_RK(expr) CHKD(OPA); CHKD(OPB); CHKKD(OPC); { const int32_t x = regd[OPB], y = act->KonstD[OPC]; regd[OPA] = (expr); } NEXT();
#define INT_OP_KR(expr) CHKD(OPA); CHKKD(OPB); CHKD(OPC); { const int32_t x = act->KonstD[OPB], y = regd[OPC]; regd[OPA] = (expr); } NEXT();
#define INT_OP_RI(expr) CHKD2(OPA, OPB); { const int32_t x = regd[OPB]; const int32_t y = int32_t(OPC); regd[OPA] = (expr); } NEXT();
	op_SLL_RR: INT_OP_RR(int32_t(uint32_t(x) << (y & 31)))
	op_SLL_RI: VM_CHECK(OPC <= 31); INT_OP_RI(int32_t(uint32_t(x) << (y & 31)))
	op_SLL_KR: INT_OP_KR(int32_t(uint32_t(x) << (y & 31)))
	op_SRL_RR: INT_OP_RR(int32_t(uint32_t(x) >> (y & 31)))
	op_SRL_RI: VM_CHECK(OPC <= 31); INT_OP_RI(int32_t(uint32_t(x) >> (y & 31)))
	op_SRL_KR: INT_OP_KR(int32_t(uint32_t(x) >> (y & 31)))
	op_SRA_RR: INT_OP_RR(x >> (y & 31))
	op_SRA_RI: VM_CHECK(OPC <= 31); INT_OP_RI(x >> (y & 31))
	op_SRA_KR: INT_OP_KR(x >> (y & 31))
	op_ADD_RR: INT_OP_RR(WrapAdd(x, y))
	op_ADD_RK: INT_OP_RK(WrapAdd(x, y))
	op_ADDI:
		CHKD2(OPA, OPB);
		regd[OPA] = WrapAdd(regd[OPB], int8_t(OPC));
		NEXT();
	op_SUB_RR: INT_OP_RR(WrapSub(x, y))
	op_SUB_RK: INT_OP_RK(WrapSub(x, y))
	op_SUB_KR: INT_OP_KR(WrapSub(x, y))
	op_MUL_RR: INT_OP_RR(WrapMul(x, y))
	op_MUL_RK: INT_OP_RK(WrapMul(x, y))
	op_DIV_RR: INT_OP_RR(IntDiv(x, y))
	op_DIV_RK: INT_OP_RK(IntDiv(x, y))
	op_DIV_KR: INT_OP_KR(IntDiv(x, y))
	op_DIVU_RR: INT_OP_RR(int32_t(UIntDiv(uint32_t(x), uint32_t(y))))
	op_DIVU_RK: INT_OP_RK(int32_t(UIntDiv(uint32_t(x), uint32_t(y))))
	op_DIVU_KR: INT_OP_KR(int32_t(UIntDiv(uint32_t(x), uint32_t(y))))
	op_MOD_RR: INT_OP_RR(IntMod(x, y))
	op_MOD_RK: INT_OP_RK(IntMod(x, y))
	op_MOD_KR: INT_OP_KR(IntMod(x, y))
	op_MODU_RR: INT_OP_RR(int32_t(UIntMod(uint32_t(x), uint32_t(y))))
	op_MODU_RK: INT_OP_RK(int32_t(UIntMod(uint32_t(x), uint32_t(y))))
	op_MODU_KR: INT_OP_KR(int32_t(UIntMod(uint32_t(x), uint32_t(y))))
	op_AND_RR: INT_OP_RR(x & y)
	op_AND_RK: INT_OP_RK(x & y)
	op_OR_RR: INT_OP_RR(x | y)
	op_OR_RK: INT_OP_RK(x | y)
	op_XOR_RR: INT_OP_RR(x ^ y)
	op_XOR_RK: INT_OP_RK(x ^ y)
	op_MIN_RR: INT_OP_RR(x < y ? x : y)
	op_MIN_RK: INT_OP_RK(x < y ? x : y)
	op_MAX_RR: INT_OP_RR(x > y ? x : y)
	op_MAX_RK: INT_OP_RK(x > y ? x : y)
	op_MINU_RR: INT_OP_RR(uint32_t(x) < uint32_t(y) ? x : y)
	op_MINU_RK: INT_OP_RK(uint32_t(x) < uint32_t(y) ? x : y)
	op_MAXU_RR: INT_OP_RR(uint32_t(x) > uint32_t(y) ? x : y)
	op_MAXU_RK: INT_OP_RK(uint32_t(x) > uint32_t(y) ? x : y)
	op_ABS: CHKD(OPA); CHKD(OPB); regd[OPA] = regd[OPB] < 0 ? WrapNeg(regd[OPB]) : regd[OPB]; NEXT();
	op_NEG: CHKD(OPA); CHKD(OPB); regd[OPA] = WrapNeg(regd[OPB]); NEXT();
	op_NOT: CHKD(OPA); CHKD(OPB); regd[OPA] = ~regd[OPB]; NEXT();
#undef INT_OP_RR
#undef INT_OP_RK
#undef INT_OP_KR
#undef INT_OP_RI

	// Integer compare-and-jump.
	op_EQ_R: CHKD2(OPB, OPC); COMPARE_AND_JUMP(regd[OPB] == regd[OPC]);
	op_EQ_K: CHKD(OPB); CHKKD(OPC); COMPARE_AND_JUMP(regd[OPB] == act->KonstD[OPC]);
	op_LT_RR: CHKD2(OPB, OPC); COMPARE_AND_JUMP(regd[OPB] < regd[OPC]);
	op_LT_RK: CHKD(OPB); CHKKD(OPC); COMPARE_AND_JUMP(regd[OPB] < act->KonstD[OPC]);
	op_LT_KR: CHKKD(OPB); CHKD(OPC); COMPARE_AND_JUMP(act->KonstD[OPB] < regd[OPC]);
	op_LE_RR: CHKD2(OPB, OPC); COMPARE_AND_JUMP(regd[OPB] <= regd[OPC]);
	op_LE_RK: CHKD(OPB); CHKKD(OPC); COMPARE_AND_JUMP(regd[OPB] <= act->KonstD[OPC]);
	op_LE_KR: CHKKD(OPB); CHKD(OPC); COMPARE_AND_JUMP(act->KonstD[OPB] <= regd[OPC]);
	op_LTU_RR: CHKD2(OPB, OPC); COMPARE_AND_JUMP(uint32_t(regd[OPB]) < uint32_t(regd[OPC]));
	op_LTU_RK: CHKD(OPB); CHKKD(OPC); COMPARE_AND_JUMP(uint32_t(regd[OPB]) < uint32_t(act->KonstD[OPC]));
	op_LTU_KR: CHKKD(OPB); CHKD(OPC); COMPARE_AND_JUMP(uint32_t(act->KonstD[OPB]) < uint32_t(regd[OPC]));
	op_LEU_RR: CHKD2(OPB, OPC); COMPARE_AND_JUMP(uint32_t(regd[OPB]) <= uint32_t(regd[OPC]));
	op_LEU_RK: CHKD(OPB); CHKKD(OPC); COMPARE_AND_JUMP(uint32_t(regd[OPB]) <= uint32_t(act->KonstD[OPC]));
	op_LEU_KR: CHKKD(OPB); CHKD(OPC); COMPARE_AND_JUMP(uint32_t(act->KonstD[OPB]) <= uint32_t(regd[OPC]));

	// Float arithmetic.
#define FLT_OP_RR(expr) CHKF(OPA); CHKF(OPB); CHKF(OPC); { const double x = act->RegF[OPB], y = act->RegF[OPC]; act->RegF[OPA] = (expr); } NEXT();
#define FLT_OP_RK(expr) CHKF(OPA); CHKF(OPB); CHKKF(OPC); { const double x = act->RegF[OPB], y = act->KonstF[OPC]; act->RegF[OPA] = (expr); } NEXT();
#define FLT_OP_KR(expr) CHKF(OPA); CHKKF(OPB); CHKF(OPC); { const double x = act->KonstF[OPB], y = act->RegF[OPC]; act->RegF[OPA] = (expr); } NEXT();
	op_ADDF_RR: FLT_OP_RR(x + y)
	op_ADDF_RK: FLT_OP_RK(x + y)
	op_SUBF_RR: FLT_OP_RR(x - y)
	op_SUBF_RK: FLT_OP_RK(x - y)
	op_SUBF_KR: FLT_OP_KR(x - y)
	op_MULF_RR: FLT_OP_RR(x * y)
	op_MULF_RK: FLT_OP_RK(x * y)
	op_DIVF_RR: FLT_OP_RR(FloatDiv(x, y))
	op_DIVF_RK: FLT_OP_RK(FloatDiv(x, y))
	op_DIVF_KR: FLT_OP_KR(FloatDiv(x, y))
	op_MODF_RR: FLT_OP_RR(FloatMod(x, y))
	op_MODF_RK: FLT_OP_RK(FloatMod(x, y))
	op_MODF_KR: FLT_OP_KR(FloatMod(x, y))
	op_POWF_RR: FLT_OP_RR(dm_pow(x, y))
	op_POWF_RK: FLT_OP_RK(dm_pow(x, y))
	op_POWF_KR: FLT_OP_KR(dm_pow(x, y))
	op_MINF_RR: FLT_OP_RR(x < y ? x : y)
	op_MINF_RK: FLT_OP_RK(x < y ? x : y)
	op_MAXF_RR: FLT_OP_RR(x > y ? x : y)
	op_MAXF_RK: FLT_OP_RK(x > y ? x : y)
	op_ATAN2: FLT_OP_RR(dm_atan2(x, y) * RadiansToDegrees)
#undef FLT_OP_RR
#undef FLT_OP_RK
#undef FLT_OP_KR
	op_FLOP:
		CHKF(OPA); CHKF(OPB); VM_CHECK(OPC < FLOP_COUNT);
		act->RegF[OPA] = DoFlop(OPC, act->RegF[OPB]);
		NEXT();

	// Float compare-and-jump.
	op_EQF_R: CHKF(OPB); CHKF(OPC); COMPARE_AND_JUMP(FloatEqual(act->RegF[OPB], act->RegF[OPC], OPA));
	op_EQF_K: CHKF(OPB); CHKKF(OPC); COMPARE_AND_JUMP(FloatEqual(act->RegF[OPB], act->KonstF[OPC], OPA));
	op_LTF_RR: CHKF(OPB); CHKF(OPC); COMPARE_AND_JUMP(FloatLess(act->RegF[OPB], act->RegF[OPC], OPA));
	op_LTF_RK: CHKF(OPB); CHKKF(OPC); COMPARE_AND_JUMP(FloatLess(act->RegF[OPB], act->KonstF[OPC], OPA));
	op_LTF_KR: CHKKF(OPB); CHKF(OPC); COMPARE_AND_JUMP(FloatLess(act->KonstF[OPB], act->RegF[OPC], OPA));
	op_LEF_RR: CHKF(OPB); CHKF(OPC); COMPARE_AND_JUMP(FloatLessEqual(act->RegF[OPB], act->RegF[OPC], OPA));
	op_LEF_RK: CHKF(OPB); CHKKF(OPC); COMPARE_AND_JUMP(FloatLessEqual(act->RegF[OPB], act->KonstF[OPC], OPA));
	op_LEF_KR: CHKKF(OPB); CHKF(OPC); COMPARE_AND_JUMP(FloatLessEqual(act->KonstF[OPB], act->RegF[OPC], OPA));

	// Vectors and quaternions. Results go through a temporary so that
	// overlapping operand groups read their inputs before any write.
#define VEC_NEG(n) { CHKF(OPA + n - 1); CHKF(OPB + n - 1); double t[n]; for (int i = 0; i < n; ++i) t[i] = -act->RegF[OPB + i]; memcpy(&act->RegF[OPA], t, sizeof(t)); NEXT(); }
#define VEC_BIN(n, op) { CHKF(OPA + n - 1); CHKF(OPB + n - 1); CHKF(OPC + n - 1); double t[n]; for (int i = 0; i < n; ++i) t[i] = act->RegF[OPB + i] op act->RegF[OPC + i]; memcpy(&act->RegF[OPA], t, sizeof(t)); NEXT(); }
#define VEC_DOT(n) { CHKF(OPA); CHKF(OPB + n - 1); CHKF(OPC + n - 1); double sum = 0; for (int i = 0; i < n; ++i) sum += act->RegF[OPB + i] * act->RegF[OPC + i]; act->RegF[OPA] = sum; NEXT(); }
#define VEC_SCALE_R(n, op) { CHKF(OPA + n - 1); CHKF(OPB + n - 1); CHKF(OPC); const double s = act->RegF[OPC]; double t[n]; for (int i = 0; i < n; ++i) t[i] = act->RegF[OPB + i] op s; memcpy(&act->RegF[OPA], t, sizeof(t)); NEXT(); }
#define VEC_SCALE_K(n, op) { CHKF(OPA + n - 1); CHKF(OPB + n - 1); CHKKF(OPC); const double s = act->KonstF[OPC]; double t[n]; for (int i = 0; i < n; ++i) t[i] = act->RegF[OPB + i] op s; memcpy(&act->RegF[OPA], t, sizeof(t)); NEXT(); }
#define VEC_LEN(n) { CHKF(OPA); CHKF(OPB + n - 1); double sum = 0; for (int i = 0; i < n; ++i) sum += act->RegF[OPB + i] * act->RegF[OPB + i]; act->RegF[OPA] = dm_sqrt(sum); NEXT(); }
#define VEC_EQ_R(n) { CHKF(OPB + n - 1); CHKF(OPC + n - 1); COMPARE_AND_JUMP(VectorEqual(&act->RegF[OPB], &act->RegF[OPC], n, OPA)); }
#define VEC_EQ_K(n) { CHKF(OPB + n - 1); CHKKF(OPC + n - 1); COMPARE_AND_JUMP(VectorEqual(&act->RegF[OPB], &act->KonstF[OPC], n, OPA)); }
	op_NEGV2: VEC_NEG(2)
	op_ADDV2_RR: VEC_BIN(2, +)
	op_SUBV2_RR: VEC_BIN(2, -)
	op_DOTV2_RR: VEC_DOT(2)
	op_MULVF2_RR: VEC_SCALE_R(2, *)
	op_MULVF2_RK: VEC_SCALE_K(2, *)
	op_DIVVF2_RR: VEC_SCALE_R(2, /)
	op_DIVVF2_RK: VEC_SCALE_K(2, /)
	op_LENV2: VEC_LEN(2)
	op_EQV2_R: VEC_EQ_R(2)
	op_EQV2_K: VEC_EQ_K(2)
	op_NEGV3: VEC_NEG(3)
	op_ADDV3_RR: VEC_BIN(3, +)
	op_SUBV3_RR: VEC_BIN(3, -)
	op_DOTV3_RR: VEC_DOT(3)
	op_CROSSV_RR:
	{
		CHKF(OPA + 2); CHKF(OPB + 2); CHKF(OPC + 2);
		const double* b = &act->RegF[OPB];
		const double* c = &act->RegF[OPC];
		const double t[3] = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2], b[0] * c[1] - b[1] * c[0]};
		memcpy(&act->RegF[OPA], t, sizeof(t));
		NEXT();
	}
	op_MULVF3_RR: VEC_SCALE_R(3, *)
	op_MULVF3_RK: VEC_SCALE_K(3, *)
	op_DIVVF3_RR: VEC_SCALE_R(3, /)
	op_DIVVF3_RK: VEC_SCALE_K(3, /)
	op_LENV3: VEC_LEN(3)
	op_EQV3_R: VEC_EQ_R(3)
	op_EQV3_K: VEC_EQ_K(3)
	op_NEGV4: VEC_NEG(4)
	op_ADDV4_RR: VEC_BIN(4, +)
	op_SUBV4_RR: VEC_BIN(4, -)
	op_DOTV4_RR: VEC_DOT(4)
	op_MULVF4_RR: VEC_SCALE_R(4, *)
	op_MULVF4_RK: VEC_SCALE_K(4, *)
	op_DIVVF4_RR: VEC_SCALE_R(4, /)
	op_DIVVF4_RK: VEC_SCALE_K(4, /)
	op_LENV4: VEC_LEN(4)
	op_EQV4_R: VEC_EQ_R(4)
	op_EQV4_K: VEC_EQ_K(4)
#undef VEC_NEG
#undef VEC_BIN
#undef VEC_DOT
#undef VEC_SCALE_R
#undef VEC_SCALE_K
#undef VEC_LEN
#undef VEC_EQ_R
#undef VEC_EQ_K
	op_MULQQ_RR:
	{
		CHKF(OPA + 3); CHKF(OPB + 3); CHKF(OPC + 3);
		const double bx = act->RegF[OPB], by = act->RegF[OPB + 1], bz = act->RegF[OPB + 2], bw = act->RegF[OPB + 3];
		const double cx = act->RegF[OPC], cy = act->RegF[OPC + 1], cz = act->RegF[OPC + 2], cw = act->RegF[OPC + 3];
		act->RegF[OPA] = bw * cx + bx * cw + by * cz - bz * cy;
		act->RegF[OPA + 1] = bw * cy - bx * cz + by * cw + bz * cx;
		act->RegF[OPA + 2] = bw * cz + bx * cy - by * cx + bz * cw;
		act->RegF[OPA + 3] = bw * cw - bx * cx - by * cy - bz * cz;
		NEXT();
	}
	op_MULQV3_RR:
	{
		CHKF(OPA + 2); CHKF(OPB + 3); CHKF(OPC + 2);
		const double qx = act->RegF[OPB], qy = act->RegF[OPB + 1], qz = act->RegF[OPB + 2], qw = act->RegF[OPB + 3];
		const double vx = act->RegF[OPC], vy = act->RegF[OPC + 1], vz = act->RegF[OPC + 2];
		// q * (v, 0)
		const double px = qw * vx + qy * vz - qz * vy;
		const double py = qw * vy - qx * vz + qz * vx;
		const double pz = qw * vz + qx * vy - qy * vx;
		const double pw = -qx * vx - qy * vy - qz * vz;
		// ... * conjugate(q)
		act->RegF[OPA] = pw * -qx + px * qw + py * -qz - pz * -qy;
		act->RegF[OPA + 1] = pw * -qy - px * -qz + py * qw + pz * -qx;
		act->RegF[OPA + 2] = pw * -qz + px * -qy - py * -qx + pz * qw;
		NEXT();
	}

	// Pointers.
	op_ADDA_RR:
		CHKA(OPA); CHKA(OPB); CHKD(OPC);
		act->RegA[OPA] = act->RegA[OPB] == nullptr ? nullptr : static_cast<uint8_t*>(act->RegA[OPB]) + regd[OPC];
		NEXT();
	op_ADDA_RK:
		CHKA(OPA); CHKA(OPB); CHKKD(OPC);
		act->RegA[OPA] = act->RegA[OPB] == nullptr ? nullptr : static_cast<uint8_t*>(act->RegA[OPB]) + act->KonstD[OPC];
		NEXT();
	op_SUBA:
		CHKD(OPA); CHKA(OPB); CHKA(OPC);
		regd[OPA] = int32_t(uint32_t(reinterpret_cast<uintptr_t>(act->RegA[OPB]) - reinterpret_cast<uintptr_t>(act->RegA[OPC])));
		NEXT();
	op_EQA_R: CHKA(OPB); CHKA(OPC); COMPARE_AND_JUMP(act->RegA[OPB] == act->RegA[OPC]);
	op_EQA_K: CHKA(OPB); CHKKA(OPC); COMPARE_AND_JUMP(act->RegA[OPB] == act->KonstA[OPC]);
	op_NULLCHECK:
		CHKA(OPA);
		WriteBase(act->RegA[OPA]);
		NEXT();
	}
	catch (CVMAbortException& error)
	{
		KeepWorkCount(stack, workLeft);
		// Every inline call adds its line and leaves the frame stack as its
		// own interpreter entry would have.
		VMAddScriptPlace(error, act->Func, pc);
		VMMaybePrintMessage(error);
		for (;;)
		{
			VMScriptFunction* const func = act->Func;
			CVMAbortException::stacktrace.AppendFormat("Called from %s at %s, line %d\n", func->DisplayName,
				func->SourceFile.GetChars(), func->PCToLine(pc));
			if (act == activations)
			{
				break;
			}
			stack->PopFrame();
			--act;
			pc = act->CallPC;
		}
		throw;
	}
	catch (...)
	{
		KeepWorkCount(stack, workLeft);
		for (; act > activations; --act)
		{
			stack->PopFrame();
		}
		throw;
	}
#undef RETURN_FROM_FUNCTION
}

int Exec(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret)
{
	VMCalls[0]++;
	auto* sfunc = static_cast<VMScriptFunction*>(func);
	VM_CHECK(!(func->VarFlags & VARF_Native) && "Only script functions should ever reach VMExec");
	// Reading ArgCount slots from a shorter argument array would run off its
	// end; the call is refused before a frame exists.
	if (numparams < sfunc->ArgCount)
	{
		ThrowAbortException(X_OTHER, "Not enough arguments for %s (%d given, %d expected)", sfunc->DisplayName,
			numparams, int(sfunc->ArgCount));
	}
	if (sfunc->ArgCount > 0 && sfunc->ArgRegTypes == nullptr)
	{
		ThrowAbortException(X_OTHER, "%s has no argument register types", sfunc->DisplayName);
	}
	VMFrameStack& stack = GlobalVMStack;
	// A call from native code outside any script starts the work count
	// afresh; one from a script or a native it called goes on with it.
	if (stack.Entries == 0)
	{
		stack.WorkLeft = VMRunawayLimit;
	}
	else
	{
		if (stack.Entries >= VMMaxEntries)
		{
			VMStackOverflow(sfunc);
		}
		if (--stack.WorkLeft < 0)
		{
			VMRunaway(sfunc, sfunc->Instructions);
		}
	}
	VMFrame* frame = stack.AllocFrame(sfunc);
	stack.Entries++;
	try
	{
		VMFillParams(params, frame, numparams);
		const int results = ExecScriptFunc(&stack, ret, numret);
		stack.PopFrame();
		stack.Entries--;
		return results;
	}
	catch (...)
	{
		stack.PopFrame();
		stack.Entries--;
		throw;
	}
}

#undef VM_CHECK
#undef VM_CHECK_AS
#undef CHKD
#undef CHKF
#undef CHKS
#undef CHKA
#undef CHKKD
#undef CHKKF
#undef CHKKS
#undef CHKKA
#undef CHKPARAM
#undef WORD
#undef OPA
#undef OPB
#undef OPC
#undef OPBC
#undef OPSBC
#undef OPABC
#undef DISPATCH
#undef NEXT
#undef COMPARE_AND_JUMP
#undef COUNT_WORK
#undef TAKE_BRANCH
#undef LOAD_ADDR_K
#undef LOAD_ADDR_R
#undef STORE_ADDR_K
#undef STORE_ADDR_R
