#include "scripting/compiler/type_casts.h"

#include <cstddef>

#include "common/audio/sound/sound_engine.h"
#include "console/colors.h"
#include "draw2d/font.h"
#include "objects/class_registry.h"
#include "textures/textures.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"

bool IsPlainIntType(PType* type)
{
	return type != nullptr && type->isInt() && (type->Flags & TYPEF_IntLike) == 0;
}

bool IsAnyVectorType(PType* type)
{
	return type == BuiltinVector2 || type == BuiltinVector3 || type == BuiltinVector4 || type == BuiltinFVector2 ||
		type == BuiltinFVector3 || type == BuiltinFVector4;
}

bool IsQuaternionType(PType* type)
{
	return type == BuiltinQuat || type == BuiltinFQuat || type == BuiltinQuatStruct;
}

void LoadIfConstant(VMFunctionBuilder* build, ExpEmit& emit)
{
	if (emit.Konst && emit.RegType <= REGT_POINTER)
	{
		ExpEmit loaded(build, emit.RegType);
		build->Emit(OP_LK + emit.RegType, loaded.RegNum, emit.RegNum);
		emit = loaded;
	}
}

void ReleaseOperand(VMFunctionBuilder* build, ExpEmit& emit)
{
	if (!emit.Konst && !emit.Fixed && emit.RegType <= REGT_POINTER)
	{
		emit.Free(build);
	}
}

namespace
{

// Detaches the operand, deletes the cast and hands the operand on.
template<class Cast>
FxExpression* ReplaceByOperand(Cast* cast)
{
	FxExpression* operand = cast->basex;
	cast->basex = nullptr;
	delete cast;
	return operand;
}

FxExpression* ReplaceBy(FxExpression* cast, FxExpression* replacement)
{
	delete cast;
	return replacement;
}

// The operand takes the cast's type in place of a conversion. A value that
// is read from memory narrower than the cast's type keeps its own width for
// the read: retyping the field itself would read its neighbour as well (a
// 16-bit field as 32 bits, a single-precision field as a double). Its
// register already holds the widened value.
template<class Cast>
FxExpression* RetypeOperand(Cast* cast)
{
	FxExpression* operand = cast->basex;
	if (operand->isConstant() || operand->ValueType->Size == cast->ValueType->Size)
	{
		operand->ValueType = cast->ValueType;
		return ReplaceByOperand(cast);
	}
	cast->basex = nullptr;
	FxExpression* widened = new FxWidened(operand, cast->ValueType);
	delete cast;
	return widened;
}


// One conversion instruction from the emitted operand into a new register
// of the result's kind; the operand's registers are given back first, so
// that the result may take them.
ExpEmit EmitConversion(VMFunctionBuilder* build, ExpEmit from, int resultType, int opcode, int kind)
{
	LoadIfConstant(build, from);
	ReleaseOperand(build, from);
	ExpEmit to(build, resultType);
	build->Emit(opcode, to.RegNum, from.RegNum, kind);
	return to;
}

FxConstant* TypedInt(PType* type, int value, const FScriptPosition& pos)
{
	ExpVal val;
	val.Type = type;
	val.Int = value;
	return new FxConstant(val, pos);
}

// The text a constant gives where a name is wanted in a message.
FName ConstantName(FxExpression* x)
{
	const ExpVal& value = ConstantOf(x);
	if (value.Type == BuiltinString)
	{
		return FName(value.String.GetChars());
	}
	if (value.Type == BuiltinName)
	{
		return FName(ENamedName(value.Int));
	}
	return NAME_None;
}

// A non-numeric integer-like operand where a number is wanted; under strict
// errors this fails the compilation, otherwise the value reads as 0.
void ReportNotNumeric(FxExpression* operand, const FScriptPosition& pos)
{
	if (operand->isConstant())
	{
		pos.Message(SevOptionalError, "Numeric type expected, got \"%s\"", ConstantName(operand).GetChars());
	}
	else
	{
		pos.Message(SevOptionalError, "Numeric type expected, got a %s", operand->ValueType->DescriptiveName());
	}
}

// Colours and sounds are numbers under their own type: a value of that type
// or a plain integer passes as it is, a constant text is looked up now
// (lookup gives the constant), a text variable converts at run time.
template<class Cast, class Lookup>
FxExpression* ResolveNumberOrString(Cast* cast, const char* target, Lookup lookup)
{
	PType* from = cast->basex->ValueType;
	if (from == cast->ValueType || IsPlainIntType(from))
	{
		return RetypeOperand(cast);
	}
	if (from == BuiltinString)
	{
		if (!cast->basex->isConstant())
		{
			return cast;
		}
		return ReplaceBy(cast, lookup(ConstantOf(cast->basex).String));
	}
	cast->ScriptPosition.Message(SevError, "Cannot convert to %s", target);
	return cast->Fail();
}

// The code point of a one-character string constant.
bool SingleCharacter(const FString& text, int& code)
{
	if (text.IsEmpty())
	{
		return false;
	}
	int index = 0;
	code = text.GetNextCharacter(index);
	return index == int(text.Len());
}

}

//==========================================================================
// Bool
//==========================================================================

FxBoolCast::FxBoolCast(FxExpression* x, bool needvalue)
	: FxExpression(EFX_BoolCast, x->ScriptPosition), basex(x), NeedValue(needvalue)
{
	ValueType = BuiltinBool;
}

FxBoolCast::~FxBoolCast()
{
	delete basex;
}

FxExpression* FxBoolCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	if (basex->ValueType == BuiltinBool)
	{
		return ReplaceByOperand(this);
	}
	if (basex->ValueType == nullptr || !basex->ValueType->isScalar())
	{
		ScriptPosition.Message(SevError, "Numeric type expected");
		return Fail();
	}
	if (basex->isConstant())
	{
		// The truth castb gives the same value at run time: a NaN counts as
		// true, a string when it is not empty, an address when it is not null.
		const ExpVal& value = ConstantOf(basex);
		bool truth = false;
		switch (value.Type->RegType)
		{
		case REGT_FLOAT:
			truth = !(value.Float == 0);
			break;
		case REGT_INT:
			truth = value.Int != 0;
			break;
		case REGT_STRING:
			truth = value.String.IsNotEmpty();
			break;
		case REGT_POINTER:
			truth = value.pointer != nullptr;
			break;
		default:
			break;
		}
		return ReplaceBy(this, new FxConstant(truth, ScriptPosition));
	}
	return this;
}

ExpEmit FxBoolCast::Emit(VMFunctionBuilder* build)
{
	ExpEmit from = basex->Emit(build);
	if (from.Konst && from.RegType == REGT_INT)
	{
		return ExpEmit(int(build->GetConstantInt(build->FindConstantInt(from.RegNum) != 0)), REGT_INT, true);
	}
	if (!NeedValue)
	{
		return from;
	}
	int kind = CASTB_S;
	switch (from.RegType)
	{
	case REGT_INT:
		kind = CASTB_I;
		break;
	case REGT_FLOAT:
		kind = CASTB_F;
		break;
	case REGT_POINTER:
		kind = CASTB_A;
		break;
	default:
		break;
	}
	// The VM reads each kind from its own register bank, so strings must not
	// share the address kind: a string would otherwise test an unrelated
	// address register.
	return EmitConversion(build, from, REGT_INT, OP_CASTB, kind);
}

void FxBoolCast::EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>& patchspots_yes,
	TArray<size_t>& patchspots_no)
{
	basex->EmitCompare(build, invert, patchspots_yes, patchspots_no);
}

//==========================================================================
// Int
//==========================================================================

FxIntCast::FxIntCast(FxExpression* x, bool nowarn, bool explicitly, bool isunsigned)
	: FxExpression(EFX_IntCast, x->ScriptPosition), basex(x), NoWarn(nowarn), Explicit(explicitly)
{
	ValueType = isunsigned ? static_cast<PType*>(BuiltinUInt32) : static_cast<PType*>(BuiltinInt32);
}

FxIntCast::~FxIntCast()
{
	delete basex;
}

FxExpression* FxIntCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	PType* from = basex->ValueType;
	if (from->RegType != REGT_INT)
	{
		if (from->isFloat())
		{
			if (basex->isConstant())
			{
				const double value = ConstantOf(basex).GetFloat();
				// Folded as cast converts at run time, saturating where the
				// value does not fit the cast's type.
				const bool isUnsigned = ValueType == BuiltinUInt32;
				const int truncated = isUnsigned ? int(ScriptFloatToUnsigned(value)) : ScriptFloatToInt(value);
				const double kept = isUnsigned ? double(unsigned(truncated)) : double(truncated);
				if (kept != value && !Explicit)
				{
					ScriptPosition.Message(SevWarning, "Truncation of floating point constant %f", value);
				}
				return ReplaceBy(this, TypedInt(isUnsigned ? ValueType : static_cast<PType*>(BuiltinInt32), truncated,
					ScriptPosition));
			}
			if (!NoWarn)
			{
				ScriptPosition.Message(SevDebugWarning, "Truncation of floating point value");
			}
			return this;
		}
		int code = 0;
		if (basex->isConstant() && from == BuiltinString && SingleCharacter(ConstantOf(basex).String, code))
		{
			return ReplaceBy(this, TypedInt(ValueType, code, ScriptPosition));
		}
		ScriptPosition.Message(SevError, "Numeric type expected");
		return Fail();
	}
	if ((from == BuiltinTranslationID && ctx.Version < MakeVersion(4, 12)) || basex->IsNumeric() || Explicit)
	{
		return RetypeOperand(this);
	}
	ReportNotNumeric(basex, ScriptPosition);
	return ReplaceBy(this, new FxConstant(0, ScriptPosition));
}

ExpEmit FxIntCast::Emit(VMFunctionBuilder* build)
{
	return EmitConversion(build, basex->Emit(build), REGT_INT, OP_CAST, ValueType == BuiltinUInt32 ? CAST_F2U : CAST_F2I);
}

//==========================================================================
// Float
//==========================================================================

FxFloatCast::FxFloatCast(FxExpression* x) : FxExpression(EFX_FloatCast, x->ScriptPosition), basex(x)
{
	ValueType = BuiltinFloat64;
}

FxFloatCast::~FxFloatCast()
{
	delete basex;
}

FxExpression* FxFloatCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	if (basex->IsFloat() && basex->ValueType->RegCount == 1)
	{
		return RetypeOperand(this);
	}
	if (basex->ValueType->RegType != REGT_INT)
	{
		ScriptPosition.Message(SevError, "Numeric type expected");
		return Fail();
	}
	if (!basex->IsNumeric())
	{
		ReportNotNumeric(basex, ScriptPosition);
		return ReplaceBy(this, new FxConstant(0.0, ScriptPosition));
	}
	if (basex->isConstant())
	{
		return ReplaceBy(this, new FxConstant(ConstantOf(basex).GetFloat(), ScriptPosition));
	}
	return this;
}

ExpEmit FxFloatCast::Emit(VMFunctionBuilder* build)
{
	ExpEmit from = basex->Emit(build);
	const bool isUnsigned = basex->ValueType == BuiltinUInt32;
	if (from.Konst && from.RegType == REGT_INT)
	{
		const int value = build->FindConstantInt(from.RegNum);
		const double converted = isUnsigned ? double(unsigned(value)) : double(value);
		return ExpEmit(int(build->GetConstantFloat(converted)), REGT_FLOAT, true);
	}
	return EmitConversion(build, from, REGT_FLOAT, OP_CAST, isUnsigned ? CAST_U2F : CAST_I2F);
}

//==========================================================================
// Name
//==========================================================================

FxNameCast::FxNameCast(FxExpression* x, bool explicitly)
	: FxExpression(EFX_NameCast, x->ScriptPosition), basex(x), Explicit(explicitly)
{
	ValueType = BuiltinName;
}

FxNameCast::~FxNameCast()
{
	delete basex;
}

FxExpression* FxNameCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	if (Explicit && basex->ValueType->isClassPointer())
	{
		if (basex->isConstant())
		{
			auto* cls = static_cast<PClass*>(ConstantOf(basex).GetPointer());
			return ReplaceBy(this, new FxConstant(cls != nullptr ? cls->ClassName : FName(NAME_None), ScriptPosition));
		}
		return this;
	}
	if (basex->ValueType == BuiltinName)
	{
		return ReplaceByOperand(this);
	}
	if (basex->ValueType == BuiltinString)
	{
		if (basex->isConstant())
		{
			return ReplaceBy(this, new FxConstant(FName(ConstantOf(basex).String.GetChars()), ScriptPosition));
		}
		return this;
	}
	ScriptPosition.Message(SevError, "Cannot convert to name");
	return Fail();
}

ExpEmit FxNameCast::Emit(VMFunctionBuilder* build)
{
	ExpEmit from = basex->Emit(build);
	if (basex->ValueType->isClassPointer())
	{
		// The descriptor keeps its name as a 32-bit name index.
		_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
		const int nameOffset = int(offsetof(PClass, ClassName));
		_Pragma("GCC diagnostic pop")
		return EmitConversion(build, from, REGT_INT, OP_LW, int(build->GetConstantInt(nameOffset)));
	}
	return EmitConversion(build, from, REGT_INT, OP_CAST, CAST_S2N);
}

//==========================================================================
// String
//==========================================================================

FxStringCast::FxStringCast(FxExpression* x) : FxExpression(EFX_StringCast, x->ScriptPosition), basex(x)
{
	ValueType = BuiltinString;
}

FxStringCast::~FxStringCast()
{
	delete basex;
}

FxExpression* FxStringCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	if (basex->ValueType == BuiltinString)
	{
		return ReplaceByOperand(this);
	}
	if (basex->ValueType == BuiltinName || basex->ValueType == BuiltinSound)
	{
		if (!basex->isConstant())
		{
			return this;
		}
		const int value = ConstantOf(basex).Int;
		FString text;
		if (basex->ValueType == BuiltinName)
		{
			text = FName(ENamedName(value)).GetChars();
		}
		else if (value >= 1 && value < GlobalSoundEngine->NumSounds())
		{
			// The same text the run-time conversion gives for the id.
			text = GlobalSoundEngine->GetSoundName(FSoundID(value)).GetChars();
		}
		return ReplaceBy(this, new FxConstant(text, ScriptPosition));
	}
	ScriptPosition.Message(SevError, "Cannot convert to string");
	return Fail();
}

ExpEmit FxStringCast::Emit(VMFunctionBuilder* build)
{
	return EmitConversion(build, basex->Emit(build), REGT_STRING, OP_CAST,
		basex->ValueType == BuiltinSound ? CAST_So2S : CAST_N2S);
}

//==========================================================================
// Color
//==========================================================================

FxColorCast::FxColorCast(FxExpression* x) : FxExpression(EFX_ColorCast, x->ScriptPosition), basex(x)
{
	ValueType = BuiltinColor;
}

FxColorCast::~FxColorCast()
{
	delete basex;
}

FxExpression* FxColorCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	return ResolveNumberOrString(this, "color", [this](const FString& text) {
		const int color = text.IsEmpty() ? -1 : V_GetColor(text.GetChars(), &ScriptPosition);
		return new FxConstant(color, ScriptPosition);
	});
}

ExpEmit FxColorCast::Emit(VMFunctionBuilder* build)
{
	return EmitConversion(build, basex->Emit(build), REGT_INT, OP_CAST, CAST_S2Co);
}

//==========================================================================
// Sound
//==========================================================================

FxSoundCast::FxSoundCast(FxExpression* x) : FxExpression(EFX_SoundCast, x->ScriptPosition), basex(x)
{
	ValueType = BuiltinSound;
}

FxSoundCast::~FxSoundCast()
{
	delete basex;
}

FxExpression* FxSoundCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	return ResolveNumberOrString(this, "sound", [this](const FString& text) {
		return TypedInt(BuiltinSound, GlobalSoundEngine->FindSound(text.GetChars()).index(), ScriptPosition);
	});
}

ExpEmit FxSoundCast::Emit(VMFunctionBuilder* build)
{
	return EmitConversion(build, basex->Emit(build), REGT_INT, OP_CAST, CAST_S2So);
}

//==========================================================================
// TranslationID
//==========================================================================

FxTranslationCast::FxTranslationCast(FxExpression* x)
	: FxExpression(EFX_TranslationCast, x->ScriptPosition), basex(x)
{
	ValueType = BuiltinTranslationID;
}

FxTranslationCast::~FxTranslationCast()
{
	delete basex;
}

FxExpression* FxTranslationCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	PType* from = basex->ValueType;
	if (IsPlainIntType(from) &&
		((basex->isConstant() && ConstantOf(basex).Int == 0) || ctx.Version < MakeVersion(4, 12)))
	{
		return RetypeOperand(this);
	}
	if (from == BuiltinString || from == BuiltinName)
	{
		if (basex->isConstant())
		{
			const FName name = from == BuiltinName ? FName(ENamedName(ConstantOf(basex).Int))
				: ConstantOf(basex).String.IsEmpty() ? FName(NAME_None)
				: FName(ConstantOf(basex).String.GetChars());
			return ReplaceBy(this, TypedInt(ValueType, R_FindCustomTranslation(name), ScriptPosition));
		}
		if (from == BuiltinString)
		{
			basex = (new FxNameCast(basex, true))->Resolve(ctx);
			if (basex == nullptr)
			{
				return Fail();
			}
		}
		return this;
	}
	ScriptPosition.Message(SevError, "Cannot convert to translation ID");
	return Fail();
}

ExpEmit FxTranslationCast::Emit(VMFunctionBuilder* build)
{
	PFunction* lookup = FindBuiltinFunction(NAME_BuiltinFindTranslation);
	if (lookup == nullptr || lookup->Variants.Size() == 0 || lookup->Variants[0].Implementation == nullptr)
	{
		ScriptPosition.Message(SevError, "Native function BuiltinFindTranslation not found");
		return ExpEmit(int(build->GetConstantInt(0)), REGT_INT, true);
	}
	FunctionCallEmitter emitters(lookup->Variants[0].Implementation);
	emitters.AddParameter(build, basex);
	emitters.AddReturn(REGT_INT);
	return emitters.EmitCall(build);
}

//==========================================================================
// Font
//==========================================================================

FxFontCast::FxFontCast(FxExpression* x) : FxExpression(EFX_FontCast, x->ScriptPosition), basex(x)
{
	ValueType = BuiltinFontPointer;
}

FxFontCast::~FxFontCast()
{
	delete basex;
}

FxExpression* FxFontCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(basex, ctx))
	{
		return Fail();
	}
	if (basex->ValueType == BuiltinFontPointer)
	{
		return ReplaceByOperand(this);
	}
	if ((basex->ValueType == BuiltinString || basex->ValueType == BuiltinName) && basex->isConstant())
	{
		const FString text = ConstantOf(basex).GetString();
		FFont* font = V_GetFont(text.GetChars(), nullptr);
		if (font == nullptr)
		{
			ScriptPosition.Message(SevError, "Unknown font '%s'", text.GetChars());
			return Fail();
		}
		return ReplaceBy(this, new FxConstant(BuiltinFontPointer, font, ScriptPosition));
	}
	ScriptPosition.Message(SevError, "Cannot convert to font");
	return Fail();
}

//==========================================================================
// Widened
//==========================================================================

FxWidened::FxWidened(FxExpression* operand, PType* type) : FxExpression(EFX_Expression, operand->ScriptPosition), Operand(operand)
{
	ValueType = type;
	isresolved = true;
}

FxWidened::~FxWidened()
{
	delete Operand;
}

FxExpression* FxWidened::Resolve(FCompileContext&)
{
	return this;
}

ExpEmit FxWidened::Emit(VMFunctionBuilder* build)
{
	return Operand->Emit(build);
}
