#pragma once
// FraggleScript values and variables: the dynamically typed value every
// expression yields, its conversions, and the named variable objects that
// live in a script's hash chains.

#include <cstdint>

#include "objects/object.h"
#include "objects/object_pointer.h"
#include "utility/fstring.h"

class AActor;
class FParser;
struct FLevelLocals;
struct FLineSpecial;

// Kind codes shared by values and variables; stored in savegames.
enum : int32_t
{
	SvString = 0,
	SvInt = 1,
	SvActor = 2,
	SvFunction = 3,
	SvLabel = 4,
	SvConst = 5,
	SvFixed = 6,
	SvIntRef = 7,
	SvActorRef = 8,
	SvLineSpecial = 9,
};

// A built-in: it reads the parser's arguments and leaves its result there.
// Members of the parser are entered through FsMember.
using FsHandler = void (*)(FParser& parser);

template<void (FParser::*Method)()>
void FsMember(FParser& parser)
{
	(parser.*Method)();
}

struct svalue_t
{
	int32_t type = SvInt;
	FString string;
	union
	{
		int32_t i;
		int32_t f;
		AActor* mobj;
	} value;

	svalue_t() { value.mobj = nullptr; }
	void setInt(int32_t number)
	{
		type = SvInt;
		value.i = number;
	}
	void setFixed(int32_t number)
	{
		type = SvFixed;
		value.f = number;
	}
	void setActor(AActor* actor)
	{
		type = SvActor;
		value.mobj = actor;
	}
	void setString(const FString& text)
	{
		type = SvString;
		string = text;
	}
};

// 16.16 fixed point from a floating-point number: truncated toward zero and
// held in the 32-bit range (not a number gives 0).
int32_t FsDoubleToFixed(double number);
// The decimal integer and floating-point number at the start of a text, 0
// when there is none; neither reads hexadecimal or words like "inf".
int32_t FsLeadingInt(const char* text);
double FsLeadingDouble(const char* text);

int32_t intvalue(const svalue_t& v);
int32_t fixedvalue(const svalue_t& v);
double floatvalue(const svalue_t& v);
FString stringvalue(const svalue_t& v);
AActor* actorvalue(FLevelLocals* level, const svalue_t& v);

class DFsVariable : public DObject
{
	DECLARE_CLASS(DFsVariable, DObject)
public:
	DFsVariable(const char* name = "");

	FString Name;
	TObjPtr<DFsVariable> next;
	int32_t type = SvInt;
	FString string;
	TObjPtr<AActor> actor;
	// A bound value scripts may read but not assign; never saved, since
	// only the global scope binds.
	bool readOnly = false;
	union
	{
		int32_t i;
		int32_t* pI;
		TObjPtr<AActor>* pMobj;
		const FLineSpecial* ls;
		FsHandler handler;
	} value;

	void GetValue(svalue_t& result);
	void SetValue(FLevelLocals* level, const svalue_t& newvalue);
	void Serialize(FSerializer& arc) override;
};

// The chain of a name in a table of 16: the sum of its first four
// characters.
inline unsigned FsVariableHash(const char* name)
{
	unsigned sum = 0;
	for (int i = 0; i < 4 && name[i] != 0; i++) sum += uint8_t(name[i]);
	return sum % 16;
}
