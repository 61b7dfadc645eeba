// Calls from ACS into static functions of the engine's own script language:
// the function found by class and function name, the ACS integers turned
// into the values its parameters declare, and its result turned back into
// one ACS integer.

#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/call.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "utility/engine_errors.h"
#include "world/actor.h"

namespace
{

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

} // namespace

int DLevelScript::ScriptCall(AActor* who, unsigned argc, int32_t* args)
{
	if (argc < 2) return 0;
	const char* className = TextOrEmpty(Level->Behaviors.LookupString(uint32_t(args[0])));
	const char* functionName = TextOrEmpty(Level->Behaviors.LookupString(uint32_t(args[1])));

	// A class name nobody has used names no class: it is not entered.
	PClass* cls = PClass::FindClass(FName(className, true));
	if (cls == nullptr) I_Error("ACS call to unknown class in script function %s.%s", className, functionName);
	PSymbol* symbol = cls->FindSymbol(FName(functionName), true);
	PFunction* function =
		symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PFunction)) ? static_cast<PFunction*>(symbol) : nullptr;
	// A function whose body was never made cannot be called either.
	if (function == nullptr || function->Variants.Size() == 0 || function->Variants[0].Implementation == nullptr)
	{
		I_Error("ACS call to unknown script function %s.%s", className, functionName);
	}
	const PFunction::Variant& variant = function->Variants[0];
	VMFunction* implementation = variant.Implementation;
	if (implementation->ImplicitArgs > 0)
	{
		I_Error("ACS call to non-static script function %s.%s", className, functionName);
	}

	const TArray<PType*>& declared = variant.Prototype->ArgTypes;
	TArray<VMValue> params;
	// The string arguments are passed by address: reserved up front so that
	// no later one moves an earlier one.
	std::vector<FString> keptStrings;
	keptStrings.reserve(argc);

	unsigned parameter = 0;
	if (declared.Size() > 0 && declared[0] == NewPointer(RUNTIME_CLASS(AActor)))
	{
		params.Push(VMValue(static_cast<DObject*>(who)));
		parameter = 1;
	}
	for (unsigned i = 2; i < argc; i++, parameter++)
	{
		if (parameter >= declared.Size())
		{
			I_Error("Too many parameters in call to %s.%s", className, functionName);
		}
		PType* type = declared[parameter];
		const int32_t value = args[i];
		if (type == BuiltinInt32 || type == BuiltinColor)
		{
			params.Push(VMValue(int(value)));
		}
		else if (type == BuiltinBool)
		{
			params.Push(VMValue(value != 0 ? 1 : 0));
		}
		else if (type == BuiltinFloat64)
		{
			params.Push(VMValue(double(value) / 65536.0));
		}
		else if (type == BuiltinName)
		{
			const FName name(TextOrEmpty(Level->Behaviors.LookupString(uint32_t(value))));
			params.Push(VMValue(int(name.GetIndex())));
		}
		else if (type == BuiltinString)
		{
			keptStrings.emplace_back(TextOrEmpty(Level->Behaviors.LookupString(uint32_t(value))));
			params.Push(VMValue(&keptStrings.back()));
		}
		else if (type == BuiltinSound)
		{
			const char* sound = Level->Behaviors.LookupString(uint32_t(value));
			const FSoundID id = sound != nullptr && GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(sound)
																				 : FSoundID();
			params.Push(VMValue(id.index()));
		}
		else
		{
			I_Error("Invalid type %s in call to %s.%s", type->DescriptiveName(), className, functionName);
		}
	}
	// Missing trailing parameters take their defaults, when they have them.
	if (params.Size() < declared.Size())
	{
		const unsigned missing = params.Size();
		const bool optional = missing < variant.ArgumentFlags.Size() && (variant.ArgumentFlags[missing] & VARF_Optional);
		if (!optional) I_Error("Insufficient parameters in call to %s.%s", className, functionName);
	}

	const TArray<PType*>& results = variant.Prototype->ResultTypes;
	PType* resultType = results.Size() > 0 ? results[0] : nullptr;
	if (resultType == BuiltinInt32 || resultType == BuiltinBool || resultType == BuiltinColor ||
		resultType == BuiltinName || resultType == BuiltinSound)
	{
		int result = 0;
		VMReturn ret(&result);
		VMCallWithDefaults(implementation, params, &ret, 1);
		if (resultType == BuiltinName) return GlobalStringPool.AddString(FName(ENamedName(result)).GetChars());
		if (resultType == BuiltinSound)
		{
			const bool named = result >= 1 && GlobalSoundEngine != nullptr;
			return GlobalStringPool.AddString(
				named ? GlobalSoundEngine->GetSoundName(FSoundID::fromInt(result)).GetChars() : "");
		}
		return result;
	}
	if (resultType == BuiltinFloat64)
	{
		double result = 0;
		VMReturn ret(&result);
		VMCallWithDefaults(implementation, params, &ret, 1);
		// Not a number gives 0 on every machine.
		return result == result ? DoubleToACS(result) : 0;
	}
	if (resultType == BuiltinString)
	{
		FString result;
		VMReturn ret(&result);
		VMCallWithDefaults(implementation, params, &ret, 1);
		return GlobalStringPool.AddString(result);
	}
	VMCallWithDefaults(implementation, params, nullptr, 0);
	return 0;
}
