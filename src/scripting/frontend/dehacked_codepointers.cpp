// DeHackEd code pointers: the Pointer block, the BEX [CODEPTR] section, the
// small functions that pass a frame's MBF parameters to an engine action,
// and the MBF flag table behind the MBF21 flag natives.

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/frontend/dehacked_tables.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/movement/effects.h"
#include "utility/arguments.h"
#include "utility/printf.h"
#include "utility/render_style.h"

namespace
{
void BindCodePointer(FState* state, PFunction* function)
{
	state->ActionFunc = function->Variants[0].Implementation;
	const int alias = DehAliasOfFunction(function);
	if (alias >= 0)
	{
		ParamStates.Push({state, alias, 0, nullptr});
	}
}
}

int PatchPointer(int pointerNumber, int)
{
	// "Pointer 0 (Frame 34)": later tools name the frame instead of the
	// code-pointer number.
	if (pointerNumber == 0)
	{
		const char* open = strchr(Deh.Line2, '(');
		const char* space = open != nullptr ? strchr(open, ' ') : nullptr;
		if (space != nullptr)
		{
			const int frame = atoi(space + 1);
			pointerNumber = int(CodePConv.Find(frame));
			DPrintf(4, "Final ptrNum: %i\n", pointerNumber);
		}
	}
	// Negative numbers used to read before the table.
	if (pointerNumber < 0 || unsigned(pointerNumber) >= CodePConv.Size())
	{
		Printf("Pointer %d out of range.\n", pointerNumber);
		pointerNumber = -1;
	}
	else
	{
		DPrintf(4, "Pointer %d\n", pointerNumber);
	}

	int result;
	while ((result = ReadDehLine()) == 1)
	{
		if (pointerNumber < 0 || strcasecmp(Deh.Line1, "Codep Frame") != 0)
		{
			DehUnknownKey(Deh.Line1, "Pointer", pointerNumber);
			continue;
		}
		FState* state = DehStateForFrame(CodePConv[pointerNumber], true);
		if (state == nullptr)
		{
			Printf("Bad code pointer %d\n", pointerNumber);
			continue;
		}
		const int index = atoi(Deh.Line2);
		if (index >= 0 && unsigned(index) < ActionList.Size() && ActionList[index] != nullptr)
		{
			BindCodePointer(state, ActionList[index]);
		}
		else
		{
			state->ActionFunc = nullptr;
		}
		PClassActor* owner = FState::StaticFindStateOwner(state);
		DPrintf(4, "%s has a hacked state for pointer num %i with index %i\nLine1=%s, Line2=%s\n",
			owner != nullptr ? owner->TypeName() : "<unknown>", pointerNumber, index, Deh.Line1, Deh.Line2);
	}
	return result;
}

int PatchCodePtrs(int, int)
{
	DPrintf(4, "[CodePtr]\n");
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		const char* key = Deh.Line1;
		if (strncasecmp(key, "Frame", 5) != 0 || !isspace(static_cast<unsigned char>(key[5])) ||
			!isdigit(static_cast<unsigned char>(key[6])))
		{
			continue;
		}
		const int frame = atoi(key + 6);
		FState* state = DehStateForFrame(frame, false);
		char* value = Deh.Line2;
		DehTrim(value);
		if (state == nullptr)
		{
			Printf("Frame %d out of range\n", frame);
			continue;
		}
		if (strcasecmp(value, "NULL") == 0)
		{
			state->ActionFunc = nullptr;
			continue;
		}
		FString name = (value[0] == 'A' || value[0] == 'a') && value[1] == '_' ? FString(value) : FString("A_") + value;
		if (name.CompareNoCase("A_ConsumeAmmo") == 0)
		{
			state->StateFlags |= STF_CONSUMEAMMO;
		}
		bool fromAlias = false;
		for (const auto& alias : Aliases)
		{
			if (name.CompareNoCase(alias.Alias) == 0)
			{
				DPrintf(4, "%s --> %s\n", alias.Alias.GetChars(), alias.Name.GetChars());
				name = alias.Name.GetChars();
				fromAlias = true;
				break;
			}
		}
		if (name.CompareNoCase("A_CPosAttack") == 0)
		{
			name = "A_CPosAttackDehacked";
		}
		PFunction* function = DehFindCodePointer(FName(name.GetChars(), true));
		if (function == nullptr || function->Variants.Size() == 0)
		{
			Printf("\x1c" "GFrame %d: Unknown code pointer '%s'\n", frame, value);
			state->ActionFunc = nullptr;
			continue;
		}
		if (!fromAlias)
		{
			const auto& variant = function->Variants[0];
			const unsigned implicit = unsigned(function->GetImplicitArgs());
			const bool explicitRequired = variant.ArgumentFlags.Size() > implicit &&
				!(variant.ArgumentFlags[implicit] & VARF_Optional);
			if ((variant.Flags & VARF_Virtual) || explicitRequired)
			{
				Printf("\x1c" "GFrame %d: Incompatible code pointer '%s'\n", frame, value);
				state->ActionFunc = nullptr;
				continue;
			}
		}
		BindCodePointer(state, function);
	}
	return result;
}

// ---------------------------------------------------------------------------
// Parameter functions

namespace
{
struct ParamContext
{
	FunctionCallEmitter& Call;
	int A; // Misc1
	int B; // Misc2
	const DehStateArgs& Args;
	uint32_t Used;
	FState* State;

	int64_t Arg(int n, int64_t fallback) const
	{
		return (Used & (1u << (n - 1))) ? Args.Args[n - 1] : fallback;
	}
	void Int(int value) { Call.AddParameterIntConst(value); }
	void Float(double value) { Call.AddParameterFloatConst(value); }
	void Pointer(void* value) { Call.AddParameterPointerConst(value); }
	void IntArg(int n, int fallback) { Int(int(Arg(n, fallback))); }
	// A fixed-point argument; the default is the final value.
	void FixedArg(int n, double fallback)
	{
		Float((Used & (1u << (n - 1))) ? double(Args.Args[n - 1]) / 65536. : fallback);
	}
	void ClassArg(int n) { Pointer(DehClassForThing(int(Arg(n, 0)) - 1, true)); }
	void StateArg(int n) { Pointer(DehStateForFrame(int(Arg(n, 0)), false)); }
	void SoundArg(int n) { Int(SoundOf(int(Arg(n, 0)))); }

	static int SoundOf(int number) { return number < 1 ? 0 : DehSoundForNumber(number - 1, false); }
};

struct ParamBuilder
{
	int MaxArgs; // 0: the builder takes no MBF21 arguments
	const char* Name;
	// False when the call cannot be made; the frame loses its action.
	bool (*Build)(ParamContext& ctx);
};

bool BuildFatShot(ParamContext& c)
{
	c.Pointer(PClass::FindClass("FatShot"));
	c.Int(0);
	c.Int(1);
	c.Float(c.A != 0 ? c.A / 65536. : 4);
	c.Float(c.B != 0 ? c.B / 65536. : 0.5);
	return true;
}

bool BuildSpawnFromMisc(ParamContext& c)
{
	PClassActor* cls = DehClassForThing(c.A, true);
	if (cls == nullptr)
	{
		// This used to end the start-up; one bad frame should not.
		Printf("No class found for dehackednum %d!\n", c.A + 1);
		return false;
	}
	c.Pointer(cls);
	c.Float(0);
	c.Float(c.B);
	c.Int(0);
	c.Int(0);
	return true;
}

const ParamBuilder ParamBuilders[] = {
	/* 0 */ {0, "", BuildFatShot},
	/* 1 */ {0, "", BuildSpawnFromMisc},
	/* 2 */ {0, "", [](ParamContext& c) { c.Float(c.A); return true; }},
	/* 3 */ {0, "", [](ParamContext& c) { c.Float(c.A); c.Int(0); c.Int(0); return true; }},
	/* 4 */ {0, "", [](ParamContext& c) {
		c.Int(c.A);
		c.Int(c.B >= 1 && unsigned(c.B - 1) < SoundMap.Size() && SoundMap[c.B - 1] > 0 ? SoundMap[c.B - 1] : 0);
		c.Int(0); c.Int(0); c.Int(1);
		return true; }},
	/* 5 */ {0, "", [](ParamContext& c) {
		c.Int(ParamContext::SoundOf(c.A)); c.Int(4); c.Float(1); c.Int(0); c.Float(c.B != 0 ? 0 : 1); c.Int(0); c.Float(0);
		return true; }},
	/* 6 */ {0, "", [](ParamContext& c) {
		c.Int(c.B);
		FState* target = DehStateForFrame(c.A, true);
		c.Int(target != nullptr ? StateLabels.AddPointer(target) : 0);
		return true; }},
	/* 7 */ {0, "", [](ParamContext& c) { c.Int(c.A); c.Int(c.B); return true; }},
	/* 8 */ {8, "A_SpawnObject", [](ParamContext& c) {
		c.ClassArg(1);
		for (int n = 2; n <= 8; n++) c.FixedArg(n, 0);
		return true; }},
	/* 9 */ {5, "A_MonsterProjectile", [](ParamContext& c) {
		c.ClassArg(1);
		for (int n = 2; n <= 5; n++) c.FixedArg(n, 0);
		return true; }},
	/* 10 */ {5, "A_MonsterBulletAttack", [](ParamContext& c) {
		c.FixedArg(1, 0); c.FixedArg(2, 0); c.IntArg(3, 1); c.IntArg(4, 3); c.IntArg(5, 5);
		return true; }},
	/* 11 */ {4, "A_MonsterMeleeAttack", [](ParamContext& c) {
		c.IntArg(1, 3); c.IntArg(2, 8); c.SoundArg(3); c.FixedArg(4, 0);
		return true; }},
	/* 12 */ {2, "A_RadiusDamage", [](ParamContext& c) { c.IntArg(1, 0); c.IntArg(2, 0); return true; }},
	/* 13 */ {2, "A_HealChase", [](ParamContext& c) { c.StateArg(1); c.SoundArg(2); return true; }},
	/* 14 */ {2, "A_SeekTracer", [](ParamContext& c) { c.FixedArg(1, 0); c.FixedArg(2, 0); return true; }},
	/* 15 */ {2, "A_FindTracer", [](ParamContext& c) { c.FixedArg(1, 0); c.IntArg(2, 10); return true; }},
	/* 16 */ {2, "A_JumpIfHealthBelow", [](ParamContext& c) { c.StateArg(1); c.IntArg(2, 0); return true; }},
	/* 17 */ {2, "A_JumpIfTargetInSight", [](ParamContext& c) { c.StateArg(1); c.FixedArg(2, 0); return true; }},
	/* 18 */ {2, "A_JumpIfTargetCloser", [](ParamContext& c) { c.StateArg(1); c.FixedArg(2, 0); return true; }},
	/* 19 */ {2, "A_JumpIfTracerInSight", [](ParamContext& c) { c.StateArg(1); c.FixedArg(2, 0); return true; }},
	/* 20 */ {2, "A_JumpIfTracerCloser", [](ParamContext& c) { c.StateArg(1); c.FixedArg(2, 0); return true; }},
	/* 21 */ {5, "A_WeaponProjectile", [](ParamContext& c) {
		c.ClassArg(1);
		for (int n = 2; n <= 5; n++) c.FixedArg(n, 0);
		return true; }},
	/* 22 */ {5, "A_WeaponBulletAttack", [](ParamContext& c) {
		c.FixedArg(1, 0); c.FixedArg(2, 0); c.IntArg(3, 1); c.IntArg(4, 5); c.IntArg(5, 3);
		return true; }},
	/* 23 */ {5, "A_WeaponMeleeAttack", [](ParamContext& c) {
		c.IntArg(1, 2); c.IntArg(2, 10); c.FixedArg(3, 1); c.SoundArg(4); c.FixedArg(5, 0);
		return true; }},
	/* 24 */ {2, "A_WeaponSound", [](ParamContext& c) { c.SoundArg(1); c.IntArg(2, 0); return true; }},
	/* 25 */ {2, "A_WeaponJump", [](ParamContext& c) { c.StateArg(1); c.IntArg(2, 0); return true; }},
	/* 26 */ {1, "A_ConsumeAmmo", [](ParamContext& c) { c.IntArg(1, 0); return true; }},
	/* 27 */ {2, "A_CheckAmmo", [](ParamContext& c) { c.StateArg(1); c.IntArg(2, 0); return true; }},
	/* 28 */ {2, "A_RefireTo", [](ParamContext& c) { c.StateArg(1); c.IntArg(2, 0); return true; }},
	/* 29 */ {2, "A_GunFlashTo", [](ParamContext& c) { c.StateArg(1); c.IntArg(2, 0); return true; }},
	/* 30 */ {3, "A_JumpIfFlagsSet", [](ParamContext& c) { c.StateArg(1); c.IntArg(2, 0); c.IntArg(3, 0); return true; }},
	/* 31 */ {2, "A_AddFlags", [](ParamContext& c) { c.IntArg(1, 0); c.IntArg(2, 0); return true; }},
	/* 32 */ {2, "A_RemoveFlags", [](ParamContext& c) { c.IntArg(1, 0); c.IntArg(2, 0); return true; }},
};
constexpr int ReturningBuilder = 6;

// A function of the root actor class without a name, as the front ends
// make for anonymous state actions.
PFunction* CreateDehFunction(int implicitCount, PType* returnType)
{
	PClass* root = RUNTIME_CLASS(AActor);
	auto* function = new PFunction(root->ScriptType, NAME_None);
	TArray<PType*> returns;
	if (returnType != nullptr)
	{
		returns.Push(returnType);
	}
	TArray<PType*> args;
	TArray<uint32_t> argFlags;
	TArray<FName> argNames;
	args.Push(NewPointer(root->ScriptType));
	argFlags.Push(VARF_Implicit | VARF_ReadOnly);
	argNames.Push(NAME_self);
	int flags = VARF_Method;
	if (implicitCount == 3)
	{
		args.Push(NewPointer(root->ScriptType));
		argFlags.Push(VARF_Implicit | VARF_ReadOnly);
		argNames.Push(FName("invoker"));
		args.Push(BuiltinVoidPointer);
		argFlags.Push(VARF_Implicit | VARF_ReadOnly);
		argNames.Push(FName("stateinfo"));
		flags |= VARF_Action;
	}
	function->AddVariant(NewPrototype(returns, args), argFlags, argNames, nullptr, flags,
		SUF_ACTOR | SUF_OVERLAY | SUF_WEAPON | SUF_ITEM);
	return function;
}

void BuildParamFunction(const DehParamState& entry, VMDisassemblyDumper* dump)
{
	FState* state = entry.State;
	const int a = state->Misc1;
	const int b = state->Misc2;
	if (entry.Alias < 0 || unsigned(entry.Alias) >= Aliases.Size())
	{
		return;
	}
	PFunction* target = DehFindCodePointer(Aliases[entry.Alias].Name);
	if (target == nullptr || target->Variants.Size() == 0 || target->Variants[0].Implementation == nullptr)
	{
		return;
	}
	if (entry.Alias >= int(std::size(ParamBuilders)))
	{
		Printf("Unmanaged dehacked codepointer alias num %i\n", entry.Alias);
		return;
	}
	static const DehStateArgs noArgs;
	const DehStateArgs* argsFound = StateArgs.CheckKey(state);
	const DehStateArgs& args = argsFound != nullptr ? *argsFound : noArgs;
	const ParamBuilder& builder = ParamBuilders[entry.Alias];
	if (builder.MaxArgs > 0 && builder.MaxArgs < 32 && (args.ArgsUsed >> builder.MaxArgs) != 0)
	{
		Printf("Too many args for %s\n", builder.Name);
	}

	const int implicitCount = target->GetImplicitArgs();
	const bool returnsState = entry.Alias == ReturningBuilder;
	VMFunction* implementation = target->Variants[0].Implementation;

	VMFunctionBuilder buildit(implicitCount);
	for (int i = 0; i < implicitCount; i++)
	{
		buildit.Registers[REGT_POINTER].Get(1);
	}
	FunctionCallEmitter call(implementation);
	for (int i = 0; i < implicitCount; i++)
	{
		call.AddParameterPointer(i, false);
	}
	ParamContext context{call, a, b, args, args.ArgsUsed, state};
	if (!builder.Build(context))
	{
		state->ActionFunc = nullptr;
		return;
	}
	if (returnsState)
	{
		call.AddReturn(REGT_POINTER);
	}
	ExpEmit result = call.EmitCall(&buildit);
	if (returnsState)
	{
		buildit.Emit(OP_RET, RET_FINAL, EncodeRegType(result), result.RegNum);
	}
	else
	{
		buildit.Emit(OP_RET, RET_FINAL, REGT_NIL, 0);
	}

	PFunction* function = CreateDehFunction(implicitCount, returnsState ? BuiltinStatePointer : nullptr);
	FString name;
	name.Format("Dehacked.%s.%d.%d", target->Name.GetChars(), a, b);
	void* memory = ClassDataAllocator.Alloc(sizeof(VMScriptFunction));
	auto* script = ::new (memory) VMScriptFunction(NAME_None);
	const char* printable = ClassDataAllocator.Strdup(name.GetChars());
	script->FullName = printable;
	script->DisplayName = printable;
	script->Prototype = function->Variants[0].Prototype;
	script->ArgumentFlags = function->Variants[0].ArgumentFlags;
	script->VarFlags = function->Variants[0].Flags;
	function->Variants[0].Implementation = script;
	buildit.MakeFunction(script);
	script->ArgCount = uint8_t(implicitCount);
	script->ImplicitArgs = uint8_t(implicitCount);
	script->CreateRegUse();
	state->ActionFunc = script;
	if (dump != nullptr)
	{
		dump->Write(script, name);
	}
}
}

void DehBuildParamFunctions()
{
	if (ParamStates.Size() == 0)
	{
		return;
	}
	const bool dumping = Args != nullptr && Args->CheckParm("-dumpdisasm") > 0;
	VMDisassemblyDumper* dump = dumping ? new VMDisassemblyDumper(VMDisassemblyDumper::Append) : nullptr;
	for (const auto& entry : ParamStates)
	{
		BuildParamFunction(entry, dump);
	}
	delete dump;
}

// ---------------------------------------------------------------------------
// The MBF flag table

namespace
{
using FlagAction = void (*)(AActor*);
using FlagTest = bool (*)(AActor*);

struct MBFFlag
{
	FlagAction Set;
	FlagAction Clear;
	FlagTest Test;
};

template<uint32_t AActor::*Word, uint32_t Bit>
void SetBit(AActor* actor)
{
	actor->*Word |= Bit;
}
template<uint32_t AActor::*Word, uint32_t Bit>
void ClearBit(AActor* actor)
{
	actor->*Word &= ~Bit;
}
template<uint32_t AActor::*Word, uint32_t Bit>
bool TestBit(AActor* actor)
{
	return (actor->*Word & Bit) != 0;
}
template<uint32_t AActor::*Word, uint32_t Bit>
constexpr MBFFlag Plain()
{
	return {SetBit<Word, Bit>, ClearBit<Word, Bit>, TestBit<Word, Bit>};
}
template<int Code>
constexpr MBFFlag Deprecated()
{
	return {[](AActor* a) { HandleDeprecatedFlags(a, true, Code); }, [](AActor* a) { HandleDeprecatedFlags(a, false, Code); },
		[](AActor* a) { return CheckDeprecatedFlags(a, Code); }};
}

template<uint32_t Bit>
void SetLinkFlag(AActor* actor, bool set)
{
	actor->UnlinkFromWorld(nullptr);
	if (set) actor->flags |= Bit;
	else actor->flags &= ~Bit;
	actor->LinkToWorld(nullptr);
}

bool CountsAsMonster(const AActor* actor)
{
	return (actor->flags & MF_COUNTKILL) && !(actor->flags & MF_FRIENDLY) && actor->health > 0;
}

void AdjustMonsters(AActor* actor, int delta)
{
	if (actor->Level != nullptr)
	{
		actor->Level->total_monsters += delta;
	}
}

constexpr double OpaqueAlpha = 0.99999988;

void SetNoSector(AActor* a) { SetLinkFlag<MF_NOSECTOR>(a, true); }
void ClearNoSector(AActor* a) { SetLinkFlag<MF_NOSECTOR>(a, false); }
void SetNoBlockmap(AActor* a) { SetLinkFlag<MF_NOBLOCKMAP>(a, true); }
void ClearNoBlockmap(AActor* a) { SetLinkFlag<MF_NOBLOCKMAP>(a, false); }

void SetMissile(AActor* a)
{
	a->flags |= MF_MISSILE;
	a->flags2 |= MF2_NOTELEPORT | MF2_ACTIVATEIMPACT | MF2_ACTIVATEPCROSS;
	if (a->bounceflags & 0x40000) a->bounceflags = 0x41006;
}
void ClearMissile(AActor* a)
{
	a->flags &= ~MF_MISSILE;
	a->flags2 &= ~(MF2_NOTELEPORT | MF2_ACTIVATEIMPACT | MF2_ACTIVATEPCROSS);
	if (a->bounceflags & 0x40000) a->bounceflags = 0x4102F;
}

void SetShadow(AActor* a)
{
	a->flags |= MF_SHADOW;
	a->RenderStyle = LegacyRenderStyles[STYLE_OptFuzzy];
	a->renderflags &= ~RF_ORVIKTRANS;
}
void ClearShadow(AActor* a)
{
	a->flags &= ~MF_SHADOW;
	a->RenderStyle = LegacyRenderStyles[a->Alpha >= OpaqueAlpha ? STYLE_Normal : STYLE_Translucent];
	a->renderflags &= ~RF_ORVIKTRANS;
}

void SetCountkill(AActor* a)
{
	if (CountsAsMonster(a)) AdjustMonsters(a, -1);
	a->flags |= MF_COUNTKILL;
	if (CountsAsMonster(a)) AdjustMonsters(a, 1);
}
void ClearCountkill(AActor* a)
{
	if (CountsAsMonster(a)) AdjustMonsters(a, -1);
	a->flags &= ~MF_COUNTKILL;
}

void SetCountitem(AActor* a)
{
	if (a->flags & MF_COUNTITEM) return;
	a->flags |= MF_COUNTITEM;
	if (a->Level != nullptr) a->Level->total_items++;
}
void ClearCountitem(AActor* a)
{
	if (!(a->flags & MF_COUNTITEM)) return;
	a->flags &= ~MF_COUNTITEM;
	if (a->Level != nullptr) a->Level->total_items--;
}

bool HasTranslation(const AActor* a, uint32_t first, uint32_t second)
{
	return a->Translation == first || a->Translation == second;
}
void SetTranslation1(AActor* a) { a->Translation = HasTranslation(a, 0x30001, 0x30002) ? 0x30002 : 0x30000; }
void ClearTranslation1(AActor* a) { a->Translation = HasTranslation(a, 0x30001, 0x30002) ? 0x30001 : 0; }
bool CheckTranslation1(AActor* a) { return HasTranslation(a, 0x30000, 0x30002); }
void SetTranslation2(AActor* a) { a->Translation = HasTranslation(a, 0x30000, 0x30002) ? 0x30002 : 0x30001; }
void ClearTranslation2(AActor* a) { a->Translation = HasTranslation(a, 0x30000, 0x30002) ? 0x30000 : 0; }
bool CheckTranslation2(AActor* a) { return HasTranslation(a, 0x30001, 0x30002); }

void SetBounces(AActor* a)
{
	a->flags6 |= MF6_VULNERABLE;
	a->flags3 |= MF3_NOBLOCKMONST;
	a->flags4 |= MF4_FORCERADIUSDMG | MF4_DONTHARMCLASS;
	a->effects &= ~FX_ROCKET;
	a->bounceflags = (a->flags & MF_MISSILE) ? 0x41006 : 0x4102F;
}
void ClearBounces(AActor* a)
{
	a->flags6 &= ~MF6_VULNERABLE;
	a->flags3 &= ~MF3_NOBLOCKMONST;
	a->flags4 &= ~(MF4_FORCERADIUSDMG | MF4_DONTHARMCLASS);
	a->bounceflags = 0;
}
bool CheckBounces(AActor* a) { return (a->bounceflags & 0x40000) != 0; }

void SetFriendly(AActor* a)
{
	if (CountsAsMonster(a)) AdjustMonsters(a, -1);
	a->flags |= MF_FRIENDLY;
	a->flags3 |= MF3_NOBLOCKMONST;
}
void ClearFriendly(AActor* a)
{
	if (CountsAsMonster(a)) AdjustMonsters(a, -1);
	a->flags &= ~MF_FRIENDLY;
	a->flags3 &= ~MF3_NOBLOCKMONST;
	if ((a->flags & MF_COUNTKILL) && a->health > 0) AdjustMonsters(a, 1);
}

void SetTranslucent(AActor* a)
{
	a->RenderStyle = LegacyRenderStyles[STYLE_Translucent];
	a->Alpha = 0.5;
	a->renderflags &= ~RF_ORVIKTRANS;
}
void ClearTranslucent(AActor* a)
{
	a->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	a->Alpha = 1;
	a->renderflags &= ~RF_ORVIKTRANS;
}
bool CheckTranslucent(AActor* a) { return !(a->renderflags & RF_ORVIKTRANS) && a->Alpha < OpaqueAlpha; }

void SetBoss(AActor* a)
{
	a->flags2 |= MF2_BOSS;
	a->flags3 |= MF3_NORADIUSDMG;
}
void ClearBoss(AActor* a)
{
	a->flags2 &= ~MF2_BOSS;
	a->flags3 &= ~MF3_NORADIUSDMG;
}

void SetFullVol(AActor* a)
{
	a->flags8 |= MF8_FULLVOLSEE;
	a->flags3 |= MF3_FULLVOLDEATH;
}
void ClearFullVol(AActor* a)
{
	a->flags8 &= ~MF8_FULLVOLSEE;
	a->flags3 &= ~MF3_FULLVOLDEATH;
}

#define FLAG0(bit) Plain<&AActor::flags, (bit)>()

const MBFFlag MBFFlags[64] = {
	/* 0 */ FLAG0(MF_SPECIAL),
	/* 1 */ FLAG0(MF_SOLID),
	/* 2 */ FLAG0(MF_SHOOTABLE),
	/* 3 */ {SetNoSector, ClearNoSector, TestBit<&AActor::flags, MF_NOSECTOR>},
	/* 4 */ {SetNoBlockmap, ClearNoBlockmap, TestBit<&AActor::flags, MF_NOBLOCKMAP>},
	/* 5 */ FLAG0(MF_AMBUSH),
	/* 6 */ FLAG0(MF_JUSTHIT),
	/* 7 */ FLAG0(MF_JUSTATTACKED),
	/* 8 */ FLAG0(MF_SPAWNCEILING),
	/* 9 */ FLAG0(MF_NOGRAVITY),
	/* 10 */ FLAG0(MF_DROPOFF),
	/* 11 */ FLAG0(MF_PICKUP),
	/* 12 */ FLAG0(MF_NOCLIP),
	/* 13 */ FLAG0(0x2000u),
	/* 14 */ FLAG0(MF_FLOAT),
	/* 15 */ FLAG0(MF_TELEPORT),
	/* 16 */ {SetMissile, ClearMissile, TestBit<&AActor::flags, MF_MISSILE>},
	/* 17 */ FLAG0(MF_DROPPED),
	/* 18 */ {SetShadow, ClearShadow, TestBit<&AActor::flags, MF_SHADOW>},
	/* 19 */ FLAG0(MF_NOBLOOD),
	/* 20 */ FLAG0(MF_CORPSE),
	/* 21 */ FLAG0(MF_INFLOAT),
	/* 22 */ {SetCountkill, ClearCountkill, TestBit<&AActor::flags, MF_COUNTKILL>},
	/* 23 */ {SetCountitem, ClearCountitem, TestBit<&AActor::flags, MF_COUNTITEM>},
	/* 24 */ FLAG0(MF_SKULLFLY),
	/* 25 */ FLAG0(MF_NOTDMATCH),
	/* 26 */ {SetTranslation1, ClearTranslation1, CheckTranslation1},
	/* 27 */ {SetTranslation2, ClearTranslation2, CheckTranslation2},
	/* 28 */ Plain<&AActor::flags6, MF6_TOUCHY>(),
	/* 29 */ {SetBounces, ClearBounces, CheckBounces},
	/* 30 */ {SetFriendly, ClearFriendly, TestBit<&AActor::flags, MF_FRIENDLY>},
	/* 31 */ {SetTranslucent, ClearTranslucent, CheckTranslucent},
	/* 32 */ Deprecated<DEPF_LOWGRAVITY>(),
	/* 33 */ Deprecated<DEPF_SHORTMISSILERANGE>(),
	/* 34 */ Plain<&AActor::flags3, MF3_NOTARGET>(),
	/* 35 */ Plain<&AActor::flags3, MF3_NORADIUSDMG>(),
	/* 36 */ Plain<&AActor::flags4, MF4_FORCERADIUSDMG>(),
	/* 37 */ Deprecated<DEPF_HIGHERMPROB>(),
	/* 38 */ Deprecated<DEPF_MISSILEMORE>(),
	/* 39 */ Plain<&AActor::flags4, MF4_QUICKTORETALIATE>(),
	/* 40 */ Deprecated<DEPF_LONGMELEERANGE>(),
	/* 41 */ {SetBoss, ClearBoss, TestBit<&AActor::flags2, MF2_BOSS>},
	/* 42 */ Plain<&AActor::flags8, MF8_MAP07BOSS1>(),
	/* 43 */ Plain<&AActor::flags8, MF8_MAP07BOSS2>(),
	/* 44 */ Plain<&AActor::flags8, MF8_E1M8BOSS>(),
	/* 45 */ Plain<&AActor::flags8, MF8_E2M8BOSS>(),
	/* 46 */ Plain<&AActor::flags8, MF8_E3M8BOSS>(),
	/* 47 */ Plain<&AActor::flags8, MF8_E4M6BOSS>(),
	/* 48 */ Plain<&AActor::flags8, MF8_E4M8BOSS>(),
	/* 49 */ Plain<&AActor::flags2, MF2_RIPPER>(),
	/* 50 */ {SetFullVol, ClearFullVol, TestBit<&AActor::flags8, MF8_FULLVOLSEE>},
};

#undef FLAG0
}

void MBF21_AddFlags(AActor* self, int flags, int flags2)
{
	for (int i = 0; i < 32; i++)
	{
		if ((flags & (1 << i)) && MBFFlags[i].Set != nullptr) MBFFlags[i].Set(self);
		if ((flags2 & (1 << i)) && MBFFlags[32 + i].Set != nullptr) MBFFlags[32 + i].Set(self);
	}
}

void MBF21_RemoveFlags(AActor* self, int flags, int flags2)
{
	for (int i = 0; i < 32; i++)
	{
		if ((flags & (1 << i)) && MBFFlags[i].Clear != nullptr) MBFFlags[i].Clear(self);
		if ((flags2 & (1 << i)) && MBFFlags[32 + i].Clear != nullptr) MBFFlags[32 + i].Clear(self);
	}
}

void MBF21_JumpIfFlagsSet(AActor* self, FState* target, int flags, int flags2)
{
	for (int i = 0; i < 32; i++)
	{
		if ((flags & (1 << i)) && MBFFlags[i].Test != nullptr && !MBFFlags[i].Test(self)) return;
		if ((flags2 & (1 << i)) && MBFFlags[32 + i].Test != nullptr && !MBFFlags[32 + i].Test(self)) return;
	}
	self->SetState(target);
}

VELMOR_NATIVE_DIRECT(AActor, MBF21_AddFlags, MBF21_AddFlags)
{
	VELMOR_NATIVE_SELF(AActor);
	MBF21_AddFlags(self, paramCount > 1 ? param[1].i : 0, paramCount > 2 ? param[2].i : 0);
	return 0;
}

VELMOR_NATIVE_DIRECT(AActor, MBF21_RemoveFlags, MBF21_RemoveFlags)
{
	VELMOR_NATIVE_SELF(AActor);
	MBF21_RemoveFlags(self, paramCount > 1 ? param[1].i : 0, paramCount > 2 ? param[2].i : 0);
	return 0;
}

VELMOR_NATIVE_DIRECT(AActor, MBF21_JumpIfFlagsSet, MBF21_JumpIfFlagsSet)
{
	VELMOR_NATIVE_SELF(AActor);
	MBF21_JumpIfFlagsSet(self, paramCount > 1 ? static_cast<FState*>(param[1].a) : nullptr,
		paramCount > 2 ? param[2].i : 0, paramCount > 3 ? param[3].i : 0);
	return 0;
}
