#include "scripting/frontend/zovavivo_parsing.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "console/cvars.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/variables.h"
#include "scripting/frontend/actor_flags.h"
#include "scripting/frontend/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/actor_properties.h"
#include "scripting/frontend/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/states/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "simulation/specials/line_specials.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"

namespace zovavivo_parse
{
// The option words of a state line are keywords only in the state scanner
// mode; the plain token mode reads them as identifiers.
bool IsOptionWord(FScanner& sc, int token, const char* word)
{
	return sc.TokenKind == token || (sc.TokenKind == TK_Identifier && sc.Compare(word));
}

bool ValidFrames(const FString& frames)
{
	if (frames.IsEmpty())
	{
		return false;
	}
	for (unsigned i = 0; i < frames.Len(); i++)
	{
		const char c = frames[i];
		if (!((c >= 'A' && c <= ']') || c == '#'))
		{
			return false;
		}
	}
	return true;
}

int ParseActionInt(FScanner& sc, PClassActor* cls, PNamespace* ns)
{
	const ZConst value = ParseConstantExpression(sc, cls, ns);
	return value.isFloat ? int(value.d) : int(value.i);
}

// One argument of an action call; its value is read as the parameter type
// wants it.
FxExpression* ParseActionArgument(FScanner& sc, PClassActor* cls, PNamespace* ns, PType* type)
{
	const FScriptPosition position(sc);
	if (sc.CheckToken(TK_StringConst))
	{
		return new FxConstant(FName(sc.TokenText), position);
	}
	const ZConst value = ParseConstantExpression(sc, cls, ns);
	if (type != nullptr && type->isFloat())
	{
		return new FxConstant(value.AsFloat(), position);
	}
	return new FxConstant(value.isFloat ? int(value.d) : int(value.i), position);
}

FxExpression* ParseAction(FScanner& sc, PClassActor* cls, Baggage& bag, int useflags)
{
	if (sc.TokenKind == '{')
	{
		// Only the single call form is read; a braced block holds one call.
		sc.MustGetToken(TK_Identifier);
		FxExpression* call = ParseAction(sc, cls, bag, useflags);
		sc.CheckToken(';');
		sc.MustGetToken('}');
		return call;
	}
	const FScriptPosition position(sc);
	const FString name = sc.TokenText;
	TDeletingArray<FxExpression*> args;
	int minArgs = 0;
	int maxArgs = 0;
	const int special = P_FindLineSpecial(name.GetChars(), &minArgs, &maxArgs);
	auto* function = dynamic_cast<PFunction*>(cls->FindSymbol(FName(name.GetChars()), true));
	if (special > 0 && (function == nullptr || function->Variants.Size() == 0))
	{
		// Line specials run through the generic special caller with their
		// number in front of their arguments.
		auto* caller = dynamic_cast<PFunction*>(cls->FindSymbol(FName("A_CallSpecial"), true));
		if (caller == nullptr)
		{
			sc.ScriptError("A_CallSpecial not found in %s", cls->TypeName());
		}
		args.Push(new FxConstant(special, position));
		int count = 0;
		if (sc.CheckToken('('))
		{
			if (!sc.CheckToken(')'))
			{
				do
				{
					args.Push(new FxConstant(ParseActionInt(sc, cls, bag.Namespace), FScriptPosition(sc)));
					count++;
				} while (sc.CheckToken(','));
				sc.MustGetToken(')');
			}
		}
		if (count < minArgs)
		{
			sc.ScriptError("Too few arguments to %s", name.GetChars());
		}
		if (count > maxArgs)
		{
			sc.ScriptError("Too many arguments to %s", name.GetChars());
		}
		return new FxVMFunctionCall(new FxSelf(position), caller, args, position, false);
	}
	if (function == nullptr || function->Variants.Size() == 0)
	{
		sc.ScriptError("Invalid state parameter %s\n", name.GetChars());
	}
	if ((function->Variants[0].UseFlags & useflags) != useflags)
	{
		sc.ScriptError("Cannot use non-action function %s here.", name.GetChars());
	}
	const auto& arguments = function->Variants[0].Prototype->ArgTypes;
	const auto& flags = function->Variants[0].ArgumentFlags;
	unsigned index = 0;
	while (index < flags.Size() && (flags[index] & VARF_Implicit))
	{
		index++;
	}
	if (sc.CheckToken('('))
	{
		if (!sc.CheckToken(')'))
		{
			do
			{
				if (index >= arguments.Size())
				{
					sc.ScriptError("Too many arguments in call to %s", name.GetChars());
				}
				args.Push(ParseActionArgument(sc, cls, bag.Namespace, arguments[index]));
				index++;
			} while (sc.CheckToken(','));
			sc.MustGetToken(')');
		}
	}
	return new FxVMFunctionCall(new FxSelf(position), function, args, position, false);
}

void ParseStateLine(FScanner& sc, PClassActor* cls, FStateDefinitions& statedef, Baggage& bag, const FString& sprite,
	int useflags)
{
	const FScriptPosition position(sc);
	FState state = {};
	state.UseFlags = uint8_t(useflags);
	if (sprite.Len() != 4)
	{
		sc.ScriptError("Sprite names must be exactly 4 characters\n");
	}
	state.sprite = GetSpriteIndex(sprite.GetChars());
	sc.MustGetString();
	const FString frames = sc.TokenText;
	if (!ValidFrames(frames))
	{
		sc.ScriptError("Invalid frame character string '%s'", frames.GetChars());
	}
	if (sc.CheckString("RANDOM"))
	{
		sc.MustGetToken('(');
		const int a = ParseActionInt(sc, cls, bag.Namespace);
		sc.MustGetToken(',');
		const int b = ParseActionInt(sc, cls, bag.Namespace);
		sc.MustGetToken(')');
		state.Tics = int16_t(std::clamp(std::min(a, b), 0, 32767));
		state.TicRange = uint16_t(std::clamp(std::max(a, b) - std::min(a, b), 0, 65535));
	}
	else
	{
		const int tics = ParseActionInt(sc, cls, bag.Namespace);
		// Every negative duration means "for ever".
		state.Tics = int16_t(tics < 0 ? -1 : std::min(tics, 32767));
	}
	FxExpression* action = nullptr;
	while (sc.GetToken())
	{
		if (sc.Crossed && sc.TokenKind != '{')
		{
			sc.UnGet();
			break;
		}
		if (sc.TokenKind == ';')
		{
			continue;
		}
		if (IsOptionWord(sc, TK_Bright, "bright"))
		{
			state.StateFlags |= STF_FULLBRIGHT;
		}
		else if (IsOptionWord(sc, TK_Fast, "fast"))
		{
			state.StateFlags |= STF_FAST;
		}
		else if (IsOptionWord(sc, TK_Slow, "slow"))
		{
			state.StateFlags |= STF_SLOW;
		}
		else if (IsOptionWord(sc, TK_NoDelay, "nodelay"))
		{
			state.StateFlags |= STF_NODELAY;
		}
		else if (IsOptionWord(sc, TK_CanRaise, "canraise"))
		{
			state.StateFlags |= STF_CANRAISE;
		}
		else if (IsOptionWord(sc, TK_Offset, "offset"))
		{
			sc.MustGetToken('(');
			state.Misc1 = ParseActionInt(sc, cls, bag.Namespace);
			sc.MustGetToken(',');
			state.Misc2 = ParseActionInt(sc, cls, bag.Namespace);
			sc.MustGetToken(')');
		}
		else if ((sc.TokenKind == TK_Identifier || sc.TokenKind == '{') && action == nullptr)
		{
			action = ParseAction(sc, cls, bag, useflags);
		}
		else
		{
			sc.ScriptError("Unexpected '%s' in state line", sc.TokenText);
		}
	}
	const int stateIndex = int(statedef.PendingCount());
	if (action != nullptr)
	{
		PFunction* function = CreateAnonymousFunction(cls->ScriptType, nullptr, useflags);
		state.ActionFunc = FunctionBuildList.AddFunction(bag.Namespace, bag.Version, function, action,
			FStringf("%s.StateFunction.%d", cls->TypeName(), stateIndex), true, stateIndex, int(frames.Len()),
			bag.Lumpnum);
	}
	if (statedef.AddStates(&state, frames.GetChars(), position) < 0)
	{
		sc.ScriptError("Invalid frame character string '%s'", frames.GetChars());
	}
}

FString ReadLabelPath(FScanner& sc)
{
	FString path = sc.TokenText;
	while (sc.CheckToken('.'))
	{
		sc.MustGetString();
		path += "."; path += sc.TokenText;
	}
	return path;
}
}

namespace zovavivo_parse
{
void ParseZovavivoStates(FScanner& sc, PClassActor* cls, FStateDefinitions& statedef, Baggage& bag)
{
	const FActorInfo* info = ActorInfo(cls);
	const int useflags = info != nullptr ? int(info->DefaultStateUsage) : int(SUF_ACTOR);
	sc.MustGetToken('{');
	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		const FString word = ReadLabelPath(sc);
		if (sc.CheckToken(':'))
		{
			if (sc.CheckToken(':'))
			{
				sc.ScriptError("Unexpected '::' in state label");
			}
			statedef.AddStateLabel(word.GetChars());
			continue;
		}
		if (word.CompareNoCase("Goto") == 0)
		{
			sc.MustGetString();
			FString target = ReadLabelPath(sc);
			if (sc.CheckToken(TK_ColonColon))
			{
				sc.MustGetString();
				target += "::"; target += ReadLabelPath(sc);
			}
			if (sc.CheckToken('+'))
			{
				sc.MustGetNumber();
				target.AppendFormat("+%d", sc.Number);
			}
			if (!statedef.SetGotoLabel(target.GetChars()))
			{
				sc.ScriptError("GOTO before first state");
			}
		}
		else if (word.CompareNoCase("Stop") == 0)
		{
			if (!statedef.SetStop())
			{
				sc.ScriptError("STOP before first state");
			}
		}
		else if (word.CompareNoCase("Wait") == 0 || word.CompareNoCase("Fail") == 0)
		{
			if (!statedef.SetWait())
			{
				sc.ScriptError("%s before first state", word.GetChars());
			}
		}
		else if (word.CompareNoCase("Loop") == 0)
		{
			if (!statedef.SetLoop())
			{
				sc.ScriptError("LOOP before first state");
			}
		}
		else
		{
			ParseStateLine(sc, cls, statedef, bag, word, useflags);
		}
		sc.CheckToken(';');
	}
}

}
