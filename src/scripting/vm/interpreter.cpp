// The two interpreters: interpreter.h is compiled once with the operand checks and
// once without them.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "console/dispatch.h"
#include "utility/dmath.h"
#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "console/printf.h"
#include "scripting/vm/scope_barrier.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/resource_hooks.h"
#include "console/colors.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/errors.h"

VMCallEntry VMSelectedEngine = &VMExec_Unchecked::Exec;

static void DefaultSpriteName(FString& dest, int sprite)
{
	dest.Format("%d", sprite);
}

void (*VMSpriteNameHook)(FString& dest, int sprite) = &DefaultSpriteName;

const char* const FlopNames[FLOP_COUNT] = {
	"abs", "neg", "exp", "log", "log10", "sqrt", "ceil", "floor",
	"acos rad", "asin rad", "atan rad", "cos rad", "sin rad", "tan rad",
	"acos deg", "asin deg", "atan deg", "cos deg", "sin deg", "tan deg",
	"cosh", "sinh", "tanh", "round",
};

const VMOpInfo OpInfo[NUM_OPS] = {
#define xx(op, name, mode, ...) {name, mode},
#include "scripting/vm/opcodes.h"
#undef xx
};

void VMSelectEngine(EVMEngine engine)
{
	switch (engine)
	{
	case VMEngine_Default:
	case VMEngine_Checked:
		VMSelectedEngine = &VMExec_Checked::Exec;
		break;
	case VMEngine_Unchecked:
		VMSelectedEngine = &VMExec_Unchecked::Exec;
		break;
	}
}

CCMD(vmengine)
{
	if (argv.argc() == 2)
	{
		if (strcasecmp(argv[1], "default") == 0)
		{
			VMSelectEngine(VMEngine_Default);
			return;
		}
		if (strcasecmp(argv[1], "checked") == 0)
		{
			VMSelectEngine(VMEngine_Checked);
			return;
		}
		if (strcasecmp(argv[1], "unchecked") == 0)
		{
			VMSelectEngine(VMEngine_Unchecked);
			return;
		}
	}
	Printf("Usage: vmengine <default|checked|unchecked>\n");
}

// Argument registers by the function's codes. Inline in the interpreter, where
// every script call runs it; kinds in the order calls most often pass them.
static inline void CopyArguments(const VMValue* params, const uint8_t* kinds, int count, int32_t* regd, double* regf,
	FString* regs, void** rega)
{
	for (int i = 0; i < count; ++i)
	{
		const uint8_t kind = kinds[i];
		if (kind == REGT_INT)
		{
			*regd++ = params[i].i;
		}
		else if (kind == REGT_POINTER)
		{
			*rega++ = params[i].a;
		}
		else if (kind == REGT_FLOAT)
		{
			*regf++ = params[i].f;
		}
		else if (kind == REGT_STRING)
		{
			// A null string argument reads as the empty string.
			if (params[i].a != nullptr)
			{
				*regs = *static_cast<FString*>(params[i].a);
			}
			regs++;
		}
		else
		{
			*rega++ = params[i].a;
		}
	}
}

// The calls whose arguments are not all integers: kept out of the
// interpreter's loop, whose call path spills registers around an inlined
// copy of the loop.
[[gnu::noinline]] static void CopyArgumentsOutOfLine(const VMValue* params, const uint8_t* kinds, int count,
	int32_t* regd, double* regf, FString* regs, void** rega)
{
	CopyArguments(params, kinds, count, regd, regf, regs, rega);
}

// A script call with fewer arguments than its callee reads, or to a callee
// without argument register codes.
[[noreturn, gnu::noinline, gnu::cold]] static void RefuseArguments(const VMScriptFunction* callee, int given)
{
	if (given < callee->ArgCount)
	{
		ThrowAbortException(X_OTHER, "Not enough arguments for %s (%d given, %d expected)", callee->DisplayName, given,
			int(callee->ArgCount));
	}
	ThrowAbortException(X_OTHER, "%s has no argument register types", callee->DisplayName);
}

static inline void FillArguments(const VMValue* params, VMFrame* frame)
{
	const VMScriptFunction* func = frame->Func;
	const VMFrameLayout& layout = func->Layout;
	auto* const base = reinterpret_cast<uint8_t*>(frame);
	CopyArguments(params, func->ArgRegTypes, func->ArgCount, reinterpret_cast<int32_t*>(base + layout.RegD),
		reinterpret_cast<double*>(base + layout.RegF), reinterpret_cast<FString*>(base + layout.RegS),
		reinterpret_cast<void**>(base + layout.RegA));
}

void VMFillParams(VMValue* params, VMFrame* frame, int)
{
	FillArguments(params, frame);
}

void VMMaybePrintMessage(CVMAbortException& error)
{
	const char* message = error.GetMessage();
	if (error.MessagePrinted || message[0] == '\0')
	{
		return;
	}
	Printf(PRINT_BOLD | PRINT_NONOTIFY, "\034G%s\n", message);
	error.MessagePrinted = true;
}

void ThrowAbortException(VMScriptFunction* func, const uint32_t* pc, EVMAbortException reason, const char* moreinfo, ...)
{
	va_list ap;
	va_start(ap, moreinfo);
	CVMAbortException error(reason, moreinfo, ap);
	va_end(ap);
	CVMAbortException::stacktrace.AppendFormat("Called from %s at %s, line %d\n", func->DisplayName,
		func->SourceFile.GetChars(), func->PCToLine(pc));
	throw error;
}

int64_t VMRunawayLimit = int64_t(1) << 28;
size_t VMMaxStringLength = size_t(64) << 20;
size_t VMMaxArraySize = size_t(1) << 22;

void VMStackOverflow(const VMScriptFunction* func)
{
	if (func == nullptr)
	{
		ThrowAbortException(X_OTHER, "VM stack overflow");
	}
	ThrowAbortException(X_OTHER, "VM stack overflow calling %s", func->DisplayName);
}

void VMRunaway(VMScriptFunction* func, const uint32_t* pc)
{
	ThrowAbortException(X_OTHER, "Runaway %s terminated at %s, line %d", func->DisplayName,
		func->SourceFile.GetChars(), func->PCToLine(pc));
}

// A limit's abort, raised where the script is not known.
[[noreturn]] static void ThrowAwaitingScriptPlace(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void ThrowAwaitingScriptPlace(const char* format, ...)
{
	va_list ap;
	va_start(ap, format);
	CVMAbortException error(X_OTHER, format, ap);
	va_end(ap);
	error.AwaitsScriptPlace = true;
	throw error;
}

void VMStringTooLong(size_t length)
{
	ThrowAwaitingScriptPlace("String too long (%zu characters, the limit is %zu)", length, VMMaxStringLength);
}

void VMArrayTooLarge(size_t count)
{
	ThrowAwaitingScriptPlace("Array too large (%zu elements, the limit is %zu)", count, VMMaxArraySize);
}

void VMMapTooLarge(size_t count)
{
	ThrowAwaitingScriptPlace("Map too large (%zu entries, the limit is %zu)", count, VMMaxArraySize);
}

void VMAddScriptPlace(CVMAbortException& error, const VMScriptFunction* func, const uint32_t* pc)
{
	if (!error.AwaitsScriptPlace)
	{
		return;
	}
	error.AwaitsScriptPlace = false;
	error.AppendToMessage(" in %s at %s, line %d", func->DisplayName, func->SourceFile.GetChars(), func->PCToLine(pc));
}

// A failed check of the checked engine: compiled code broke a rule that the
// compiler guarantees, so nothing the script does afterwards can be trusted.
[[noreturn]] static void VMCheckFailed(const char* condition, const char* routine, const char* file, int line)
{
	I_FatalError("VM check failed: %s, in %s (%s, line %d)", condition, routine, file, line);
}

[[noreturn]] static void VMUndefinedOpcode(int opcode)
{
	ThrowAbortException(X_OTHER, "Undefined opcode %d", opcode);
}

static inline uint8_t* ReadBase(void* base)
{
	if (base == nullptr)
	{
		ThrowAbortException(X_READ_NIL, nullptr);
	}
	return static_cast<uint8_t*>(base);
}

static inline uint8_t* WriteBase(void* base)
{
	if (base == nullptr)
	{
		ThrowAbortException(X_WRITE_NIL, nullptr);
	}
	return static_cast<uint8_t*>(base);
}

template<class T>
static inline T Load(const uint8_t* address)
{
	T value;
	memcpy(&value, address, sizeof(T));
	return value;
}

template<class T>
static inline void Store(uint8_t* address, T value)
{
	memcpy(address, &value, sizeof(T));
}

static inline int32_t WrapAdd(int32_t x, int32_t y) { return int32_t(uint32_t(x) + uint32_t(y)); }
static inline int32_t WrapSub(int32_t x, int32_t y) { return int32_t(uint32_t(x) - uint32_t(y)); }
static inline int32_t WrapMul(int32_t x, int32_t y) { return int32_t(uint32_t(x) * uint32_t(y)); }
static inline int32_t WrapNeg(int32_t x) { return int32_t(0u - uint32_t(x)); }

static inline int32_t IntDiv(int32_t x, int32_t y)
{
	if (y == 0)
	{
		ThrowAbortException(X_DIVISION_BY_ZERO, nullptr);
	}
	// INT_MIN / -1 overflows in hardware; the wrapped answer is INT_MIN.
	return y == -1 ? WrapNeg(x) : x / y;
}

static inline int32_t IntMod(int32_t x, int32_t y)
{
	if (y == 0)
	{
		ThrowAbortException(X_DIVISION_BY_ZERO, nullptr);
	}
	return y == -1 ? 0 : x % y;
}

static inline uint32_t UIntDiv(uint32_t x, uint32_t y)
{
	if (y == 0)
	{
		ThrowAbortException(X_DIVISION_BY_ZERO, nullptr);
	}
	return x / y;
}

static inline uint32_t UIntMod(uint32_t x, uint32_t y)
{
	if (y == 0)
	{
		ThrowAbortException(X_DIVISION_BY_ZERO, nullptr);
	}
	return x % y;
}

static inline double FloatDiv(double x, double y)
{
	if (y == 0.0)
	{
		ThrowAbortException(X_DIVISION_BY_ZERO, nullptr);
	}
	return x / y;
}

static inline double FloatMod(double x, double y)
{
	if (y == 0.0)
	{
		ThrowAbortException(X_DIVISION_BY_ZERO, nullptr);
	}
	return x - y * std::floor(x / y);
}

static constexpr double RadiansToDegrees = 57.29577951308232;
static constexpr double DegreesToRadians = 0.017453292519943295;

static inline uint32_t RadiansToBAM(double radians)
{
	return DM_RoundToLow32(radians * 683565275.5764316);
}

static double DoFlop(int function, double x)
{
	switch (function)
	{
	case 0: return std::fabs(x);
	case 1: return -x;
	case 2: return dm_exp(x);
	case 3: return dm_log(x);
	case 4: return dm_log10(x);
	case 5: return dm_sqrt(x);
	case 6: return std::ceil(x);
	case 7: return std::floor(x);
	case 8: return dm_acos(x);
	case 9: return dm_asin(x);
	case 10: return dm_atan(x);
	case 11: return fasttrig.cos(RadiansToBAM(x));
	case 12: return fasttrig.sin(RadiansToBAM(x));
	case 13: return dm_tan(x);
	case 14: return dm_acos(x) * RadiansToDegrees;
	case 15: return dm_asin(x) * RadiansToDegrees;
	case 16: return dm_atan(x) * RadiansToDegrees;
	case 17: return DM_CosDeg(x);
	case 18: return DM_SinDeg(x);
	case 19: return dm_tan(x * DegreesToRadians);
	case 20: return dm_cosh(x);
	case 21: return dm_sinh(x);
	case 22: return dm_tanh(x);
	case 23: return std::round(x);
	default: return 0.0;
	}
}

// Approximate float comparisons shift the right side down by the epsilon.
static inline bool FloatEqual(double x, double y, int flags)
{
	return (flags & CMP_APPROX) ? std::fabs(x - y) < VM_EPSILON : x == y;
}

static inline bool FloatLess(double x, double y, int flags)
{
	return (flags & CMP_APPROX) ? x - y < -VM_EPSILON : x < y;
}

static inline bool FloatLessEqual(double x, double y, int flags)
{
	return (flags & CMP_APPROX) ? x - y <= -VM_EPSILON : x <= y;
}

static inline bool VectorEqual(const double* x, const double* y, int count, int flags)
{
	for (int i = 0; i < count; ++i)
	{
		if ((flags & CMP_APPROX) ? !(std::fabs(x[i] - y[i]) < VM_EPSILON) : !(x[i] == y[i]))
		{
			return false;
		}
	}
	return true;
}

static inline bool StringCompare(const FString& left, const FString& right, int flags)
{
	const int result = (flags & CMP_APPROX) ? strcasecmp(left.GetChars(), right.GetChars())
		: strcmp(left.GetChars(), right.GetChars());
	switch ((flags & CMP_METHOD_MASK) >> 1)
	{
	case 0: return result == 0;
	case 1: return result < 0;
	default: return result <= 0;
	}
}

// The register kinds of a cast's destination and source, as bank letters;
// '\0' for a kind that touches no register.
struct FCastRegs
{
	char Dest;
	char Source;
};

static FCastRegs CastRegisters(int kind)
{
	switch (kind)
	{
	case CAST_I2F: case CAST_U2F: return {'f', 'd'};
	case CAST_I2S: case CAST_U2S: case CAST_N2S: case CAST_Co2S: case CAST_So2S: case CAST_SID2S: case CAST_TID2S:
		return {'s', 'd'};
	case CAST_F2I: case CAST_F2U: return {'d', 'f'};
	case CAST_F2S: return {'s', 'f'};
	case CAST_V22S: return {'s', '2'};
	case CAST_V32S: return {'s', '3'};
	case CAST_V42S: return {'s', '4'};
	case CAST_P2S: return {'s', 'a'};
	case CAST_S2I: case CAST_S2N: case CAST_S2Co: case CAST_S2So: return {'d', 's'};
	case CAST_S2F: return {'f', 's'};
	default: return {'\0', '\0'};
	}
}

static bool CastRegistersInRange(const FCastRegs& regs, int a, int b, const VMFrame* frame)
{
	auto inRange = [frame](char bank, int reg) {
		switch (bank)
		{
		case 'd': return reg < frame->NumRegD;
		case 'f': return reg < frame->NumRegF;
		case '2': return reg + 1 < frame->NumRegF;
		case '3': return reg + 2 < frame->NumRegF;
		case '4': return reg + 3 < frame->NumRegF;
		case 's': return reg < frame->NumRegS;
		case 'a': return reg < frame->NumRegA;
		default: return true;
		}
	};
	return inRange(regs.Dest, a) && inRange(regs.Source, b);
}

static void DoCast(int kind, int a, int b, int32_t* regd, double* regf, FString* regs, void** rega)
{
	switch (kind)
	{
	case CAST_I2F: regf[a] = double(regd[b]); break;
	case CAST_I2S: regs[a].Format("%d", regd[b]); break;
	case CAST_U2F: regf[a] = double(uint32_t(regd[b])); break;
	case CAST_U2S: regs[a].Format("%u", uint32_t(regd[b])); break;
	case CAST_F2I: regd[a] = ScriptFloatToInt(regf[b]); break;
	case CAST_F2U: regd[a] = int32_t(ScriptFloatToUnsigned(regf[b])); break;
	case CAST_F2S: regs[a].Format("%.5f", regf[b]); break;
	case CAST_P2S:
		if (rega[b] == nullptr)
		{
			regs[a] = "null";
		}
		else
		{
			regs[a].Format("%p", rega[b]);
		}
		break;
	case CAST_S2I: regd[a] = int32_t(regs[b].ToLong(0)); break;
	case CAST_S2F: regf[a] = regs[b].ToDouble(); break;
	case CAST_S2N: regd[a] = regs[b].IsEmpty() ? 0 : FName(regs[b].GetChars()).GetIndex(); break;
	case CAST_N2S:
	{
		const int index = regd[b];
		if (index >= 0 && index < FName::NameData.NumNames)
		{
			regs[a] = FName(ENamedName(index)).GetChars();
		}
		else
		{
			regs[a] = "";
		}
		break;
	}
	case CAST_S2Co:
		regd[a] = V_GetColorFromString(regs[b].GetChars(), nullptr);
		break;
	case CAST_S2So: regd[a] = ScriptFindSound(regs[b].GetChars()); break;
	case CAST_Co2S:
	{
		const uint32_t color = uint32_t(regd[b]);
		regs[a].Format("%02x %02x %02x", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
		break;
	}
	case CAST_So2S:
		regs[a] = regd[b] >= 1 && regd[b] < ScriptNumSounds() ? ScriptSoundName(regd[b]).GetChars() : "";
		break;
	case CAST_V22S: regs[a].Format("(%.5f, %.5f)", regf[b], regf[b + 1]); break;
	case CAST_V32S: regs[a].Format("(%.5f, %.5f, %.5f)", regf[b], regf[b + 1], regf[b + 2]); break;
	case CAST_V42S: regs[a].Format("(%.5f, %.5f, %.5f, %.5f)", regf[b], regf[b + 1], regf[b + 2], regf[b + 3]); break;
	case CAST_SID2S: VMSpriteNameHook(regs[a], regd[b]); break;
	case CAST_TID2S:
	{
		FString name;
		const bool found = ScriptResourceHooks.TextureName != nullptr && ScriptResourceHooks.TextureName(regd[b], name);
		regs[a] = found ? name : FString("(null)");
		break;
	}
	default: break;
	}
}

namespace VMExec_Unchecked
{
constexpr bool Checked = false;
#include "scripting/vm/interpreter.h"
}

namespace VMExec_Checked
{
constexpr bool Checked = true;
#include "scripting/vm/interpreter.h"
}
