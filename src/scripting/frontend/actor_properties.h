#pragma once
// Actor properties that need engine code: one registration record per
// property, the reading of a property's parameters by its parameter letters,
// and the state of parsing one actor definition.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/palette_entry.h"
#include "utility/scanner.h"
#include "utility/tarray.h"
#include "world/player_colors.h"
#include "world/states.h"

class AActor;
class FxExpression;
class PNamespace;
struct FDropItem;

// One parameter cell: what the letter says it holds.
union FPropParam
{
	int i;
	double d;
	const char* s;
	FxExpression* exp;
};

struct Baggage
{
	PNamespace* Namespace = nullptr;
	PClassActor* Info = nullptr;
	bool DropItemSet = false;
	bool StateSet = false;
	bool fromZovavivo = false;
	int CurrentState = 0;
	int Lumpnum = -1;
	VersionInfo Version { 2, 0, 0 };
	// Newest first: each line pushes its item at the head.
	FDropItem* DropItemList = nullptr;
	FScriptPosition ScriptPosition;
};

// Forgets what the parsing of a definition collected, as a new definition
// (or skip_super) starts over.
void ResetBaggage(Baggage* bag, PClassActor* stateclass);

using PropHandler = void (*)(AActor* defaults, PClassActor* info, Baggage& bag, FPropParam* params);

enum
{
	CAT_PROPERTY = 0,
	// Class-information properties, which script default blocks do not take.
	CAT_INFO = 1,
};

struct FPropertyInfo
{
	const char* name;
	const char* params;
	const char* clsname;
	PropHandler Handler;
	int category;
};

// Fills the sorted property list from the registration section; only the
// first call does anything.
void InitPropertyList();
FPropertyInfo* FindProperty(const char* name);
unsigned PropertyCount();

// Reads the parameters of one property line by the property's letters and
// calls its handler. Errors of the handler become script errors.
bool ParsePropertyParams(FScanner& sc, FPropertyInfo* prop, AActor* defaults, Baggage& bag);

