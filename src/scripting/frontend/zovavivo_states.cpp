#include "scripting/frontend/zovavivo_parsing.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "console/colors.h"
#include "console/cvars.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "world/state_lights.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/control_flow.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/variables.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/actor_properties.h"
#include "scripting/frontend/game_nodes.h"
#include "world/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "level/line_specials.h"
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

// A token read ahead and put back is dropped, so that the next read scans
// it again under the rules then in force and a saved position lies before
// it.
void RereadPendingToken(FScanner& sc)
{
	if (sc.UngetPending)
	{
		sc.RestorePos(FScanner::SavedPos{sc.LastStart, sc.LastLine});
	}
}

int ParseActionInt(FScanner& sc, PClassActor* cls, PNamespace* ns)
{
	const ZConst value = ParseConstantExpression(sc, cls, ns);
	return value.isFloat ? int(value.d) : int(value.i);
}

bool IsStateParameter(PType* type)
{
	return type == BuiltinStatePointer || type == BuiltinStateLabel;
}

// "No state" in the form the parameter takes.
FxExpression* NullStateArgument(PType* type, const FScriptPosition& position)
{
	if (type == BuiltinStateLabel)
	{
		auto* label = new FxConstant(0, position);
		label->SetType(BuiltinStateLabel);
		return label;
	}
	return new FxConstant(BuiltinNullPointer, nullptr, position);
}

// A word read with escapes processed, whatever the block around it has
// switched off.
FString ReadEscapedWord(FScanner& sc)
{
	const bool escape = sc.Escape;
	sc.SetEscape(true);
	sc.MustGetString();
	sc.SetEscape(escape);
	return sc.TokenText;
}

// What the readers of one frame line's action share: the frame letters
// decide whether a jump offset is allowed.
struct ActionContext
{
	FScanner& sc;
	PClassActor* cls;
	FStateDefinitions& statedef;
	const FString& frames;
};

FxExpression* ParseBlockStatement(ActionContext& ac, bool& endsWithReturn);

// "{" has been read; the statements up to the matching "}".
FxCompoundStatement* ParseBlock(ActionContext& ac, bool& endsWithReturn)
{
	FScanner& sc = ac.sc;
	const NestingGuard nesting(sc);
	auto* block = new FxCompoundStatement(FScriptPosition(sc));
	endsWithReturn = false;
	while (!sc.CheckToken('}'))
	{
		bool returns = false;
		FxExpression* statement = ParseBlockStatement(ac, returns);
		statement->NeedResult = false;
		block->Add(statement);
		endsWithReturn = returns;
	}
	return block;
}

FxCompoundStatement* ParseBracedBlock(ActionContext& ac, bool& endsWithReturn)
{
	ac.sc.MustGetToken('{');
	return ParseBlock(ac, endsWithReturn);
}

FxExpression* ParseCondition(FScanner& sc, PClassActor* cls)
{
	sc.MustGetToken('(');
	FxExpression* condition = ParseExpression(sc, cls, nullptr);
	sc.MustGetToken(')');
	return condition;
}

FxExpression* ParseBlockStatement(ActionContext& ac, bool& endsWithReturn)
{
	FScanner& sc = ac.sc;
	sc.MustGetAnyToken();
	const FScriptPosition position(sc);
	endsWithReturn = false;
	switch (sc.TokenKind)
	{
	case TK_If: {
		FxExpression* condition = ParseCondition(sc, ac.cls);
		bool trueReturns = false;
		FxExpression* whenTrue = ParseBracedBlock(ac, trueReturns);
		FxExpression* whenFalse = nullptr;
		bool falseReturns = false;
		if (sc.CheckToken(TK_Else))
		{
			if (sc.CheckToken(TK_If))
			{
				sc.UnGet();
				whenFalse = ParseBlockStatement(ac, falseReturns);
			}
			else
			{
				whenFalse = ParseBracedBlock(ac, falseReturns);
			}
		}
		endsWithReturn = trueReturns && falseReturns;
		return new FxIfStatement(condition, whenTrue, whenFalse, position);
	}
	case TK_While: {
		FxExpression* condition = ParseCondition(sc, ac.cls);
		bool returns = false;
		return new FxWhileLoop(condition, ParseBracedBlock(ac, returns), position);
	}
	case TK_Do: {
		bool returns = false;
		FxExpression* code = ParseBracedBlock(ac, returns);
		sc.MustGetToken(TK_While);
		FxExpression* condition = ParseCondition(sc, ac.cls);
		sc.MustGetToken(';');
		return new FxDoWhileLoop(condition, code, position);
	}
	case TK_For: {
		sc.MustGetToken('(');
		FxExpression* init = sc.CheckToken(';') ? nullptr : ParseExpression(sc, ac.cls, nullptr);
		if (init != nullptr)
		{
			sc.MustGetToken(';');
		}
		FxExpression* condition = sc.CheckToken(';') ? nullptr : ParseExpression(sc, ac.cls, nullptr);
		if (condition != nullptr)
		{
			sc.MustGetToken(';');
		}
		FxExpression* step = sc.CheckToken(')') ? nullptr : ParseExpression(sc, ac.cls, nullptr);
		if (step != nullptr)
		{
			sc.MustGetToken(')');
		}
		bool returns = false;
		return new FxForLoop(init, condition, step, ParseBracedBlock(ac, returns), position);
	}
	case TK_Return: {
		FxExpression* value = sc.CheckToken(';') ? nullptr : ParseExpression(sc, ac.cls, nullptr);
		if (value != nullptr)
		{
			sc.MustGetToken(';');
		}
		endsWithReturn = true;
		return new FxReturnStatement(value, position);
	}
	case TK_Break:
	case TK_Continue: {
		const int token = sc.TokenKind;
		sc.MustGetToken(';');
		return new FxJumpStatement(token, position);
	}
	default: {
		sc.UnGet();
		FxExpression* expression = ParseExpression(sc, ac.cls, nullptr);
		sc.MustGetToken(';');
		return expression;
	}
	}
}

// A line special named like an action: its number and up to five integer
// arguments go to the generic special caller.
FxExpression* DoActionSpecials(ActionContext& ac)
{
	FScanner& sc = ac.sc;
	const FScriptPosition position(sc);
	const FString name = sc.TokenText;
	int minArgs = -1;
	int maxArgs = -1;
	const int special = P_FindLineSpecial(name.GetChars(), &minArgs, &maxArgs);
	if (special <= 0 || minArgs < 0)
	{
		return nullptr;
	}
	auto* caller = dynamic_cast<PFunction*>(RUNTIME_CLASS(AActor)->FindSymbol(FName("A_CallSpecial"), false));
	if (caller == nullptr || caller->Variants.Size() == 0)
	{
		sc.ScriptError("A_CallSpecial not found in %s", ac.cls->TypeName());
	}
	TDeletingArray<FxExpression*> args;
	args.Push(new FxConstant(special, position));
	int count = 0;
	if (sc.CheckToken('('))
	{
		if (!sc.CheckToken(')'))
		{
			do
			{
				args.Push(new FxIntCast(ParseExpression(sc, ac.cls, nullptr), true, true));
				count++;
			} while (count < 5 && sc.CheckToken(','));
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

FxExpression* ParseAction(ActionContext& ac)
{
	if (FxExpression* special = DoActionSpecials(ac))
	{
		return special;
	}
	FScanner& sc = ac.sc;
	const FScriptPosition position(sc);
	const FName name = CheckCastKludges(FName(sc.TokenText));
	auto* function = dynamic_cast<PFunction*>(ac.cls->FindSymbol(name, true));
	if (function == nullptr || function->Variants.Size() == 0)
	{
		sc.ScriptError("Invalid parameter '%s'\n", sc.TokenText);
	}
	TDeletingArray<FxExpression*> args;
	ParseFunctionParameters(sc, ac.cls, args, function, ac.frames, &ac.statedef);
	return new FxFunctionCall(name, NAME_None, std::move(args), position);
}

// The action of one frame line: a single call or a braced block. Null for
// an empty block.
FxExpression* ParseActions(ActionContext& ac, bool& endsWithReturn)
{
	FScanner& sc = ac.sc;
	const FScriptPosition position(sc);
	if (sc.TokenKind == '{')
	{
		FxCompoundStatement* block = ParseBlock(ac, endsWithReturn);
		if (block->Expressions.Size() == 0)
		{
			delete block;
			return nullptr;
		}
		return block;
	}
	endsWithReturn = true;
	return new FxReturnStatement(ParseAction(ac), position);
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
	// Still under the state rules: "#" and "-" runs are one word.
	sc.MustGetAnyToken();
	const FString frames = sc.TokenText;
	sc.SetStateMode(false);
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
	ActionContext ac{sc, cls, statedef, frames};
	FxExpression* action = nullptr;
	bool endsWithReturn = false;
	for (;;)
	{
		// A token of the next line is read again from its start, under the
		// state rules of the line it begins.
		RereadPendingToken(sc);
		const FScanner::SavedPos lineEnd = sc.SavePos();
		if (!sc.GetToken())
		{
			break;
		}
		if (sc.Crossed && sc.TokenKind != '{')
		{
			sc.RestorePos(lineEnd);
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
			if (statedef.GetStateLabelIndex(NAME_Spawn) == int(statedef.PendingCount()))
			{
				state.StateFlags |= STF_NODELAY;
			}
			else
			{
				sc.ScriptMessage("NODELAY may only be used immediately after Spawn:");
			}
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
		else if (IsOptionWord(sc, TK_Light, "light"))
		{
			sc.MustGetToken('(');
			do
			{
				sc.MustGetString();
				AddStateLight(&state, sc.TokenText);
			} while (sc.CheckToken(','));
			sc.MustGetToken(')');
		}
		else if (sc.TokenKind == TK_Identifier || sc.TokenKind == '{' || sc.TokenKind == TK_Int ||
			sc.TokenKind == TK_Bool || sc.TokenKind == TK_Float || sc.TokenKind == TK_State)
		{
			// The cast names are keywords to the scanner.
			action = ParseActions(ac, endsWithReturn);
			break;
		}
		else
		{
			sc.ScriptError("Unexpected '%s' in state line", sc.TokenText);
		}
	}
	const int stateIndex = int(statedef.PendingCount());
	if (action != nullptr)
	{
		if (!endsWithReturn)
		{
			auto* block = static_cast<FxCompoundStatement*>(action);
			block->Add(new FxReturnStatement(nullptr, position));
		}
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
	int useflags = info != nullptr ? int(info->DefaultStateUsage) : int(SUF_ACTOR);
	if (sc.CheckToken('('))
	{
		useflags = 0;
		do
		{
			sc.MustGetString();
			if (sc.Compare("Actor"))
			{
				useflags |= SUF_ACTOR;
			}
			else if (sc.Compare("Overlay"))
			{
				useflags |= SUF_OVERLAY;
			}
			else if (sc.Compare("Weapon"))
			{
				useflags |= SUF_WEAPON;
			}
			else if (sc.Compare("Item"))
			{
				useflags |= SUF_ITEM;
			}
			else
			{
				sc.ScriptError("Unknown state block qualifier %s", sc.TokenText);
			}
		} while (sc.CheckToken(','));
		sc.MustGetToken(')');
	}
	sc.MustGetToken('{');
	// Frame strings and sprite names hold backslashes of their own.
	const bool escape = sc.Escape;
	sc.SetEscape(false);
	for (;;)
	{
		// Each line starts under the state rules, so that "####" and "----"
		// are read as one word; a token already read ahead is read again.
		RereadPendingToken(sc);
		sc.SetStateMode(true);
		if (!sc.GetToken() || sc.TokenKind == '}')
		{
			break;
		}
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
			const FScriptPosition where(sc);
			sc.SetStateMode(false);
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
			if (!statedef.SetGotoLabel(target.GetChars(), where))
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
		sc.SetStateMode(false);
		sc.CheckToken(';');
	}
	sc.SetStateMode(false);
	sc.SetEscape(escape);
}

FName CheckCastKludges(FName name)
{
	if (name == FName("Int"))
	{
		return FName("__zovavivo_internal_int__");
	}
	if (name == FName("Bool"))
	{
		return FName("__zovavivo_internal_bool__");
	}
	if (name == FName("Float"))
	{
		return FName("__zovavivo_internal_float__");
	}
	if (name == FName("State"))
	{
		return NAME_ResolveState;
	}
	return name;
}

FxExpression* ParseParameter(FScanner& sc, PClassActor* cls, PType* type)
{
	const FScriptPosition position(sc);
	if (type == BuiltinSound)
	{
		sc.MustGetString();
		auto* sound = new FxConstant(ScriptFindSound(sc.TokenText), position);
		sound->SetType(BuiltinSound);
		return sound;
	}
	if (type == BuiltinName)
	{
		const FString text = ReadEscapedWord(sc);
		return new FxConstant(text.IsEmpty() ? FName(NAME_None) : FName(text.GetChars()), position);
	}
	if (type == BuiltinString)
	{
		return new FxConstant(ReadEscapedWord(sc), position);
	}
	if (type == BuiltinColor)
	{
		sc.MustGetString();
		int color = 0;
		if (sc.Compare("none"))
		{
			color = -1;
		}
		else if (sc.TokenText[0] != 0)
		{
			FScriptPosition where(sc);
			// The high bit tells a given colour from "no colour" (0).
			color = int(uint32_t(V_GetColor(sc.TokenText, &where)) | 0x1000000u);
		}
		auto* constant = new FxConstant(color, position);
		constant->SetType(BuiltinColor);
		return constant;
	}
	if (type != nullptr && type->isClassPointer())
	{
		const FString text = ReadEscapedWord(sc);
		return new FxClassTypeCast(static_cast<PClassPointer*>(type), new FxConstant(FName(text.GetChars()), position),
			false);
	}
	if (IsStateParameter(type))
	{
		if (sc.CheckToken(TK_StringConst))
		{
			const FString text = sc.TokenText;
			if (text.IsEmpty() || text.CompareNoCase("None") == 0)
			{
				return NullStateArgument(type, position);
			}
			if (text.Compare("*") == 0)
			{
				sc.ScriptError("Invalid state name '*'");
			}
			return new FxMultiNameState(text.GetChars(), position);
		}
		return new FxRuntimeStateIndex(ParseExpression(sc, cls, nullptr));
	}
	if (type == BuiltinBool)
	{
		return new FxBoolCast(ParseExpression(sc, cls, nullptr));
	}
	if (type != nullptr && type->isIntCompatible())
	{
		return new FxIntCast(ParseExpression(sc, cls, nullptr), true, true);
	}
	if (type != nullptr && type->isFloat())
	{
		return new FxFloatCast(ParseExpression(sc, cls, nullptr));
	}
	return nullptr;
}

void ParseFunctionParameters(FScanner& sc, PClassActor* cls, TArray<FxExpression*>& args, PFunction* func,
	const FString& statestring, FStateDefinitions* statedef)
{
	const PFunction::Variant& variant = func->Variants[0];
	const TArray<PType*>& types = variant.Prototype->ArgTypes;
	const TArray<uint32_t>& flags = variant.ArgumentFlags;
	const bool varargs = (variant.Flags & VARF_VarArg) != 0;
	unsigned index = unsigned(func->GetImplicitArgs());
	if (index >= types.Size())
	{
		if (sc.CheckToken('(') && !sc.CheckToken(')'))
		{
			sc.ScriptError("You cannot pass parameters to '%s'\n", func->Name.GetChars());
		}
		return;
	}
	const auto optional = [&](unsigned i) { return i < flags.Size() && (flags[i] & VARF_Optional) != 0; };
	if (!optional(index))
	{
		sc.MustGetToken('(');
	}
	else if (!sc.CheckToken('(') || sc.CheckToken(')'))
	{
		return;
	}
	for (;;)
	{
		PType* type = types[std::min<unsigned>(index, types.Size() - 1)];
		FxExpression* argument = nullptr;
		if (statedef != nullptr && IsStateParameter(type))
		{
			// A bare number counts states on from the current one.
			RereadPendingToken(sc);
			const FScanner::SavedPos start = sc.SavePos();
			const bool negative = sc.CheckToken('-');
			if (sc.CheckToken(TK_IntConst))
			{
				const FScriptPosition position(sc);
				const int offset = negative ? -sc.Number : sc.Number;
				if (offset > 0 && statestring.Len() > 1)
				{
					sc.ScriptError("You cannot use state jumps commands with a jump offset on multistate definitions\n");
				}
				if (offset < 0)
				{
					sc.ScriptError("Negative jump offsets are not allowed");
				}
				argument = offset == 0 ? NullStateArgument(type, position)
					: new FxStateByIndex(int(statedef->PendingCount()) + offset, position);
			}
			else
			{
				sc.RestorePos(start);
			}
		}
		if (argument == nullptr)
		{
			argument = ParseParameter(sc, cls, type);
		}
		args.Push(argument);
		index++;
		if (index >= types.Size())
		{
			if (!varargs)
			{
				break;
			}
			if (sc.CheckToken(')'))
			{
				return;
			}
		}
		else if (optional(index) && sc.CheckToken(')'))
		{
			return;
		}
		sc.MustGetToken(',');
	}
	sc.MustGetToken(')');
}

}
