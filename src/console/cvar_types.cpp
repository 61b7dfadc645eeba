// The value classes of console variables and the conversions between value
// representations.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "console/cvars.h"
#include "console/cvar_callbacks.h"
#include "utility/engine_errors.h"
#include "console/colors.h"

namespace
{

// Every conversion to text writes here; callers copy before the next one.
char conversionBuffer[40];

UCVarValue ZeroValue()
{
	UCVarValue value;
	value.String = nullptr;
	return value;
}

const char* TextOrEmpty(const char* text)
{
	return text != nullptr ? text : "";
}

int64_t ParseInteger(const char* text)
{
	return strtoll(TextOrEmpty(text), nullptr, 0);
}

bool TextToBool(const char* text)
{
	text = TextOrEmpty(text);
	if (strcasecmp(text, "true") == 0)
	{
		return true;
	}
	if (strcasecmp(text, "false") == 0)
	{
		return false;
	}
	return ParseInteger(text) != 0;
}

int TextToInt(const char* text)
{
	text = TextOrEmpty(text);
	if (strcasecmp(text, "true") == 0)
	{
		return 1;
	}
	if (strcasecmp(text, "false") == 0)
	{
		return 0;
	}
	return int32_t(uint32_t(uint64_t(ParseInteger(text))));
}

float TextToFloat(const char* text)
{
	return float(strtod(TextOrEmpty(text), nullptr));
}

// Truncation toward zero; values no int can hold (infinities, NaN from a
// text such as "nan") saturate or become 0 instead of being undefined.
int FloatToInt(float value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	if (value >= 2147483647.f)
	{
		return INT32_MAX;
	}
	if (value <= -2147483648.f)
	{
		return INT32_MIN;
	}
	return int(value);
}

const char* FormatInt(int value)
{
	snprintf(conversionBuffer, sizeof(conversionBuffer), "%i", value);
	return conversionBuffer;
}

const char* FormatFloat(float value)
{
	snprintf(conversionBuffer, sizeof(conversionBuffer), "%g", double(value));
	return conversionBuffer;
}

FString FormatFloatPrecision(float value, int precision)
{
	if (precision < 0)
	{
		precision = 6;
	}
	char text[64];
	snprintf(text, sizeof(text), "%.*g", precision, double(value));
	return text;
}

}

// ---------------------------------------------------------------------------
// Conversions.

bool FBaseCVar::ToBool(UCVarValue value, ECVarType type)
{
	switch (type)
	{
	case ECVarType::Bool:
		return value.Bool;
	case ECVarType::Int:
	case ECVarType::Color:
		return value.Int != 0;
	case ECVarType::Float:
		return value.Float != 0.f;
	case ECVarType::String:
		return TextToBool(value.String);
	default:
		return false;
	}
}

int FBaseCVar::ToInt(UCVarValue value, ECVarType type)
{
	switch (type)
	{
	case ECVarType::Bool:
		return value.Bool ? 1 : 0;
	case ECVarType::Int:
	case ECVarType::Color:
		return value.Int;
	case ECVarType::Float:
		return FloatToInt(value.Float);
	case ECVarType::String:
		return TextToInt(value.String);
	default:
		return 0;
	}
}

float FBaseCVar::ToFloat(UCVarValue value, ECVarType type)
{
	switch (type)
	{
	case ECVarType::Bool:
		return value.Bool ? 1.f : 0.f;
	case ECVarType::Int:
	case ECVarType::Color:
		return float(value.Int);
	case ECVarType::Float:
		return value.Float;
	case ECVarType::String:
		return TextToFloat(value.String);
	default:
		return 0.f;
	}
}

const char* FBaseCVar::ToString(UCVarValue value, ECVarType type)
{
	switch (type)
	{
	case ECVarType::Bool:
		return value.Bool ? "true" : "false";
	case ECVarType::Int:
	case ECVarType::Color:
		return FormatInt(value.Int);
	case ECVarType::Float:
		return FormatFloat(value.Float);
	case ECVarType::String:
		return TextOrEmpty(value.String);
	default:
		return "<huh?>";
	}
}

UCVarValue FBaseCVar::FromBool(bool value, ECVarType type)
{
	UCVarValue result = ZeroValue();
	switch (type)
	{
	case ECVarType::Bool:
		result.Bool = value;
		break;
	case ECVarType::Int:
		result.Int = value ? 1 : 0;
		break;
	case ECVarType::Float:
		result.Float = value ? 1.f : 0.f;
		break;
	case ECVarType::String:
		result.String = value ? "true" : "false";
		break;
	default:
		break;
	}
	return result;
}

UCVarValue FBaseCVar::FromInt(int value, ECVarType type)
{
	UCVarValue result = ZeroValue();
	switch (type)
	{
	case ECVarType::Bool:
		result.Bool = value != 0;
		break;
	case ECVarType::Int:
		result.Int = value;
		break;
	case ECVarType::Float:
		result.Float = float(value);
		break;
	case ECVarType::String:
		result.String = FormatInt(value);
		break;
	default:
		break;
	}
	return result;
}

UCVarValue FBaseCVar::FromFloat(float value, ECVarType type)
{
	UCVarValue result = ZeroValue();
	switch (type)
	{
	case ECVarType::Bool:
		result.Bool = value != 0.f;
		break;
	case ECVarType::Int:
		result.Int = FloatToInt(value);
		break;
	case ECVarType::Float:
		result.Float = value;
		break;
	case ECVarType::String:
		result.String = FormatFloat(value);
		break;
	default:
		break;
	}
	return result;
}

UCVarValue FBaseCVar::FromString(const char* value, ECVarType type)
{
	UCVarValue result = ZeroValue();
	switch (type)
	{
	case ECVarType::Bool:
		result.Bool = TextToBool(value);
		break;
	case ECVarType::Int:
		result.Int = TextToInt(value);
		break;
	case ECVarType::Float:
		result.Float = TextToFloat(value);
		break;
	case ECVarType::String:
		result.String = TextOrEmpty(value);
		break;
	default:
		break;
	}
	return result;
}

int FColorCVar::ToInt2(UCVarValue value, ECVarType type)
{
	if (type != ECVarType::String)
	{
		return ToInt(value, type);
	}
	return V_GetColor(TextOrEmpty(value.String));
}

UCVarValue FColorCVar::FromInt2(int value, ECVarType type)
{
	if (type == ECVarType::String)
	{
		UCVarValue result;
		snprintf(conversionBuffer, sizeof(conversionBuffer), "%02x %02x %02x", (value >> 16) & 0xFF,
			(value >> 8) & 0xFF, value & 0xFF);
		result.String = conversionBuffer;
		return result;
	}
	if (type == ECVarType::Color)
	{
		UCVarValue result;
		result.Int = value;
		return result;
	}
	return FromInt(value, type);
}

// ---------------------------------------------------------------------------
// Bool.

FBoolCVar::FBoolCVar(const char* varName, bool def, uint32_t varFlags, Callback function, const char* help)
	: FBaseCVar(varName, varFlags, function, help), value(def), defaultValue(def)
{
	TakeOverPredecessor();
}

UCVarValue FBoolCVar::GetGenericRep(ECVarType type) const
{
	return FromBool(value, type);
}

UCVarValue FBoolCVar::GetFavoriteRep(ECVarType* type) const
{
	*type = ECVarType::Bool;
	return FromBool(value, *type);
}

UCVarValue FBoolCVar::GetGenericRepDefault(ECVarType type) const
{
	return FromBool(defaultValue, type);
}

UCVarValue FBoolCVar::GetFavoriteRepDefault(ECVarType* type) const
{
	*type = ECVarType::Bool;
	return FromBool(defaultValue, *type);
}

void FBoolCVar::SetGenericRepDefault(UCVarValue newDefault, ECVarType type)
{
	defaultValue = ToBool(newDefault, type);
	FollowNewDefault(newDefault, type);
}

void FBoolCVar::DoSet(UCVarValue newValue, ECVarType type)
{
	value = ToBool(newValue, type);
}

FBoolCVar& FBoolCVar::operator=(bool newValue)
{
	UCVarValue rep;
	rep.Bool = newValue;
	SetGenericRep(rep, ECVarType::Bool);
	return *this;
}

// ---------------------------------------------------------------------------
// Int.

FIntCVar::FIntCVar(const char* varName, int def, uint32_t varFlags, Callback function, const char* help)
	: FBaseCVar(varName, varFlags, function, help), value(def), defaultValue(def)
{
	TakeOverPredecessor();
}

FIntCVar::FIntCVar(const char* varName, int def, uint32_t varFlags, Callback function, const char* help, NoTakeOver)
	: FBaseCVar(varName, varFlags, function, help), value(def), defaultValue(def)
{
}

UCVarValue FIntCVar::GetGenericRep(ECVarType type) const
{
	return FromInt(value, type);
}

UCVarValue FIntCVar::GetFavoriteRep(ECVarType* type) const
{
	*type = ECVarType::Int;
	return FromInt(value, *type);
}

UCVarValue FIntCVar::GetGenericRepDefault(ECVarType type) const
{
	return FromInt(defaultValue, type);
}

UCVarValue FIntCVar::GetFavoriteRepDefault(ECVarType* type) const
{
	*type = ECVarType::Int;
	return FromInt(defaultValue, *type);
}

void FIntCVar::SetGenericRepDefault(UCVarValue newDefault, ECVarType type)
{
	defaultValue = ToInt(newDefault, type);
	FollowNewDefault(newDefault, type);
}

void FIntCVar::DoSet(UCVarValue newValue, ECVarType type)
{
	value = ToInt(newValue, type);
}

FIntCVar& FIntCVar::operator=(int newValue)
{
	UCVarValue rep;
	rep.Int = newValue;
	SetGenericRep(rep, ECVarType::Int);
	return *this;
}

// ---------------------------------------------------------------------------
// Float.

FFloatCVar::FFloatCVar(const char* varName, float def, uint32_t varFlags, Callback function, const char* help)
	: FBaseCVar(varName, varFlags, function, help), value(def), defaultValue(def)
{
	TakeOverPredecessor();
}

FString FFloatCVar::GetHumanString(int precision) const
{
	return FormatFloatPrecision(value, precision);
}

FString FFloatCVar::GetHumanStringDefault(int precision) const
{
	return FormatFloatPrecision(defaultValue, precision);
}

UCVarValue FFloatCVar::GetGenericRep(ECVarType type) const
{
	return FromFloat(value, type);
}

UCVarValue FFloatCVar::GetFavoriteRep(ECVarType* type) const
{
	*type = ECVarType::Float;
	return FromFloat(value, *type);
}

UCVarValue FFloatCVar::GetGenericRepDefault(ECVarType type) const
{
	return FromFloat(defaultValue, type);
}

UCVarValue FFloatCVar::GetFavoriteRepDefault(ECVarType* type) const
{
	*type = ECVarType::Float;
	return FromFloat(defaultValue, *type);
}

void FFloatCVar::SetGenericRepDefault(UCVarValue newDefault, ECVarType type)
{
	defaultValue = ToFloat(newDefault, type);
	FollowNewDefault(newDefault, type);
}

void FFloatCVar::DoSet(UCVarValue newValue, ECVarType type)
{
	value = ToFloat(newValue, type);
}

FFloatCVar& FFloatCVar::operator=(float newValue)
{
	UCVarValue rep;
	rep.Float = newValue;
	SetGenericRep(rep, ECVarType::Float);
	return *this;
}

// ---------------------------------------------------------------------------
// String.

FStringCVar::FStringCVar(const char* varName, const char* def, uint32_t varFlags, Callback function,
	const char* help)
	: FBaseCVar(varName, varFlags, function, help), value(TextOrEmpty(def)), defaultValue(TextOrEmpty(def))
{
	TakeOverPredecessor();
}

UCVarValue FStringCVar::GetGenericRep(ECVarType type) const
{
	return FromString(value.GetChars(), type);
}

UCVarValue FStringCVar::GetFavoriteRep(ECVarType* type) const
{
	*type = ECVarType::String;
	return FromString(value.GetChars(), *type);
}

UCVarValue FStringCVar::GetGenericRepDefault(ECVarType type) const
{
	return FromString(defaultValue.GetChars(), type);
}

UCVarValue FStringCVar::GetFavoriteRepDefault(ECVarType* type) const
{
	*type = ECVarType::String;
	return FromString(defaultValue.GetChars(), *type);
}

void FStringCVar::SetGenericRepDefault(UCVarValue newDefault, ECVarType type)
{
	FString text = ToString(newDefault, type);
	defaultValue = text;
	UCVarValue copy;
	copy.String = text.GetChars();
	FollowNewDefault(copy, ECVarType::String);
}

void FStringCVar::DoSet(UCVarValue newValue, ECVarType type)
{
	// The text may be this variable's own value.
	FString text = ToString(newValue, type);
	value = std::move(text);
}

FStringCVar& FStringCVar::operator=(const char* newValue)
{
	UCVarValue rep;
	rep.String = newValue;
	SetGenericRep(rep, ECVarType::String);
	return *this;
}

// ---------------------------------------------------------------------------
// Color.

FColorCVar::FColorCVar(const char* varName, int def, uint32_t varFlags, Callback function, const char* help)
	: FIntCVar(varName, def, varFlags, function, help, NoTakeOver())
{
	TakeOverPredecessor();
}

UCVarValue FColorCVar::GetGenericRep(ECVarType type) const
{
	return FromInt2(value, type);
}

UCVarValue FColorCVar::GetGenericRepDefault(ECVarType type) const
{
	return FromInt2(defaultValue, type);
}

void FColorCVar::SetGenericRepDefault(UCVarValue newDefault, ECVarType type)
{
	defaultValue = ToInt2(newDefault, type);
	FollowNewDefault(newDefault, type);
}

void FColorCVar::DoSet(UCVarValue newValue, ECVarType type)
{
	value = ToInt2(newValue, type);
}

FColorCVar& FColorCVar::operator=(int newValue)
{
	UCVarValue rep;
	rep.Int = newValue;
	SetGenericRep(rep, ECVarType::Int);
	return *this;
}

// ---------------------------------------------------------------------------
// Flag.

FFlagCVar::FFlagCVar(const char* varName, FIntCVar& masterVariable, uint32_t bitValue, const char* help)
	: FBaseCVar(varName, 0, nullptr, help), master(&masterVariable), bit(bitValue)
{
	bitIndex = 0;
	if (bit >= 2)
	{
		for (uint32_t rest = bit; rest > 1; rest >>= 1)
		{
			bitIndex++;
		}
	}
	flags &= ~CVarFlags::AtDefault;
	TakeOverPredecessor();
}

UCVarValue FFlagCVar::GetGenericRep(ECVarType type) const
{
	return FromBool((master->value & bit) != 0, type);
}

UCVarValue FFlagCVar::GetFavoriteRep(ECVarType* type) const
{
	*type = ECVarType::Bool;
	return FromBool((master->value & bit) != 0, *type);
}

UCVarValue FFlagCVar::GetGenericRepDefault(ECVarType type) const
{
	return FromBool((master->defaultValue & bit) != 0, type);
}

UCVarValue FFlagCVar::GetFavoriteRepDefault(ECVarType* type) const
{
	*type = ECVarType::Bool;
	return FromBool((master->defaultValue & bit) != 0, *type);
}

void FFlagCVar::SetGenericRepDefault(UCVarValue newDefault, ECVarType type)
{
	uint32_t masterDefault = uint32_t(master->defaultValue);
	masterDefault = ToBool(newDefault, type) ? masterDefault | bit : masterDefault & ~bit;
	UCVarValue rep;
	rep.Int = int32_t(masterDefault);
	master->SetGenericRepDefault(rep, ECVarType::Int);
}

void FFlagCVar::DoSet(UCVarValue newValue, ECVarType type)
{
	const bool set = ToBool(newValue, type);
	ConsoleCallbacks* hooks = C_GetInstalledHandlers();
	if ((master->GetFlags() & CVarFlags::ServerInfo) && hooks != nullptr && hooks->serverFlagHook != nullptr &&
		hooks->serverFlagHook(master, bitIndex, set, false))
	{
		return;
	}
	const uint32_t masterValue = uint32_t(master->value);
	UCVarValue rep;
	rep.Int = int32_t(set ? masterValue | bit : masterValue & ~bit);
	master->SetGenericRep(rep, ECVarType::Int);
}

FFlagCVar& FFlagCVar::operator=(bool newValue)
{
	UCVarValue rep;
	rep.Bool = newValue;
	SetGenericRep(rep, ECVarType::Bool);
	return *this;
}

// ---------------------------------------------------------------------------
// Mask.

FMaskCVar::FMaskCVar(const char* varName, FIntCVar& masterVariable, uint32_t maskValue, const char* help)
	: FBaseCVar(varName, 0, nullptr, help), master(&masterVariable), mask(maskValue)
{
	if (mask == 0)
	{
		I_FatalError("Console variable \"%s\" has an empty mask.\n", GetName());
	}
	shift = 0;
	while (!(mask & (1u << shift)))
	{
		shift++;
	}
	flags &= ~CVarFlags::AtDefault;
	TakeOverPredecessor();
}

UCVarValue FMaskCVar::GetGenericRep(ECVarType type) const
{
	return FromInt(**this, type);
}

UCVarValue FMaskCVar::GetFavoriteRep(ECVarType* type) const
{
	*type = ECVarType::Int;
	return FromInt(**this, *type);
}

UCVarValue FMaskCVar::GetGenericRepDefault(ECVarType type) const
{
	return FromInt(int((uint32_t(master->defaultValue) & mask) >> shift), type);
}

UCVarValue FMaskCVar::GetFavoriteRepDefault(ECVarType* type) const
{
	*type = ECVarType::Int;
	return FromInt(int((uint32_t(master->defaultValue) & mask) >> shift), *type);
}

void FMaskCVar::SetGenericRepDefault(UCVarValue newDefault, ECVarType type)
{
	// Bits of the value beyond the mask would leak into the master's other
	// settings.
	const uint32_t bits = (uint32_t(ToInt(newDefault, type)) << shift) & mask;
	UCVarValue rep;
	rep.Int = int32_t((uint32_t(master->defaultValue) & ~mask) | bits);
	master->SetGenericRepDefault(rep, ECVarType::Int);
}

void FMaskCVar::DoSet(UCVarValue newValue, ECVarType type)
{
	// Limited to the mask: a value wider than the mask must not spill into the
	// master's other bits (and from there into the saved configuration).
	const uint32_t bits = (uint32_t(ToInt(newValue, type)) << shift) & mask;
	ConsoleCallbacks* hooks = C_GetInstalledHandlers();
	if ((master->GetFlags() & CVarFlags::ServerInfo) && hooks != nullptr && hooks->serverFlagHook != nullptr)
	{
		bool allTaken = true;
		bool silent = false;
		for (int i = 0; i < 32 && allTaken; i++)
		{
			if (mask & (1u << i))
			{
				allTaken = hooks->serverFlagHook(master, i, (bits & (1u << i)) != 0, silent);
				silent = true;
			}
		}
		if (allTaken)
		{
			return;
		}
	}
	UCVarValue rep;
	rep.Int = int32_t((uint32_t(master->value) & ~mask) | bits);
	master->SetGenericRep(rep, ECVarType::Int);
}

FMaskCVar& FMaskCVar::operator=(int newValue)
{
	UCVarValue rep;
	rep.Int = newValue;
	SetGenericRep(rep, ECVarType::Int);
	return *this;
}
