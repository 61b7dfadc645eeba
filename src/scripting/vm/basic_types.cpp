#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "objects/serializer.h"
#include "scripting/vm/resource_hooks.h"

static_assert(sizeof(FString) == 8 && alignof(FString) == 8, "a script string is one pointer");

namespace
{
// Truncates toward zero; values beyond the int range saturate and NaN gives
// 0, where a plain conversion would be undefined.
int TruncateToInt(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	if (value <= double(INT32_MIN))
	{
		return INT32_MIN;
	}
	if (value >= double(INT32_MAX))
	{
		return INT32_MAX;
	}
	return int(value);
}
}

PBasicType::PBasicType(unsigned int size, unsigned int align) : PType(size, align)
{
	Flags |= TYPEF_Scalar;
	DescriptionText = "BasicType";
}

// ---------------------------------------------------------------------------
// PInt

PInt::PInt(unsigned int size, bool isUnsigned, bool arithmetic)
	: PBasicType(size, size), IsUnsigned(isUnsigned), Arithmetic(arithmetic)
{
	DescriptionText.Format("%cInt%d", isUnsigned ? 'U' : 'S', size);
	Flags |= TYPEF_Int;
	StorageOnly = size < 4;

	const unsigned bits = 8 * size;
	if (isUnsigned)
	{
		// Kept in 32 bits: the 4-byte maximum is all bits set.
		const unsigned maximum = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
		MemberSymbols.AddSymbol(new PSymbolConstNumeric(NAME_Min, this, 0));
		MemberSymbols.AddSymbol(new PSymbolConstNumeric(NAME_Max, this, maximum));
	}
	else
	{
		const int64_t half = bits >= 32 ? int64_t(1) << 31 : int64_t(1) << (bits - 1);
		MemberSymbols.AddSymbol(new PSymbolConstNumeric(NAME_Min, this, int(-half)));
		MemberSymbols.AddSymbol(new PSymbolConstNumeric(NAME_Max, this, int(half - 1)));
	}
	SetOps();
}

void PInt::SetOps()
{
	MoveOp = OP_MOV;
	RegType = REGT_INT;
	switch (Size)
	{
	case 1:
		LoadOp = IsUnsigned ? OP_LBU : OP_LB;
		StoreOp = OP_SB;
		break;
	case 2:
		LoadOp = IsUnsigned ? OP_LHU : OP_LH;
		StoreOp = OP_SH;
		break;
	case 4:
		LoadOp = OP_LW;
		StoreOp = OP_SW;
		break;
	default:
		LoadOp = OP_NOP;
		StoreOp = OP_NOP;
		break;
	}
}

void PInt::SetValue(void* addr, int value)
{
	switch (Size)
	{
	case 1:
		*static_cast<uint8_t*>(addr) = uint8_t(value);
		break;
	case 2:
		*static_cast<uint16_t*>(addr) = uint16_t(value);
		break;
	case 4:
		*static_cast<uint32_t*>(addr) = uint32_t(value);
		break;
	case 8:
		*static_cast<int64_t*>(addr) = value;
		break;
	default:
		break;
	}
}

void PInt::SetValue(void* addr, double value)
{
	SetValue(addr, TruncateToInt(value));
}

int PInt::GetValueInt(void* addr) const
{
	switch (Size)
	{
	case 1:
		return IsUnsigned ? int(*static_cast<uint8_t*>(addr)) : int(*static_cast<int8_t*>(addr));
	case 2:
		return IsUnsigned ? int(*static_cast<uint16_t*>(addr)) : int(*static_cast<int16_t*>(addr));
	case 4:
	case 8:
		// The low 32 bits: values are little-endian.
		return *static_cast<int32_t*>(addr);
	default:
		return 0;
	}
}

double PInt::GetValueFloat(void* addr) const
{
	return GetValueInt(addr);
}

// ---------------------------------------------------------------------------
// Integer-coded engine handles

PBool::PBool() : PInt(1, true, true)
{
	DescriptionText = "Bool";
	StorageOnly = false;
	Flags |= TYPEF_IntLike;
}

void PBool::SetValue(void* addr, int value)
{
	*static_cast<uint8_t*>(addr) = value != 0;
}

void PBool::SetValue(void* addr, double value)
{
	*static_cast<uint8_t*>(addr) = value != 0;
}

int PBool::GetValueInt(void* addr) const
{
	return *static_cast<uint8_t*>(addr);
}

double PBool::GetValueFloat(void* addr) const
{
	return *static_cast<uint8_t*>(addr);
}

PName::PName() : PInt(4, true, false)
{
	DescriptionText = "Name";
	Flags |= TYPEF_IntLike;
}

PSound::PSound() : PInt(4, true, true)
{
	DescriptionText = "Sound";
	Flags |= TYPEF_IntLike;
}

PColor::PColor() : PInt(4, true, true)
{
	DescriptionText = "Color";
	Flags |= TYPEF_IntLike;
}

PStateLabel::PStateLabel() : PInt(4, false, false)
{
	DescriptionText = "StateLabel";
	Flags |= TYPEF_IntLike;
}

PSpriteID::PSpriteID() : PInt(4, true, true)
{
	DescriptionText = "SpriteID";
	Flags |= TYPEF_IntLike;
}

PTextureID::PTextureID() : PInt(4, true, false)
{
	DescriptionText = "TextureID";
	Flags |= TYPEF_IntLike;
}

PTranslationID::PTranslationID() : PInt(4, true, false)
{
	DescriptionText = "TranslationID";
	Flags |= TYPEF_IntLike;
}

// ---------------------------------------------------------------------------
// PFloat

PFloat::PFloat(unsigned int size) : PBasicType(size, size)
{
	DescriptionText.Format("Float%d", size);
	Flags |= TYPEF_Float;
	if (size == 8)
	{
		SetDoubleSymbols();
	}
	else
	{
		StorageOnly = true;
		SetSingleSymbols();
	}
	SetOps();
}

void PFloat::SetOps()
{
	if (Size == 4)
	{
		LoadOp = OP_LSP;
		StoreOp = OP_SSP;
	}
	else
	{
		LoadOp = OP_LDP;
		StoreOp = OP_SDP;
	}
	MoveOp = OP_MOVF;
	RegType = REGT_FLOAT;
}

void PFloat::SetSymbols(const SymbolInitF* symbols, size_t count)
{
	for (size_t i = 0; i < count; ++i)
	{
		MemberSymbols.AddSymbol(new PSymbolConstNumeric(symbols[i].Name, this, symbols[i].Value));
	}
}

void PFloat::SetSymbols(const SymbolInitI* symbols, size_t count)
{
	for (size_t i = 0; i < count; ++i)
	{
		MemberSymbols.AddSymbol(new PSymbolConstNumeric(symbols[i].Name, this, symbols[i].Value));
	}
}

namespace
{

// The limits a float type names, in the order they are added, for either
// precision; NaN and infinity are the double's, as a float register holds
// a double.
template<class Real>
struct FloatLimitSymbols
{
	using Limits = std::numeric_limits<Real>;
	const PFloat::SymbolInitF floats[7] = {
		{ NAME_Min_Normal, Limits::min() },
		{ NAME_Max, Limits::max() },
		{ NAME_Epsilon, Limits::epsilon() },
		{ NAME_Equal_Epsilon, 1.0 / 65536.0 },
		{ NAME_NaN, std::numeric_limits<double>::quiet_NaN() },
		{ NAME_Infinity, std::numeric_limits<double>::infinity() },
		{ NAME_Min_Denormal, Limits::denorm_min() },
	};
	const PFloat::SymbolInitI ints[6] = {
		{ NAME_Dig, Limits::digits10 },
		{ NAME_Min_Exp, Limits::min_exponent },
		{ NAME_Max_Exp, Limits::max_exponent },
		{ NAME_Mant_Dig, Limits::digits },
		{ NAME_Min_10_Exp, Limits::min_exponent10 },
		{ NAME_Max_10_Exp, Limits::max_exponent10 },
	};
};

static_assert(std::numeric_limits<double>::digits10 == DBL_DIG && std::numeric_limits<float>::digits10 == FLT_DIG &&
	std::numeric_limits<double>::min_exponent10 == DBL_MIN_10_EXP && std::numeric_limits<float>::max_exponent == FLT_MAX_EXP,
	"the limits are the C library's");

}

void PFloat::SetDoubleSymbols()
{
	const FloatLimitSymbols<double> limits;
	SetSymbols(limits.floats, std::size(limits.floats));
	SetSymbols(limits.ints, std::size(limits.ints));
}

void PFloat::SetSingleSymbols()
{
	const FloatLimitSymbols<float> limits;
	SetSymbols(limits.floats, std::size(limits.floats));
	SetSymbols(limits.ints, std::size(limits.ints));
}

void PFloat::SetValue(void* addr, int value)
{
	SetValue(addr, double(value));
}

void PFloat::SetValue(void* addr, double value)
{
	if (Size == 4)
	{
		*static_cast<float*>(addr) = float(value);
	}
	else
	{
		*static_cast<double*>(addr) = value;
	}
}

double PFloat::GetValueFloat(void* addr) const
{
	return Size == 4 ? double(*static_cast<float*>(addr)) : *static_cast<double*>(addr);
}

int PFloat::GetValueInt(void* addr) const
{
	return TruncateToInt(GetValueFloat(addr));
}

// ---------------------------------------------------------------------------
// PString

PString::PString() : PBasicType(sizeof(FString), alignof(FString))
{
	DescriptionText = "String";
	LoadOp = OP_LS;
	StoreOp = OP_SS;
	MoveOp = OP_MOVS;
	RegType = REGT_STRING;
}

void PString::SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special)
{
	if (base != nullptr)
	{
		new (static_cast<uint8_t*>(base) + offset) FString;
	}
	if (special != nullptr)
	{
		special->Push({ this, offset });
	}
}

void PString::InitializeValue(void* addr, const void* def) const
{
	if (def != nullptr)
	{
		new (addr) FString(*static_cast<const FString*>(def));
	}
	else
	{
		new (addr) FString;
	}
}

void PString::DestroyValue(void* addr) const
{
	static_cast<FString*>(addr)->~FString();
}

// ---------------------------------------------------------------------------
// Savegame forms.

namespace
{
// Saved numbers may be any JSON number, including a double too large for
// the integer; such a value saturates instead of overflowing the cast.
int64_t NumericToInteger(const NumericValue& number)
{
	switch (number.type)
	{
	case NumericValue::NM_signed: return number.signedval;
	case NumericValue::NM_unsigned: return static_cast<int64_t>(number.unsignedval);
	case NumericValue::NM_float:
		if (std::isnan(number.floatval))
			return 0;
		if (number.floatval >= 9223372036854775807.0)
			return std::numeric_limits<int64_t>::max();
		if (number.floatval <= -9223372036854775808.0)
			return std::numeric_limits<int64_t>::min();
		return static_cast<int64_t>(number.floatval);
	default: return 0;
	}
}
}

void PInt::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	NumericValue number;
	if (Size == 8 && IsUnsigned)
	{
		number.type = NumericValue::NM_unsigned;
		memcpy(&number.unsignedval, addr, 8);
		ar(key, number);
		return;
	}
	number.type = NumericValue::NM_signed;
	switch (Size)
	{
	case 1: number.signedval = IsUnsigned ? *static_cast<const uint8_t*>(addr) : *static_cast<const int8_t*>(addr); break;
	case 2: number.signedval = IsUnsigned ? *static_cast<const uint16_t*>(addr) : *static_cast<const int16_t*>(addr); break;
	// Older savegames hold 4-byte values zero-extended, signed or not.
	case 4: number.signedval = *static_cast<const uint32_t*>(addr); break;
	case 8: memcpy(&number.signedval, addr, 8); break;
	default: return;
	}
	ar(key, number);
}

bool PInt::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	NumericValue number;
	ar(key, number);
	if (number.type == NumericValue::NM_none)
		return false;
	const int64_t value = NumericToInteger(number);
	switch (Size)
	{
	case 1: *static_cast<uint8_t*>(addr) = static_cast<uint8_t>(value); return true;
	case 2: *static_cast<uint16_t*>(addr) = static_cast<uint16_t>(value); return true;
	case 4: *static_cast<uint32_t*>(addr) = static_cast<uint32_t>(value); return true;
	case 8: memcpy(addr, &value, 8); return true;
	default: return false;
	}
}

void PName::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	const char* text = static_cast<const FName*>(addr)->GetChars();
	ar.StringPtr(key, text);
}

bool PName::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	const char* text = nullptr;
	ar.StringPtr(key, text);
	if (text == nullptr)
		return false;
	*static_cast<FName*>(addr) = FName(text);
	return true;
}

void PSound::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	const int id = *static_cast<const int*>(addr);
	const char* text = id >= 1 ? ScriptSoundName(id).GetChars() : "";
	ar.StringPtr(key, text);
}

bool PSound::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	const char* text = nullptr;
	ar.StringPtr(key, text);
	if (text == nullptr)
		return false;
	*static_cast<int*>(addr) = ScriptFindSound(text);
	return true;
}

void PSpriteID::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	int sprite = *static_cast<const int*>(addr);
	ar.Sprite(key, sprite, nullptr);
}

bool PSpriteID::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	int sprite = 0;
	ar.Sprite(key, sprite, nullptr);
	*static_cast<int*>(addr) = sprite;
	return true;
}

void PTextureID::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	int index = *static_cast<const int*>(addr);
	if (ScriptResourceHooks.SerializeTexture != nullptr)
	{
		ScriptResourceHooks.SerializeTexture(ar, key, index);
	}
}

bool PTextureID::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	int index = 0;
	if (ScriptResourceHooks.SerializeTexture != nullptr)
	{
		ScriptResourceHooks.SerializeTexture(ar, key, index);
	}
	*static_cast<int*>(addr) = index;
	return true;
}

void PFloat::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	if (Size == 8)
	{
		double value = *static_cast<const double*>(addr);
		ar(key, value);
	}
	else
	{
		float value = *static_cast<const float*>(addr);
		ar(key, value);
	}
}

bool PFloat::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	NumericValue number;
	ar(key, number);
	double value;
	switch (number.type)
	{
	case NumericValue::NM_signed: value = static_cast<double>(number.signedval); break;
	case NumericValue::NM_unsigned: value = static_cast<double>(number.unsignedval); break;
	case NumericValue::NM_float: value = number.floatval; break;
	default: return false;
	}
	if (Size == 8)
		*static_cast<double*>(addr) = value;
	else
		*static_cast<float*>(addr) = static_cast<float>(value);
	return true;
}

void PString::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	FString text = *static_cast<const FString*>(addr);
	ar(key, text);
}

bool PString::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	const char* text = nullptr;
	ar.StringPtr(key, text);
	if (text == nullptr)
		return false;
	*static_cast<FString*>(addr) = text;
	return true;
}
