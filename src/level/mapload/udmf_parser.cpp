// The key = value reader of text maps and the level's store of user keys.
#include <cmath>
#include <cstdlib>

#include "level/level_locals.h"
#include "level/mapload/text_map.h"
#include "utility/printf.h"
#include "utility/stable_sort.h"

FName UDMFParserBase::ParseKey(bool checkblock, bool* isblock)
{
	sc.MustGetString();
	FName key(sc.TokenText);
	if (checkblock)
	{
		if (sc.CheckToken('{'))
		{
			if (isblock != nullptr) *isblock = true;
			return key;
		}
		if (isblock != nullptr) *isblock = false;
	}
	sc.MustGetToken('=');
	sc.Number = 0;
	sc.Float = 0;
	sc.MustGetAnyToken();

	if (sc.TokenKind == '-' || sc.TokenKind == '+')
	{
		const bool negative = sc.TokenKind == '-';
		sc.MustGetAnyToken();
		if (sc.TokenKind != TK_IntConst && sc.TokenKind != TK_FloatConst)
		{
			sc.ScriptMessage("Numeric constant expected");
		}
		if (negative)
		{
			sc.Number = -sc.Number;
			sc.Float = -sc.Float;
		}
	}
	if (sc.TokenKind == TK_StringConst)
	{
		lastString = sc.TokenText;
	}
	const int savedKind = sc.TokenKind;
	sc.MustGetToken(';');
	sc.TokenKind = savedKind;
	return key;
}

void UDMFParserBase::Skip()
{
	if (DeveloperLevel >= 2) sc.ScriptMessage("Ignoring unknown UDMF key \"%s\".", sc.TokenText);
	if (sc.CheckToken('{'))
	{
		int depth = 1;
		while (sc.GetToken())
		{
			if (sc.TokenKind == '{') depth++;
			else if (sc.TokenKind == '}' && --depth == 0)
			{
				sc.UnGet();
				return;
			}
		}
		return;
	}
	sc.MustGetToken('=');
	do
	{
		sc.MustGetAnyToken();
	} while (sc.TokenKind != ';');
}

int UDMFParserBase::CheckInt(FName key)
{
	if (sc.TokenKind != TK_IntConst) sc.ScriptMessage("Integer value expected for key '%s'", key.GetChars());
	return sc.Number;
}

double UDMFParserBase::CheckFloat(FName key)
{
	if (sc.TokenKind != TK_IntConst && sc.TokenKind != TK_FloatConst)
	{
		sc.ScriptMessage("Floating point value expected for key '%s'", key.GetChars());
	}
	return sc.Float;
}

double UDMFParserBase::CheckCoordinate(FName key)
{
	const double value = CheckFloat(key);
	if (std::fabs(value) > 32768)
	{
		coordinatesOutOfRange = true;
		sc.ScriptMessage("Value %f out of range for a coordinate '%s'. Valid range is [-32768 .. 32768]", value,
			key.GetChars());
	}
	return value;
}

double NormalizeUDMFAngle(double degrees)
{
	// Through the binary angle the play code stores, so a map's angles come
	// out bit-identical on every platform.
	if (!std::isfinite(degrees)) return 0;
	const double scaled = std::round(degrees * (4294967296.0 / 360.0));
	const uint32_t bam = uint32_t(uint64_t(int64_t(std::fmod(scaled, 4294967296.0))));
	return bam * (360.0 / 4294967296.0);
}

double UDMFParserBase::CheckAngle(FName key)
{
	return NormalizeUDMFAngle(CheckFloat(key));
}

bool UDMFParserBase::CheckBool(FName key)
{
	if (sc.TokenKind == TK_True) return true;
	if (sc.TokenKind == TK_False) return false;
	sc.ScriptMessage("Boolean value expected for key '%s'", key.GetChars());
	return false;
}

const char* UDMFParserBase::CheckString(FName key)
{
	if (sc.TokenKind != TK_StringConst) sc.ScriptMessage("String value expected for key '%s'", key.GetChars());
	return lastString.GetChars();
}

int UDMFParserBase::MatchString(FName key, const char* const* strings, int defaultValue)
{
	CheckString(key);
	for (int i = 0; strings[i] != nullptr; i++)
	{
		if (lastString.CompareNoCase(strings[i]) == 0) return i;
	}
	sc.ScriptMessage("Unknown value %s for key '%s'", lastString.GetChars(), key.GetChars());
	return defaultValue;
}

// A float too large for an int gives the nearest int instead of an undefined
// conversion.
static int TruncateToInt(double value)
{
	if (std::isnan(value)) return 0;
	if (value >= 2147483647.0) return 2147483647;
	if (value <= -2147483648.0) return -2147483647 - 1;
	return int(value);
}

FUDMFKeyValue UDMFParserBase::ReadUserValue()
{
	FUDMFKeyValue value;
	switch (sc.TokenKind)
	{
	case TK_IntConst:
		value.Type = 0;
		value.IntVal = sc.Number;
		value.FloatVal = sc.Number;
		break;
	case TK_FloatConst:
		value.Type = 1;
		value.FloatVal = sc.Float;
		value.IntVal = TruncateToInt(sc.Float);
		break;
	case TK_True:
	case TK_False:
		value.Type = 0;
		value.IntVal = sc.TokenKind == TK_True;
		value.FloatVal = value.IntVal;
		break;
	default:
		value.Type = 2;
		value.StringVal = lastString;
		value.IntVal = int(std::strtol(lastString.GetChars(), nullptr, 0));
		value.FloatVal = std::strtod(lastString.GetChars(), nullptr);
		break;
	}
	return value;
}

void UDMFParserBase::StoreUserKey(FLevelLocals* level, int kind, int element, FName key)
{
	FUDMFKeys& keys = level->udmfUserKeys[kind][element];
	FUDMFKeyValue value = ReadUserValue();
	value.Key = key;
	for (FUDMFKeyValue& entry : keys)
	{
		if (entry.Key == key)
		{
			entry = value;
			return;
		}
	}
	keys.Push(value);
	keys.mSorted = false;
}

void FUDMFKeys::Sort()
{
	StableSort(*this, [](const FUDMFKeyValue& a, const FUDMFKeyValue& b) { return a.Key.GetIndex() < b.Key.GetIndex(); });
	mSorted = true;
}

FUDMFKeyValue* FUDMFKeys::Find(FName key)
{
	if (!mSorted) Sort();
	size_t low = 0, high = Size();
	while (low < high)
	{
		const size_t middle = (low + high) / 2;
		FUDMFKeyValue& entry = (*this)[middle];
		if (entry.Key.GetIndex() == key.GetIndex()) return &entry;
		if (entry.Key.GetIndex() < key.GetIndex()) low = middle + 1;
		else high = middle;
	}
	return nullptr;
}

static FUDMFKeyValue* FindUserKey(FLevelLocals* level, int kind, int element, FName key)
{
	if (level == nullptr || kind < 0 || kind >= UDMF_KindCount) return nullptr;
	FUDMFKeys* keys = level->udmfUserKeys[kind].CheckKey(element);
	return keys != nullptr ? keys->Find(key) : nullptr;
}

int GetUDMFInt(FLevelLocals* level, int kind, int element, FName key)
{
	const FUDMFKeyValue* entry = FindUserKey(level, kind, element, key);
	return entry != nullptr ? entry->IntVal : 0;
}

double GetUDMFFloat(FLevelLocals* level, int kind, int element, FName key)
{
	const FUDMFKeyValue* entry = FindUserKey(level, kind, element, key);
	return entry != nullptr ? entry->FloatVal : 0.0;
}

FString GetUDMFString(FLevelLocals* level, int kind, int element, FName key)
{
	const FUDMFKeyValue* entry = FindUserKey(level, kind, element, key);
	return entry != nullptr ? entry->StringVal : FString();
}
