#include "simulation/mapscripts/fragglescript/values.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "level/line_specials.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "simulation/mapscripts/fragglescript/parser.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "world/actor.h"

IMPLEMENT_CLASS(DFsVariable, false, true)
IMPLEMENT_POINTERS_START(DFsVariable)
	IMPLEMENT_POINTER(next)
	IMPLEMENT_POINTER(actor)
IMPLEMENT_POINTERS_END

int32_t FsDoubleToFixed(double number)
{
	const double scaled = std::trunc(number * 65536.0);
	if (std::isnan(scaled)) return 0;
	if (scaled >= double(INT32_MAX)) return INT32_MAX;
	if (scaled <= double(INT32_MIN)) return INT32_MIN;
	return int32_t(scaled);
}

int32_t FsLeadingInt(const char* text)
{
	while (isspace(uint8_t(*text))) text++;
	bool negative = false;
	if (*text == '+' || *text == '-') negative = *text++ == '-';
	// Held at the 32-bit limits, as the standard conversion holds its own.
	int64_t number = 0;
	for (; isdigit(uint8_t(*text)); text++)
	{
		number = number * 10 + (*text - '0');
		if (number > int64_t(INT32_MAX) + 1) number = int64_t(INT32_MAX) + 1;
	}
	if (negative) number = -number;
	if (number > INT32_MAX) number = INT32_MAX;
	return int32_t(number);
}

double FsLeadingDouble(const char* text)
{
	while (isspace(uint8_t(*text))) text++;
	// Only the decimal form is a number here: the library conversion would
	// also take hexadecimal, "inf" and "nan".
	const char* end = text;
	if (*end == '+' || *end == '-') end++;
	const char* digits = end;
	while (isdigit(uint8_t(*end))) end++;
	bool any = end != digits;
	if (*end == '.')
	{
		end++;
		const char* fraction = end;
		while (isdigit(uint8_t(*end))) end++;
		any = any || end != fraction;
	}
	if (!any) return 0;
	if (*end == 'e' || *end == 'E')
	{
		const char* exponent = end + 1;
		if (*exponent == '+' || *exponent == '-') exponent++;
		if (isdigit(uint8_t(*exponent)))
		{
			end = exponent;
			while (isdigit(uint8_t(*end))) end++;
		}
	}
	const std::string number(text, end);
	return strtod(number.c_str(), nullptr);
}

int32_t intvalue(const svalue_t& v)
{
	switch (v.type)
	{
	case SvString: return FsLeadingInt(v.string.GetChars());
	case SvActor: return -1;
	case SvFixed: return v.value.f / 65536;
	default: return v.value.i;
	}
}

int32_t fixedvalue(const svalue_t& v)
{
	switch (v.type)
	{
	case SvString: return FsDoubleToFixed(FsLeadingDouble(v.string.GetChars()));
	case SvActor: return -65536;
	case SvFixed: return v.value.f;
	default: return int32_t(uint32_t(v.value.i) << 16);
	}
}

double floatvalue(const svalue_t& v)
{
	switch (v.type)
	{
	case SvString: return FsLeadingDouble(v.string.GetChars());
	case SvActor: return -1.0;
	case SvFixed: return v.value.f / 65536.0;
	default: return double(v.value.i);
	}
}

namespace
{

// A missing actor has no class to name: its text is empty.
FString ActorText(AActor* actor)
{
	return actor != nullptr ? FString(actor->GetClass()->TypeName()) : FString();
}

FString NumberText(const svalue_t& v)
{
	FString text;
	if (v.type == SvFixed) text.Format("%g", v.value.f / 65536.0);
	else text.Format("%i", v.value.i);
	return text;
}

}

FString stringvalue(const svalue_t& v)
{
	switch (v.type)
	{
	case SvString: return v.string;
	case SvActor: return ActorText(v.value.mobj);
	default: return NumberText(v);
	}
}

AActor* actorvalue(FLevelLocals* level, const svalue_t& v)
{
	if (v.type == SvActor)
	{
		AActor* actor = v.value.mobj;
		if (actor == nullptr || !actor->IsMapActor()) return nullptr;
		return actor;
	}
	int32_t index;
	if (v.type == SvFixed) index = v.value.f / 65536;
	else if (v.type == SvString) index = FsLeadingInt(v.string.GetChars());
	else index = v.value.i;
	DFraggleThinker* thinker = FraggleThinkerOf(level);
	if (thinker == nullptr || index < 0 || unsigned(index) >= thinker->spawnedthings.Size()) return nullptr;
	TObjPtr<AActor>& entry = thinker->spawnedthings[unsigned(index)];
	AActor* actor = entry.Get();
	if (actor == nullptr)
	{
		entry = nullptr;
		return nullptr;
	}
	return actor->IsMapActor() ? actor : nullptr;
}

DFsVariable::DFsVariable(const char* name) : Name(name)
{
	value.pI = nullptr;
}

void DFsVariable::GetValue(svalue_t& result)
{
	switch (type)
	{
	case SvString: result.setString(string); break;
	case SvActor: result.setActor(actor.Get()); break;
	case SvIntRef: result.setInt(*value.pI); break;
	case SvActorRef: result.setActor(value.pMobj->Get()); break;
	case SvLineSpecial: result.setInt(value.ls->number); break;
	default:
		result.type = type;
		result.value.i = value.i;
		break;
	}
}

void DFsVariable::SetValue(FLevelLocals* level, const svalue_t& newvalue)
{
	if (readOnly) script_error("invalid variable type\n");
	if (type == SvConst) type = newvalue.type;
	switch (type)
	{
	case SvString:
		if (newvalue.type == SvString) string = newvalue.string;
		else string = stringvalue(newvalue);
		break;
	case SvInt: value.i = intvalue(newvalue); break;
	case SvActor: actor = actorvalue(level, newvalue); break;
	case SvFunction: script_error("attempt to set function to a value\n");
	case SvFixed: value.i = fixedvalue(newvalue); break;
	case SvIntRef: *value.pI = intvalue(newvalue); break;
	case SvActorRef: *value.pMobj = actorvalue(level, newvalue); break;
	default: script_error("invalid variable type\n");
	}
}

void DFsVariable::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("name", Name)("type", type)("string", string);
	arc("actor", actor);
	// Only the integer is kept: bound variables belong to the global scope,
	// which is never saved.
	arc("value", value.i);
	arc("next", next);
	if (arc.isReading())
	{
		// A saved integer is no binding: a bound kind read back would point
		// wherever the number does.
		if (type == SvFunction || type == SvIntRef || type == SvActorRef || type == SvLineSpecial) type = SvInt;
	}
}
