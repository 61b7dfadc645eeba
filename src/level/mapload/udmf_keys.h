#pragma once
// User keys of text maps: "user_" keys on lines, sides and sectors, kept per
// element in the level so that scripts can read them by element and name.

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FLevelLocals;

struct FUDMFKeyValue
{
	FName Key;
	int Type = 0;
	int IntVal = 0;
	double FloatVal = 0;
	FString StringVal;
};

// Element kinds of the user-key store; kind 3 is kept free for the scripts'
// own use and holds nothing from the map.
enum
{
	UDMF_Line = 0,
	UDMF_Side = 1,
	UDMF_Sector = 2,
	UDMF_Thing = 3,
	UDMF_KindCount = 4,
};

struct FUDMFKeys : public TArray<FUDMFKeyValue>
{
	bool mSorted = false;

	// By the key's name number, so lookups need no text comparison.
	void Sort();
	FUDMFKeyValue* Find(FName key);
};

using FUDMFKeyMap = TMap<int, FUDMFKeys>;

// Scripts pass the element kind; any kind outside the four tables reads as a
// missing key rather than outside the store.
int GetUDMFInt(FLevelLocals* level, int kind, int element, FName key);
double GetUDMFFloat(FLevelLocals* level, int kind, int element, FName key);
FString GetUDMFString(FLevelLocals* level, int kind, int element, FName key);
