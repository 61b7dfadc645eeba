// The p-code interpreter: one pass of a running script, with the stack,
// arithmetic, control-flow, call and variable p-codes.
//
// Every code position the run reads, jumps to or calls into is checked
// against the active module's bytes, and call frames live on a native stack
// of their own: the value stack is script-writable, so nothing the run
// follows may be kept there.

#include <cstddef>
#include <cstring>

#include "level/behavior_container.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/tag_iterators.h"
#include "simulation/mapscripts/acs/actor_operations.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/script_library.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/polyobject_movers.h"
#include "utility/dmath.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/string_table.h"
#include "world/actor.h"

void ACSMemoryFault()
{
	I_Error("Out of bounds memory access in ACS VM");
}

void ACSLocalFault()
{
	I_Error("Out of bounds access to local variables in ACS VM");
}

int32_t DoubleToACS(double value)
{
	return int32_t(DM_RoundToLow32(value * 65536.0));
}

int32_t RandomBetween(int32_t a, int32_t b)
{
	const int32_t low = a < b ? a : b;
	const int32_t high = a < b ? b : a;
	const uint32_t range = uint32_t(high) - uint32_t(low) + 1;
	const uint32_t offset = range == 0 ? 0 : pr_acs.GenRand32() % range;
	return int32_t(uint32_t(low) + offset);
}

namespace
{

constexpr uint32_t COMPATF2_SCRIPTWAIT = 0x800;

inline int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// INT32_MIN / -1 would trap; its two's complement answer is INT32_MIN.
inline int32_t WrapDiv(int32_t a, int32_t b) { return b == -1 ? int32_t(0u - uint32_t(a)) : a / b; }
inline int32_t WrapMod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int32_t ShiftLeft(int32_t a, int32_t b) { return int32_t(uint32_t(a) << (b & 31)); }
inline int32_t ShiftRight(int32_t a, int32_t b) { return a >> (b & 31); }

int32_t FixedMul(int32_t a, int32_t b)
{
	return int32_t(uint32_t(uint64_t((int64_t(a) * b) >> 16)));
}

int32_t FixedDiv(int32_t a, int32_t b)
{
	const uint32_t magnitudeA = a < 0 ? 0u - uint32_t(a) : uint32_t(a);
	const uint32_t magnitudeB = b < 0 ? 0u - uint32_t(b) : uint32_t(b);
	if (magnitudeB <= (magnitudeA >> 15)) return (a ^ b) >= 0 ? INT32_MAX : INT32_MIN;
	return int32_t(uint32_t(uint64_t((int64_t(a) * 65536) / b)));
}

uint32_t ACSAngleToBAM(int32_t angle)
{
	return DegreesToBAM(double(angle) * 0.0054931640625);
}

int32_t VectorAngle(int32_t x, int32_t y)
{
	const double degrees = dm_atan2(double(y), double(x)) * 57.29577951308232;
	const uint32_t bam = DegreesToBAM(degrees);
	return int32_t(double(bam) * (360.0 / 4294967296.0) * (65536.0 / 360.0));
}

} // namespace

uint32_t ACSRunawayLimit = 2000000;

void FScriptRun::Call(int funcnum, FBehavior* from, bool discard)
{
	FBehavior* owner = nullptr;
	ACSFunctionRecord* function = from != nullptr ? from->GetFunction(funcnum, owner) : nullptr;
	if (function == nullptr)
	{
		Printf("Function %d in %s out of range\n", funcnum, DescribeACSScript(self->script).GetChars());
		self->state = DLevelScript::SCRIPT_PleaseRemove;
		return;
	}
	if (sp + function->LocalCount >= ACSStackLimitForCalls || frameCount >= ACSMaxCallFrames)
	{
		Printf("Out of stack space in %s\n", DescribeACSScript(self->script).GetChars());
		self->state = DLevelScript::SCRIPT_PleaseRemove;
		return;
	}
	if (function->Address >= uint32_t(owner->GetDataSize())) CodeFault();
	if (sp < function->ArgCount) ACSMemoryFault();
	const int first = sp - function->ArgCount;
	for (int i = 0; i < function->LocalCount; i++) stack.buffer[sp++] = 0;
	ACSCallFrame& frame = frames[frameCount++];
	frame.function = activeFunction;
	frame.module = module;
	frame.locals = locals;
	frame.localCount = localCount;
	frame.localArrays = localArrays;
	frame.returnAddress = uint32_t(reader.pc);
	frame.discard = discard;
	frame.runawayAtCall = runaway;
	frame.frameBase = int(sp);
	for (int i = 0; i < ACSCallFrameSlots; i++) stack.buffer[sp++] = 0;

	SetModule(owner);
	reader.pc = function->Address;
	locals = &stack.buffer[first];
	localCount = unsigned(function->ArgCount + function->LocalCount);
	localArrays = &function->LocalArrays;
	activeFunction = function;
}

void FScriptRun::Return(bool withValue)
{
	const int32_t value = withValue ? Pop() : 0;
	// A return outside any call, or from a function that popped into its
	// frame, has no caller to go back to.
	if (frameCount == 0 || activeFunction == nullptr) ACSMemoryFault();
	const ACSCallFrame& frame = frames[--frameCount];
	sp -= ACSCallFrameSlots;
	if (sp < frame.frameBase) ACSMemoryFault();
	if (ACSProfileInfo* profile = module->GetFunctionProfileData(activeFunction))
	{
		profile->AddRun(uint32_t(runaway - frame.runawayAtCall));
	}
	sp = int(locals - stack.buffer);
	activeFunction = frame.function;
	SetModule(frame.module);
	locals = frame.locals;
	localCount = frame.localCount;
	localArrays = frame.localArrays;
	reader.pc = frame.returnAddress;
	if (withValue && !frame.discard) Push(value);
}

void FScriptRun::CaseJump()
{
	reader.pc = (reader.pc + 3) & ~size_t(3);
	const int32_t count = int32_t(reader.Word());
	if (count < 0 || reader.pc + size_t(count) * 8 > reader.size) CodeFault();
	const size_t table = reader.pc;
	const int32_t value = Top();
	int low = 0, high = count - 1;
	while (low <= high)
	{
		const int mid = low + (high - low) / 2;
		reader.pc = table + size_t(mid) * 8;
		const int32_t caseValue = int32_t(reader.Word());
		if (caseValue == value)
		{
			const uint32_t target = reader.Word();
			sp--;
			Jump(target);
			return;
		}
		if (caseValue < value) low = mid + 1;
		else high = mid - 1;
	}
	reader.pc = table + size_t(count) * 8;
}

void FScriptRun::WaitForScript(int number, bool compatWait)
{
	self->statedata = number;
	DACSThinker* controller = ACSThinkerOf(self->Level);
	if (compatWait)
	{
		self->state = DLevelScript::SCRIPT_ScriptWait;
	}
	else
	{
		const bool running = controller != nullptr && controller->RunningScripts.CheckKey(number) != nullptr;
		self->state = running ? DLevelScript::SCRIPT_ScriptWait : DLevelScript::SCRIPT_ScriptWaitPre;
	}
	self->PutLast();
}

void FScriptRun::VariableOp(int pcode)
{
	const ACSVariableCode vc = ACSVariableCodes[pcode];
	const uint32_t k = reader.VarWidth();
	const bool isArray = vc.scope >= ACSScope::MapArray;
	const bool takesValue = vc.op != ACSVarOp::Push && vc.op != ACSVarOp::Inc && vc.op != ACSVarOp::Dec;

	int32_t* target = nullptr;
	switch (vc.scope)
	{
	case ACSScope::Local:
		if (k >= localCount) ACSLocalFault();
		target = &locals[k];
		break;
	case ACSScope::Map:
	case ACSScope::MapArray:
		if (k >= uint32_t(FBehavior::NUM_MAPVARS)) ACSMemoryFault();
		break;
	case ACSScope::World:
	case ACSScope::WorldArray:
		if (k >= uint32_t(NUM_WORLDVARS)) ACSMemoryFault();
		break;
	case ACSScope::Global:
	case ACSScope::GlobalArray:
		if (k >= uint32_t(NUM_GLOBALVARS)) ACSMemoryFault();
		break;
	default:
		break;
	}

	const int32_t value = takesValue ? Top() : 0;
	if ((vc.op == ACSVarOp::Div || vc.op == ACSVarOp::Mod) && value == 0)
	{
		self->state = vc.op == ACSVarOp::Div ? DLevelScript::SCRIPT_DivideBy0 : DLevelScript::SCRIPT_ModulusBy0;
		return;
	}
	const int32_t index = isArray ? Top(takesValue ? 2 : 1) : 0;

	switch (vc.scope)
	{
	case ACSScope::Map: target = module->MapVars[k]; break;
	case ACSScope::World: target = &WorldVariables[k]; break;
	case ACSScope::Global: target = &GlobalVariables[k]; break;
	case ACSScope::MapArray:
	{
		const uint32_t arraynum = uint32_t(*module->MapVars[k]);
		if (arraynum < uint32_t(module->GetTotalArrays()))
		{
			ACSArrayRecord* array = module->ArrayStore[arraynum];
			if (array != nullptr && uint32_t(index) < array->ArraySize) target = &array->Elements[uint32_t(index)];
		}
		break;
	}
	case ACSScope::WorldArray: target = &WorldArrays[k][index]; break;
	case ACSScope::GlobalArray: target = &GlobalArrays[k][index]; break;
	case ACSScope::LocalArray:
	{
		const int32_t slot = localArrays->Slot(k, uint32_t(index));
		if (slot >= 0)
		{
			if (uint32_t(slot) >= localCount) ACSLocalFault();
			target = &locals[slot];
		}
		break;
	}
	default: break;
	}

	if (vc.op == ACSVarOp::Push)
	{
		const int32_t current = target != nullptr ? *target : 0;
		if (isArray) Top() = current;
		else Push(current);
		return;
	}
	if (target != nullptr)
	{
		int32_t& x = *target;
		switch (vc.op)
		{
		case ACSVarOp::Assign: x = value; break;
		case ACSVarOp::Add: x = WrapAdd(x, value); break;
		case ACSVarOp::Sub: x = WrapSub(x, value); break;
		case ACSVarOp::Mul: x = WrapMul(x, value); break;
		case ACSVarOp::Div: x = WrapDiv(x, value); break;
		case ACSVarOp::Mod: x = WrapMod(x, value); break;
		case ACSVarOp::Inc: x = WrapAdd(x, 1); break;
		case ACSVarOp::Dec: x = WrapSub(x, 1); break;
		case ACSVarOp::And: x &= value; break;
		case ACSVarOp::Xor: x ^= value; break;
		case ACSVarOp::Or: x |= value; break;
		case ACSVarOp::Lsh: x = ShiftLeft(x, value); break;
		case ACSVarOp::Rsh: x = ShiftRight(x, value); break;
		case ACSVarOp::Push: break;
		}
	}
	sp -= (takesValue ? 1 : 0) + (isArray ? 1 : 0);
}

int DLevelScript::RunScript()
{
	DACSThinker* controller = ACSThinkerOf(Level);

	switch (state)
	{
	case SCRIPT_Delayed:
		if (--statedata > 0) return 1;
		state = SCRIPT_Running;
		break;
	case SCRIPT_TagWait:
	{
		FSectorTagIterator it(Level->tagManager, statedata);
		for (int secnum; (secnum = it.Next()) >= 0;)
		{
			sector_t& sector = Level->sectors[unsigned(secnum)];
			if (GC::ReadBarrier(sector.floordata) != nullptr || GC::ReadBarrier(sector.ceilingdata) != nullptr) return 1;
		}
		state = SCRIPT_Running;
		break;
	}
	case SCRIPT_PolyWait:
		if (!PO_Busy(Level, statedata)) state = SCRIPT_Running;
		break;
	case SCRIPT_ScriptWaitPre:
		if (controller != nullptr && controller->RunningScripts.CheckKey(statedata) != nullptr) state = SCRIPT_ScriptWait;
		break;
	case SCRIPT_ScriptWait:
		if (controller != nullptr && controller->RunningScripts.CheckKey(statedata) != nullptr) return 1;
		state = SCRIPT_Running;
		PutFirst();
		break;
	default:
		break;
	}
	// A run that executes nothing (suspended, still waiting, or marked for
	// removal from outside) still takes the exit steps.
	const bool executes = state == SCRIPT_Running;

	FBehavior* const startModule = activeBehavior;
	FScriptRun run(this, activeBehavior, pc);
	run.locals = Localvars.Data();
	run.localCount = Localvars.Size();
	static const ACSLocalArrays noLocalArrays;
	run.localArrays = InModuleScriptNumber >= 0 && InModuleScriptNumber < activeBehavior->GetScriptCount()
		? &activeBehavior->GetScripts()[InModuleScriptNumber].LocalArrays
		: &noLocalArrays;
	int resultValue = 1;
	ACSCodeReader& code = run.reader;
	// Old modules of a Hexen-compatible level pass special arguments as bytes.
	const int32_t specialArgMask = (Level->flags2 & 0x800000) && code.format == ACS_Old ? 255 : -1;
	if (executes && code.pc >= code.size) run.CodeFault();

	const size_t runawayLimit = ACSRunawayLimit;
	while (state == SCRIPT_Running)
	{
		if (++run.runaway > runawayLimit)
		{
			Printf("Runaway %s terminated\n", DescribeACSScript(script).GetChars());
			state = SCRIPT_PleaseRemove;
			break;
		}
		const int pcode = code.PCode();
		switch (pcode)
		{
		case PCD_NOP: break;
		case PCD_TERMINATE:
			DPrintf(3, "%s finished\n", DescribeACSScript(script).GetChars());
			state = SCRIPT_PleaseRemove;
			break;
		case PCD_SUSPEND: state = SCRIPT_Suspended; break;
		case PCD_PUSHNUMBER: run.Push(int32_t(code.Word())); break;
		case PCD_PUSHBYTE: run.Push(int32_t(code.Byte())); break;
		case PCD_PUSHBYTES:
		{
			const uint32_t count = code.Byte();
			for (uint32_t i = 0; i < count; i++) run.Push(int32_t(code.Byte()));
			break;
		}
		case PCD_PUSH2BYTES:
		case PCD_PUSH3BYTES:
		case PCD_PUSH4BYTES:
		case PCD_PUSH5BYTES:
			for (int i = 0; i < pcode - PCD_PUSH2BYTES + 2; i++) run.Push(int32_t(code.Byte()));
			break;
		case PCD_DROP: run.Pop(); break;
		case PCD_DUP: run.Push(run.Top()); break;
		case PCD_SWAP: std::swap(run.Top(1), run.Top(2)); break;

		case PCD_ADD: run.Top(2) = WrapAdd(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_SUBTRACT: run.Top(2) = WrapSub(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_MULTIPLY: run.Top(2) = WrapMul(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_DIVIDE:
			if (run.Top(1) == 0) state = SCRIPT_DivideBy0;
			else { run.Top(2) = WrapDiv(run.Top(2), run.Top(1)); run.sp--; }
			break;
		case PCD_MODULUS:
			if (run.Top(1) == 0) state = SCRIPT_ModulusBy0;
			else { run.Top(2) = WrapMod(run.Top(2), run.Top(1)); run.sp--; }
			break;
		case PCD_EQ: run.Top(2) = run.Top(2) == run.Top(1); run.sp--; break;
		case PCD_NE: run.Top(2) = run.Top(2) != run.Top(1); run.sp--; break;
		case PCD_LT: run.Top(2) = run.Top(2) < run.Top(1); run.sp--; break;
		case PCD_GT: run.Top(2) = run.Top(2) > run.Top(1); run.sp--; break;
		case PCD_LE: run.Top(2) = run.Top(2) <= run.Top(1); run.sp--; break;
		case PCD_GE: run.Top(2) = run.Top(2) >= run.Top(1); run.sp--; break;
		case PCD_ANDLOGICAL: run.Top(2) = run.Top(2) != 0 && run.Top(1) != 0; run.sp--; break;
		case PCD_ORLOGICAL: run.Top(2) = run.Top(2) != 0 || run.Top(1) != 0; run.sp--; break;
		case PCD_ANDBITWISE: run.Top(2) &= run.Top(1); run.sp--; break;
		case PCD_ORBITWISE: run.Top(2) |= run.Top(1); run.sp--; break;
		case PCD_EORBITWISE: run.Top(2) ^= run.Top(1); run.sp--; break;
		case PCD_LSHIFT: run.Top(2) = ShiftLeft(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_RSHIFT: run.Top(2) = ShiftRight(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_NEGATELOGICAL: run.Top() = run.Top() == 0; break;
		case PCD_NEGATEBINARY: run.Top() = ~run.Top(); break;
		case PCD_UNARYMINUS: run.Top() = WrapSub(0, run.Top()); break;
		case PCD_FIXEDMUL: run.Top(2) = FixedMul(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_FIXEDDIV: run.Top(2) = FixedDiv(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_SIN: run.Top() = DoubleToACS(fasttrig.sin(ACSAngleToBAM(run.Top()))); break;
		case PCD_COS: run.Top() = DoubleToACS(fasttrig.cos(ACSAngleToBAM(run.Top()))); break;
		case PCD_VECTORANGLE: run.Top(2) = VectorAngle(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_RANDOM: run.Top(2) = RandomBetween(run.Top(2), run.Top(1)); run.sp--; break;
		case PCD_RANDOMDIRECT:
		{
			const int32_t low = int32_t(code.Word());
			const int32_t high = int32_t(code.Word());
			run.Push(RandomBetween(low, high));
			break;
		}
		case PCD_RANDOMDIRECTB:
		{
			const int32_t low = int32_t(code.Byte());
			const int32_t high = int32_t(code.Byte());
			run.Push(RandomBetween(low, high));
			break;
		}
		case PCD_SETRESULTVALUE: resultValue = run.Pop(); break;

		case PCD_LSPEC1:
		case PCD_LSPEC2:
		case PCD_LSPEC3:
		case PCD_LSPEC4:
		case PCD_LSPEC5:
		{
			const int special = int(code.VarWidth());
			const int count = pcode - PCD_LSPEC1 + 1;
			run.RunSpecial(special, run.StackArgs(count), count, specialArgMask);
			run.sp -= count;
			break;
		}
		case PCD_LSPEC1DIRECT:
		case PCD_LSPEC2DIRECT:
		case PCD_LSPEC3DIRECT:
		case PCD_LSPEC4DIRECT:
		case PCD_LSPEC5DIRECT:
		{
			const int special = int(code.VarWidth());
			const int count = pcode - PCD_LSPEC1DIRECT + 1;
			int32_t args[5];
			for (int i = 0; i < count; i++) args[i] = int32_t(code.Word());
			run.RunSpecial(special, args, count, specialArgMask);
			break;
		}
		case PCD_LSPEC1DIRECTB:
		case PCD_LSPEC2DIRECTB:
		case PCD_LSPEC3DIRECTB:
		case PCD_LSPEC4DIRECTB:
		case PCD_LSPEC5DIRECTB:
		{
			const int special = int(code.Byte());
			const int count = pcode - PCD_LSPEC1DIRECTB + 1;
			int32_t args[5];
			for (int i = 0; i < count; i++) args[i] = int32_t(code.Byte());
			run.RunSpecial(special, args, count, -1);
			break;
		}
		case PCD_LSPEC5EX:
		case PCD_LSPEC5RESULT:
		case PCD_LSPEC5EXRESULT:
		{
			const int special = int(pcode == PCD_LSPEC5RESULT ? code.VarWidth() : code.Word());
			const int result = run.RunSpecial(special, run.StackArgs(5), 5, specialArgMask);
			run.sp -= 5;
			if (pcode != PCD_LSPEC5EX) run.Push(result);
			break;
		}
		case PCD_LINESIDE: run.Push(backSide ? 1 : 0); break;
		case PCD_THINGCOUNT:
		{
			const int32_t* args = run.StackArgs(2);
			const int count = ThingCount(args[0], -1, args[1], -1);
			run.sp -= 2;
			run.Push(count);
			break;
		}
		case PCD_THINGCOUNTDIRECT:
		{
			const int32_t type = int32_t(code.Word());
			const int32_t tid = int32_t(code.Word());
			run.Push(ThingCount(type, -1, tid, -1));
			break;
		}
		case PCD_THINGCOUNTNAME:
		{
			const int32_t* args = run.StackArgs(2);
			const int count = ThingCount(-1, args[0], args[1], -1);
			run.sp -= 2;
			run.Push(count);
			break;
		}
		case PCD_THINGCOUNTSECTOR:
		case PCD_THINGCOUNTNAMESECTOR:
		{
			const int32_t* args = run.StackArgs(3);
			const int count = pcode == PCD_THINGCOUNTSECTOR ? ThingCount(args[0], -1, args[1], args[2])
															: ThingCount(-1, args[0], args[1], args[2]);
			run.sp -= 3;
			run.Push(count);
			break;
		}
		case PCD_GETACTORX:
		case PCD_GETACTORY:
		case PCD_GETACTORZ:
		case PCD_GETACTORFLOORZ:
		case PCD_GETACTORCEILINGZ: run.Top() = run.ActorPosition(pcode, run.Top()); break;
		case PCD_GETACTORANGLE: run.Top() = run.ActorAngle(run.Top(), false); break;
		case PCD_GETACTORPITCH: run.Top() = run.ActorAngle(run.Top(), true); break;
		case PCD_SETACTORANGLE:
		case PCD_SETACTORPITCH:
		{
			const int32_t* args = run.StackArgs(2);
			run.SetActorAngle(args[0], args[1], pcode == PCD_SETACTORPITCH);
			run.sp -= 2;
			break;
		}
		case PCD_ACTIVATORTID:
		{
			const AActor* who = activator.Get();
			run.Push(who != nullptr ? who->tid : 0);
			break;
		}
		case PCD_SETTHINGSPECIAL:
		{
			const int32_t* args = run.StackArgs(7);
			run.SetThingSpecial(args[0], args + 1);
			run.sp -= 7;
			break;
		}
		case PCD_CLEARLINESPECIAL: run.ClearLineSpecial(); break;
		case PCD_SETLINETEXTURE:
		{
			const int32_t* args = run.StackArgs(4);
			SetLineTexture(args[0], args[1], args[2], args[3]);
			run.sp -= 4;
			break;
		}
		case PCD_SETLINEBLOCKING:
		{
			const int32_t* args = run.StackArgs(2);
			run.SetLineBlocking(args[0], args[1]);
			run.sp -= 2;
			break;
		}
		case PCD_SETLINEMONSTERBLOCKING:
		{
			const int32_t* args = run.StackArgs(2);
			run.SetLineMonsterBlocking(args[0], args[1] != 0);
			run.sp -= 2;
			break;
		}
		case PCD_SETLINESPECIAL:
		{
			const int32_t* args = run.StackArgs(7);
			run.SetLineSpecial(args[0], args + 1);
			run.sp -= 7;
			break;
		}
		case PCD_GETLINEROWOFFSET: run.Push(run.ActivationLineOffsetY()); break;
		case PCD_CHANGEFLOOR:
		case PCD_CHANGECEILING:
		{
			const int32_t* args = run.StackArgs(2);
			ChangeFlat(args[0], args[1], pcode == PCD_CHANGECEILING);
			run.sp -= 2;
			break;
		}
		case PCD_CHANGEFLOORDIRECT:
		case PCD_CHANGECEILINGDIRECT:
		{
			const int32_t tag = int32_t(code.Word());
			const int32_t flat = int32_t(code.Word() | run.module->GetLibraryID());
			ChangeFlat(tag, flat, pcode == PCD_CHANGECEILINGDIRECT);
			break;
		}
		case PCD_SECTORSOUND:
		{
			const int32_t* args = run.StackArgs(2);
			run.SectorSound(args[0], args[1]);
			run.sp -= 2;
			break;
		}
		case PCD_SOUNDSEQUENCE: run.SectorSoundSequence(run.Top()); run.sp--; break;
		case PCD_SETFLOORTRIGGER:
		case PCD_SETCEILINGTRIGGER:
			run.WatchPlane(pcode == PCD_SETCEILINGTRIGGER, run.StackArgs(8));
			run.sp -= 8;
			break;
		case PCD_GETSECTORFLOORZ:
		case PCD_GETSECTORCEILINGZ:
		{
			const int32_t* args = run.StackArgs(3);
			const int32_t z = run.SectorHeight(pcode == PCD_GETSECTORCEILINGZ, args[0], args[1], args[2]);
			run.sp -= 3;
			run.Push(z);
			break;
		}
		case PCD_GETSECTORLIGHTLEVEL: run.Top() = run.SectorLight(run.Top()); break;
		case PCD_CHANGESKY:
		{
			const int32_t* args = run.StackArgs(2);
			run.ChangeSky(args[0], args[1]);
			run.sp -= 2;
			break;
		}
		case PCD_REPLACETEXTURES:
		{
			const int32_t* args = run.StackArgs(3);
			run.ReplaceTextures(args[0], args[1], args[2]);
			run.sp -= 3;
			break;
		}
		case PCD_SECTORDAMAGE:
		{
			const int32_t* args = run.StackArgs(5);
			run.SectorDamage(args[0], args[1], args[2], args[3], args[4]);
			run.sp -= 5;
			break;
		}

		case PCD_BEGINPRINT: run.BeginPrint(); break;
		case PCD_ENDPRINT:
		case PCD_ENDPRINTBOLD: run.CentredPrint(pcode == PCD_ENDPRINTBOLD); break;
		case PCD_ENDLOG: run.EndLog(); break;
		case PCD_SAVESTRING:
		{
			const int32_t id = GlobalStringPool.AddString(run.printBuffer);
			run.FinishPrint();
			run.Push(id);
			break;
		}
		case PCD_PRINTSTRING:
		case PCD_PRINTLOCALIZED:
		{
			const int32_t id = run.Pop();
			const char* text = Level->Behaviors.LookupString(uint32_t(id), true);
			if (text != nullptr) run.printBuffer += pcode == PCD_PRINTSTRING ? text : LocalStrings.GetString(text);
			break;
		}
		case PCD_PRINTNUMBER:
		case PCD_PRINTCHARACTER:
		case PCD_PRINTFIXED:
		case PCD_PRINTBINARY:
		case PCD_PRINTHEX: run.AppendNumber(pcode, run.Pop()); break;
		case PCD_PRINTNAME: run.AppendPlayerName(run.Pop()); break;
		case PCD_PRINTBIND: run.AppendBinding(run.Pop()); break;
		case PCD_PRINTMAPCHARARRAY:
		case PCD_PRINTMAPCHRANGE: run.AppendCharArray(ACSScope::MapArray, pcode == PCD_PRINTMAPCHRANGE); break;
		case PCD_PRINTWORLDCHARARRAY:
		case PCD_PRINTWORLDCHRANGE: run.AppendCharArray(ACSScope::WorldArray, pcode == PCD_PRINTWORLDCHRANGE); break;
		case PCD_PRINTGLOBALCHARARRAY:
		case PCD_PRINTGLOBALCHRANGE:
			run.AppendCharArray(ACSScope::GlobalArray, pcode == PCD_PRINTGLOBALCHRANGE);
			break;
		case PCD_PRINTSCRIPTCHARARRAY:
		case PCD_PRINTSCRIPTCHRANGE:
			run.AppendCharArray(ACSScope::LocalArray, pcode == PCD_PRINTSCRIPTCHRANGE);
			break;
		case PCD_MOREHUDMESSAGE: run.hudOptionalStart = -1; break;
		case PCD_OPTHUDMESSAGE: run.hudOptionalStart = int32_t(run.sp); break;
		case PCD_ENDHUDMESSAGE:
		case PCD_ENDHUDMESSAGEBOLD: run.HudMessage(pcode == PCD_ENDHUDMESSAGEBOLD); break;
		case PCD_SETFONT: DoSetFont(run.Pop()); break;
		case PCD_SETFONTDIRECT: DoSetFont(int32_t(code.Word() | run.module->GetLibraryID())); break;
		case PCD_SETHUDSIZE:
		{
			const int32_t* args = run.StackArgs(3);
			run.SetHudSize(args[0], args[1], args[2]);
			run.sp -= 3;
			break;
		}
		case PCD_STRLEN: run.Top() = run.StringLength(run.Top()); break;
		case PCD_TAGSTRING: run.Top() = run.TagString(run.Top()); break;
		case PCD_STRCPYTOMAPCHRANGE: run.CopyString(ACSScope::MapArray); break;
		case PCD_STRCPYTOWORLDCHRANGE: run.CopyString(ACSScope::WorldArray); break;
		case PCD_STRCPYTOGLOBALCHRANGE: run.CopyString(ACSScope::GlobalArray); break;
		case PCD_STRCPYTOSCRIPTCHRANGE: run.CopyString(ACSScope::LocalArray); break;

		case PCD_PLAYERCOUNT:
		case PCD_GAMETYPE:
		case PCD_GAMESKILL:
		case PCD_TIMER:
		case PCD_ISNETWORKGAME:
		case PCD_SINGLEPLAYER:
		case PCD_GETSCREENWIDTH:
		case PCD_GETSCREENHEIGHT: run.Push(run.GameInfo(pcode)); break;
		case PCD_PLAYMOVIE: run.Top() = -1; break;
		case PCD_GETLEVELINFO: run.Top() = run.LevelInfo(run.Top()); break;
		case PCD_CHANGELEVEL:
		{
			const int32_t* args = run.StackArgs(4);
			const char* map = run.String(args[0]);
			const int32_t position = args[1], flags = args[2], skill = args[3];
			run.sp -= 4;
			if (map != nullptr) Level->ChangeLevel(map, position, flags, skill);
			break;
		}
		case PCD_SETGRAVITY: Level->gravity = double(run.Pop()) / 65536.0; break;
		case PCD_SETGRAVITYDIRECT: Level->gravity = double(int32_t(code.Word())) / 65536.0; break;
		case PCD_SETAIRCONTROL:
		case PCD_SETAIRCONTROLDIRECT:
			Level->aircontrol = double(pcode == PCD_SETAIRCONTROL ? run.Pop() : int32_t(code.Word())) / 65536.0;
			Level->AirControlChanged();
			break;
		case PCD_GETCVAR: run.Top() = run.ConsoleVariable(run.Top()); break;
		case PCD_SETMUGSHOTSTATE: run.SetMugShot(run.Pop()); break;
		case PCD_AMBIENTSOUND:
		case PCD_ACTIVATORSOUND:
		case PCD_LOCALAMBIENTSOUND:
			run.PlaySound(pcode, run.StackArgs(2));
			run.sp -= 2;
			break;
		case PCD_THINGSOUND:
			run.PlaySound(pcode, run.StackArgs(3));
			run.sp -= 3;
			break;
		case PCD_SETMUSIC:
		{
			const int32_t* args = run.StackArgs(2);
			run.ChangeMusic(args[0], args[1], false);
			run.sp -= 2;
			break;
		}
		case PCD_SETMUSICWITHSKIP:
		case PCD_LOCALSETMUSIC:
		{
			const int32_t* args = run.StackArgs(3);
			run.ChangeMusic(args[0], args[1], pcode == PCD_LOCALSETMUSIC);
			run.sp -= 3;
			break;
		}
		case PCD_SETMUSICDIRECT:
		case PCD_LOCALSETMUSICDIRECT:
		{
			const int32_t name = int32_t(code.Word() | run.module->GetLibraryID());
			const int32_t order = int32_t(code.Word());
			code.Word();
			run.ChangeMusic(name, order, pcode == PCD_LOCALSETMUSICDIRECT);
			break;
		}
		case PCD_FADETO:
		{
			const int32_t* args = run.StackArgs(5);
			DoFadeTo(args[0], args[1], args[2], args[3], args[4]);
			run.sp -= 5;
			break;
		}
		case PCD_FADERANGE:
		{
			const int32_t* args = run.StackArgs(9);
			DoFadeRange(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8]);
			run.sp -= 9;
			break;
		}
		case PCD_CANCELFADE: CancelFades(); break;
		case PCD_STARTTRANSLATION: run.StartTranslation(run.Pop()); break;
		case PCD_TRANSLATIONRANGE1:
		case PCD_TRANSLATIONRANGE2:
		case PCD_TRANSLATIONRANGE3:
		case PCD_TRANSLATIONRANGE4:
		case PCD_TRANSLATIONRANGE5:
		{
			const int count = pcode == PCD_TRANSLATIONRANGE1 ? 4
				: pcode == PCD_TRANSLATIONRANGE4			 ? 5
				: pcode == PCD_TRANSLATIONRANGE5			 ? 6
															 : 8;
			run.TranslationRange(pcode, run.StackArgs(count));
			run.sp -= count;
			break;
		}
		case PCD_ENDTRANSLATION: run.EndTranslation(); break;
		case PCD_CONSOLECOMMANDDIRECT:
			code.Word();
			code.Word();
			code.Word();
			FScriptRun::RefuseConsoleCommand();
			break;
		case PCD_CONSOLECOMMAND:
			run.StackArgs(3);
			run.sp -= 3;
			FScriptRun::RefuseConsoleCommand();
			break;

		case PCD_PLAYERTEAM:
		case PCD_PLAYERHEALTH:
		case PCD_PLAYERARMORPOINTS:
		case PCD_PLAYERFRAGS:
		case PCD_PLAYERNUMBER:
		case PCD_GETSIGILPIECES: run.Push(run.PlayerQuery(pcode)); break;
		case PCD_PLAYERINGAME:
		case PCD_PLAYERISBOT:
		case PCD_PLAYERCLASS:
		case PCD_GETPLAYERCAMERA: run.Top() = run.SlotQuery(pcode, run.Top()); break;
		case PCD_GETPLAYERINFO:
		{
			const int32_t* args = run.StackArgs(2);
			const int32_t value = run.PlayerSetting(args[0], args[1]);
			run.sp -= 2;
			run.Push(value);
			break;
		}
		case PCD_GETPLAYERINPUT:
		{
			const int32_t* args = run.StackArgs(2);
			const int32_t value = run.PlayerInput(args[0], args[1]);
			run.sp -= 2;
			run.Push(value);
			break;
		}
		case PCD_CLEARINVENTORY: ACSLibraryCall(FName("ClearInventory"), static_cast<DObject*>(activator.Get())); break;
		case PCD_GIVEINVENTORY:
		case PCD_TAKEINVENTORY:
		{
			const int32_t* args = run.StackArgs(2);
			const int32_t item = args[0], amount = args[1];
			run.sp -= 2;
			run.InventoryChange(FName(pcode == PCD_GIVEINVENTORY ? "GiveInventory" : "TakeInventory"), activator.Get(),
				item, amount);
			break;
		}
		case PCD_GIVEINVENTORYDIRECT:
		case PCD_TAKEINVENTORYDIRECT:
		{
			const int32_t item = int32_t(code.Word() | run.module->GetLibraryID());
			const int32_t amount = int32_t(code.Word());
			run.InventoryChange(FName(pcode == PCD_GIVEINVENTORYDIRECT ? "GiveInventory" : "TakeInventory"),
				activator.Get(), item, amount);
			break;
		}
		case PCD_CHECKINVENTORY: run.Top() = CheckInventory(activator.Get(), run.String(run.Top()), false); break;
		case PCD_CHECKINVENTORYDIRECT:
			run.Push(CheckInventory(activator.Get(), run.String(int32_t(code.Word() | run.module->GetLibraryID())), false));
			break;
		case PCD_CLEARACTORINVENTORY: run.ClearActorInventory(run.Pop()); break;
		case PCD_GIVEACTORINVENTORY:
		case PCD_TAKEACTORINVENTORY:
		{
			const int32_t* args = run.StackArgs(3);
			const int32_t tid = args[0], item = args[1], amount = args[2];
			run.sp -= 3;
			run.ActorInventoryChange(FName(pcode == PCD_GIVEACTORINVENTORY ? "GiveInventory" : "TakeInventory"), tid,
				item, amount);
			break;
		}
		case PCD_CHECKACTORINVENTORY:
		{
			const int32_t* args = run.StackArgs(2);
			AActor* actor = args[0] == 0 ? nullptr : run.ActorForTid(args[0]);
			const int value = CheckInventory(actor, run.String(args[1]), false);
			run.sp -= 2;
			run.Push(value);
			break;
		}
		case PCD_USEINVENTORY: run.Top() = ACS_UseInventory(Level, activator.Get(), run.String(run.Top())); break;
		case PCD_USEACTORINVENTORY:
		{
			const int32_t* args = run.StackArgs(2);
			const int32_t tid = args[0], item = args[1];
			run.sp -= 2;
			run.Push(run.UseActorInventory(tid, item));
			break;
		}
		case PCD_GETAMMOCAPACITY: run.Top() = run.AmmoCapacity(run.Top()); break;
		case PCD_SETAMMOCAPACITY:
		{
			const int32_t* args = run.StackArgs(2);
			const int32_t name = args[0], capacity = args[1];
			run.sp -= 2;
			run.SetAmmoCapacity(name, capacity);
			break;
		}
		case PCD_CHECKWEAPON: run.Top() = run.CheckWeapon(run.Top()); break;
		case PCD_SETWEAPON:
			run.Top() = ACSLibraryCall(FName("SetWeapon"), static_cast<DObject*>(activator.Get()),
				static_cast<void*>(GetClassForIndex(run.Top())));
			break;
		case PCD_SETMARINEWEAPON:
		{
			const int32_t* args = run.StackArgs(2);
			const int32_t player = args[0], weapon = args[1];
			run.sp -= 2;
			ACSLibraryCall(FName("SetMarineWeapon"), static_cast<void*>(Level), static_cast<DObject*>(activator.Get()),
				int(player), int(weapon));
			break;
		}
		case PCD_SETMARINESPRITE:
		{
			const int32_t* args = run.StackArgs(2);
			const int32_t player = args[0], kind = args[1];
			run.sp -= 2;
			ACSLibraryCall(FName("SetMarineSprite"), static_cast<void*>(Level), static_cast<DObject*>(activator.Get()),
				int(player), static_cast<void*>(GetClassForIndex(kind)));
			break;
		}

		case PCD_SETACTORPROPERTY:
		{
			const int32_t* args = run.StackArgs(3);
			const int32_t tid = args[0], property = args[1], value = args[2];
			run.sp -= 3;
			SetActorProperty(tid, property, value);
			break;
		}
		case PCD_GETACTORPROPERTY:
		{
			const int32_t* args = run.StackArgs(2);
			const int32_t value = GetActorProperty(args[0], args[1]);
			run.sp -= 2;
			run.Push(value);
			break;
		}
		case PCD_CLASSIFYACTOR: run.Top() = DoClassifyActor(run.Top()); break;
		case PCD_SPAWN:
		case PCD_SPAWNDIRECT:
		{
			int32_t args[6];
			if (pcode == PCD_SPAWN)
			{
				const int32_t* stacked = run.StackArgs(6);
				for (int i = 0; i < 6; i++) args[i] = stacked[i];
				run.sp -= 6;
			}
			else
			{
				for (int32_t& value : args) value = int32_t(code.Word());
				args[0] = int32_t(uint32_t(args[0]) | run.module->GetLibraryID());
			}
			run.Push(DoSpawn(args[0], args[1], args[2], args[3], args[4], args[5], false));
			break;
		}
		case PCD_SPAWNSPOT:
		case PCD_SPAWNSPOTDIRECT:
		{
			int32_t args[4];
			if (pcode == PCD_SPAWNSPOT)
			{
				const int32_t* stacked = run.StackArgs(4);
				for (int i = 0; i < 4; i++) args[i] = stacked[i];
				run.sp -= 4;
			}
			else
			{
				for (int32_t& value : args) value = int32_t(code.Word());
				args[0] = int32_t(uint32_t(args[0]) | run.module->GetLibraryID());
			}
			run.Push(DoSpawnSpot(args[0], args[1], args[2], args[3], false));
			break;
		}
		case PCD_SPAWNSPOTFACING:
		{
			const int32_t* args = run.StackArgs(3);
			const int32_t name = args[0], spot = args[1], tid = args[2];
			run.sp -= 3;
			run.Push(DoSpawnSpotFacing(name, spot, tid, false));
			break;
		}
		case PCD_SETACTORPOSITION:
		{
			const int32_t* args = run.StackArgs(5);
			AActor* actor = run.ActorForTid(args[0]);
			const TVector3<double> pos(args[1] / 65536.0, args[2] / 65536.0, args[3] / 65536.0);
			const bool fog = args[4] != 0;
			run.sp -= 5;
			run.Push(actor != nullptr && P_MoveThing(actor, pos, fog) ? 1 : 0);
			break;
		}
		case PCD_THINGPROJECTILE2:
		case PCD_SPAWNPROJECTILE:
		{
			const int32_t* args = run.StackArgs(7);
			int32_t a[7];
			for (int i = 0; i < 7; i++) a[i] = args[i];
			run.sp -= 7;
			const bool byName = pcode == PCD_SPAWNPROJECTILE;
			Level->EV_Thing_Projectile(a[0], activator.Get(), byName ? 0 : a[1], byName ? run.String(a[1]) : nullptr,
				a[2] * 1.40625, a[3] * 0.125, a[4] * 0.125, 0, nullptr, a[5], a[6], false);
			break;
		}
		case PCD_SETACTORSTATE:
		{
			const int32_t* args = run.StackArgs(3);
			const int32_t tid = args[0], label = args[1], exact = args[2];
			run.sp -= 3;
			run.Push(run.SetActorState(tid, label, exact != 0));
			break;
		}
		case PCD_THINGDAMAGE2:
		{
			const int32_t* args = run.StackArgs(3);
			const int32_t tid = args[0], amount = args[1];
			const char* type = run.String(args[2]);
			run.sp -= 3;
			run.Push(Level->EV_Thing_Damage(tid, activator.Get(), amount, type != nullptr ? FName(type) : NAME_None));
			break;
		}
		case PCD_CHECKACTORCEILINGTEXTURE:
		case PCD_CHECKACTORFLOORTEXTURE:
		{
			const int32_t* args = run.StackArgs(2);
			const bool matches = DoCheckActorTexture(args[0], activator.Get(), args[1], pcode == PCD_CHECKACTORFLOORTEXTURE);
			run.sp -= 2;
			run.Push(matches ? 1 : 0);
			break;
		}
		case PCD_GETACTORLIGHTLEVEL: run.Top() = run.ActorLightLevel(run.Top()); break;
		case PCD_MORPHACTOR:
		{
			int32_t args[7];
			const int32_t* stacked = run.StackArgs(7);
			for (int i = 0; i < 7; i++) args[i] = stacked[i];
			run.sp -= 7;
			run.Push(run.MorphActors(args, true));
			break;
		}
		case PCD_UNMORPHACTOR:
		{
			int32_t args[2];
			const int32_t* stacked = run.StackArgs(2);
			args[0] = stacked[0];
			args[1] = stacked[1];
			run.sp -= 2;
			run.Push(run.MorphActors(args, false));
			break;
		}
		case PCD_SETCAMERATOTEXTURE:
		{
			const int32_t* args = run.StackArgs(3);
			const int32_t tid = args[0], name = args[1], fov = args[2];
			run.sp -= 3;
			run.SetCameraToTexture(tid, name, fov);
			break;
		}

		case PCD_GOTO: run.Jump(code.Word()); break;
		case PCD_IFGOTO:
		{
			const uint32_t target = code.Word();
			if (run.Pop() != 0) run.Jump(target);
			break;
		}
		case PCD_IFNOTGOTO:
		{
			const uint32_t target = code.Word();
			if (run.Pop() == 0) run.Jump(target);
			break;
		}
		case PCD_CASEGOTO:
		{
			const int32_t value = int32_t(code.Word());
			const uint32_t target = code.Word();
			if (run.Top() == value)
			{
				run.sp--;
				run.Jump(target);
			}
			break;
		}
		case PCD_CASEGOTOSORTED: run.CaseJump(); break;
		case PCD_GOTOSTACK:
		{
			const uint32_t index = uint32_t(run.Pop());
			const TArray<int32_t>& jumps = run.module->GetJumpPoints();
			if (index >= jumps.Size()) run.CodeFault();
			run.Jump(uint32_t(jumps[index]));
			break;
		}
		case PCD_RESTART:
		{
			const ScriptPtr* record = run.module->FindScript(script);
			if (record == nullptr) run.CodeFault();
			run.Jump(record->Address);
			break;
		}
		case PCD_DELAY:
		case PCD_DELAYDIRECT:
		case PCD_DELAYDIRECTB:
		{
			int32_t delay = pcode == PCD_DELAY ? run.Pop() : int32_t(pcode == PCD_DELAYDIRECT ? code.Word() : code.Byte());
			// Old modules of the game they were made for waited a tic at least.
			if (code.format == ACS_Old && gameinfo.gametype == GAME_Hexen) delay = WrapAdd(delay, 1);
			statedata = delay;
			if (delay > 0) state = SCRIPT_Delayed;
			break;
		}
		case PCD_TAGWAIT: statedata = run.Pop(); state = SCRIPT_TagWait; break;
		case PCD_TAGWAITDIRECT: statedata = int32_t(code.Word()); state = SCRIPT_TagWait; break;
		case PCD_POLYWAIT: statedata = run.Pop(); state = SCRIPT_PolyWait; break;
		case PCD_POLYWAITDIRECT: statedata = int32_t(code.Word()); state = SCRIPT_PolyWait; break;
		case PCD_SCRIPTWAIT: run.WaitForScript(run.Pop(), false); break;
		case PCD_SCRIPTWAITDIRECT:
			run.WaitForScript(int32_t(code.Word()), (Level->i_compatflags2 & COMPATF2_SCRIPTWAIT) != 0);
			break;
		case PCD_SCRIPTWAITNAMED:
		{
			const char* name = Level->Behaviors.LookupString(uint32_t(run.Pop()));
			run.WaitForScript(name != nullptr ? -FName(name).GetIndex() : 0, false);
			break;
		}

		case PCD_CALL: run.Call(int(code.VarWidth()), run.module, false); break;
		case PCD_CALLDISCARD: run.Call(int(code.VarWidth()), run.module, true); break;
		case PCD_PUSHFUNCTION: run.Push(int32_t(code.VarWidth() | run.module->GetLibraryID())); break;
		case PCD_CALLSTACK:
		{
			const int32_t id = run.Pop();
			// The library part is 12 bits, sign-extended.
			run.Call(id & 0xFFFF, Level->Behaviors.GetModule(id >> 20), false);
			break;
		}
		case PCD_RETURNVOID: run.Return(false); break;
		case PCD_RETURNVAL: run.Return(true); break;
		case PCD_CALLFUNC:
		{
			const int argCount = int(code.VarWidth());
			const int funcIndex = code.Half();
			if (run.sp < argCount) ACSMemoryFault();
			int needCount = 0;
			run.stack.sp = int(run.sp);
			const int result = CallFunction(argCount, funcIndex, &run.stack.buffer[run.sp - argCount], needCount);
			if (needCount > 0)
			{
				Printf("Called ACS function index %d with too few args: %d (need %d)\n", funcIndex, argCount, needCount);
			}
			run.sp -= argCount;
			run.Push(result);
			break;
		}

		default:
			// The undefined numbers come here too: no case names them.
			if (unsigned(pcode) >= unsigned(ACS_PCODE_COUNT) || !ACSPCodeDefined[pcode])
			{
				Printf("Unknown P-Code %d in %s\n", pcode, DescribeACSScript(script).GetChars());
				run.SetModule(startModule);
				DPrintf(3, "%s finished\n", DescribeACSScript(script).GetChars());
				state = SCRIPT_PleaseRemove;
				break;
			}
			if (ACSVariableCodes[pcode].scope != ACSScope::None)
			{
				run.VariableOp(pcode);
				break;
			}
			// A p-code whose operation this interpreter does not have yet
			// cannot be stepped over safely: its operands are unknown here.
			Printf("P-Code %d in %s is not supported yet\n", pcode, DescribeACSScript(script).GetChars());
			run.SetModule(startModule);
			state = SCRIPT_PleaseRemove;
			break;
		}
		run.stack.sp = int(run.sp);
	}

	if (state == SCRIPT_DivideBy0 || state == SCRIPT_ModulusBy0) run.SetModule(startModule);
	if (run.runaway != 0 && InModuleScriptNumber >= 0)
	{
		if (InModuleScriptNumber >= run.module->GetScriptCount())
		{
			I_Error("Bad script definition encountered. Script %d is reported running but not present.\nThe most likely "
					"cause for this message is using 'delay' inside a function which is not supported.\nPlease check the "
					"ACS compiler used for compiling the script!",
				InModuleScriptNumber);
		}
		run.module->GetScripts()[InModuleScriptNumber].ProfileData.AddRun(uint32_t(run.runaway));
	}
	if (state == SCRIPT_DivideBy0 || state == SCRIPT_ModulusBy0)
	{
		Printf(state == SCRIPT_DivideBy0 ? "Divide by zero in %s\n" : "Modulus by zero in %s\n",
			DescribeACSScript(script).GetChars());
		state = SCRIPT_PleaseRemove;
	}
	if (state == SCRIPT_PleaseRemove)
	{
		run.RemoveScript();
	}
	else
	{
		pc = uint32_t(code.pc);
		activeBehavior = run.module;
	}
	PrintBuffers.Clear();
	return resultValue;
}
