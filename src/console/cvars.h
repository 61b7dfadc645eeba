#pragma once
// Console variables: named, typed, flagged settings. Source files declare
// their variables as registration records (CVAR and friends below); at
// start-up C_InitCVars turns every record into a variable object, enters it
// into cvarMap and stores it in the record's slot, through which the
// declaring code reads and assigns it. Every ordinary change goes through
// FBaseCVar::SetGenericRep, which applies the no-set, latch and server rules
// before the value is stored.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct ConsoleCallbacks;

// Bool to Color are value representations that travel with a value; Flag and
// Mask are only the real types of two variable classes.
enum class ECVarType : int32_t
{
	Bool,
	Int,
	Float,
	String,
	Color,
	Flag,
	Mask,
};

// A value, always passed with the ECVarType that says which member is meant.
// A text is only borrowed: the receiver copies what it keeps.
union UCVarValue
{
	bool Bool;
	int32_t Int; // also colours, packed 0xRRGGBB
	float Float;
	const char* String;
};
static_assert(sizeof(UCVarValue) == 8, "a console-variable value is 8 bytes");

namespace CVarFlags
{
enum : uint32_t
{
	Archived = 0x1,
	UserInfo = 0x2,
	ServerInfo = 0x4,
	NoSetInGame = 0x8,
	Latched = 0x10,
	Removable = 0x20,
	DemoSaved = 0x40,
	AtDefault = 0x80,
	CreatedAtRunTime = 0x100,
	NoInitialCallback = 0x200,
	GlobalSection = 0x400,
	NotSaved = 0x1000,
	ModDefined = 0x2000,
	Ignored = 0x4000,
	Cheat = 0x8000,
	UnsafeValue = 0x10000,
	NoCallbackReentry = 0x20000,
	ConfigOnly = 0x40000,
	ScriptHandled = 0x80000,
	ScriptHandledCopy = 0x100000,
	SystemOnly = 0x200000,
};
}

// The server-info network command carries the name's length in 6 bits.
constexpr size_t MAX_SERVERINFO_NAME_LENGTH = 63;

class FBaseCVar
{
public:
	using Callback = void (*)(FBaseCVar& variable);

	FBaseCVar(const char* name, uint32_t flags, Callback callback, const char* description);
	virtual ~FBaseCVar();
	FBaseCVar(const FBaseCVar&) = delete;
	FBaseCVar& operator=(const FBaseCVar&) = delete;

	virtual ECVarType GetRealType() const = 0;
	// Readable text of the value; precision is only used by float variables.
	virtual FString GetHumanString(int precision = -1) const;
	// Texts returned in a UCVarValue point into the variable or into the shared
	// conversion buffer: copy them before the next conversion.
	virtual UCVarValue GetGenericRep(ECVarType type) const = 0;
	virtual UCVarValue GetFavoriteRep(ECVarType* type) const = 0;
	virtual FString GetHumanStringDefault(int precision = -1) const;
	virtual UCVarValue GetGenericRepDefault(ECVarType type) const = 0;
	virtual UCVarValue GetFavoriteRepDefault(ECVarType* type) const = 0;
	virtual void SetGenericRepDefault(UCVarValue value, ECVarType type) = 0;
	virtual UCVarValue GenericFNCVarCallback(UCVarValue value, ECVarType type);

protected:
	// Stores a value without any side effect.
	virtual void DoSet(UCVarValue value, ECVarType type) = 0;

public:
	virtual void InstantiateFNCVar() {}
	virtual void MarkFNCVar() {}

	// The central assignment: no-set, latching and the server hook first.
	void SetGenericRep(UCVarValue value, ECVarType type);
	// Assignment without the no-set, latch and server checks; noUserInfo
	// suppresses the user-info notice.
	void ForceSet(UCVarValue value, ECVarType type, bool noUserInfo = false);
	void ResetToDefault();
	// Under UnsafeContext the value being set is not the user's own.
	void MarkUnsafe();
	// The console's "name value" assignment.
	void CmdSet(const char* text);

	const char* GetName() const { return name.GetChars(); }
	const FString& GetDescription() const { return description; }
	void SetDescription(const FString& text) { description = text; }
	uint32_t GetFlags() const { return flags; }
	void SetFlags(uint32_t newFlags) { flags = newFlags; }
	// The value last set from a safe context: what the configuration keeps.
	const FString& GetArchivedText() const { return archivedText; }

	int GetPlayerNumber() const { return playerNumber; }
	void SetPlayerNumber(int number) { playerNumber = number; }
	FName GetBaseName() const { return baseName; }
	void SetBaseName(FName copied) { baseName = copied; }

	// The messages of "toggle": one for a new value of false, one for true.
	const FString& GetToggleMessage(bool newValue) const { return toggleTexts[newValue ? 1 : 0]; }
	void SetToggleMessages(const char* whenFalse, const char* whenTrue);

	Callback GetCallback() const { return callback; }
	// True while the change callback runs, so a caller can avoid re-entering it.
	bool InCallback() const { return callbackActive; }
	void SetCallback(Callback function) { callback = function; }
	void ClearCallback() { callback = nullptr; }
	void SetExtraDataPointer(void* pointer) { extraData = pointer; }
	void* GetExtraDataPointer() const { return extraData; }
	void SetExtraDataPointer2(void* pointer) { extraData2 = pointer; }
	void* GetExtraDataPointer2() const { return extraData2; }

	// Conversions between representations. A text result lives in the shared
	// conversion buffer (or is the given text itself) until the next one.
	static bool ToBool(UCVarValue value, ECVarType type);
	static int ToInt(UCVarValue value, ECVarType type);
	static float ToFloat(UCVarValue value, ECVarType type);
	static const char* ToString(UCVarValue value, ECVarType type);
	static UCVarValue FromBool(bool value, ECVarType type);
	static UCVarValue FromInt(int value, ECVarType type);
	static UCVarValue FromFloat(float value, ECVarType type);
	static UCVarValue FromString(const char* value, ECVarType type);

	// The listing of "cvarlist" (mode 0), "cvarlistplain" (1) and
	// "cvarsearch" (2, which also searches the descriptions).
	static void ListVars(const char* filter, int mode);

	static void EnableCallbacks();
	static void DisableCallbacks();
	// From here until EnableCallbacks, a variable that changes while
	// callbacks are off is remembered, and EnableCallbacks runs its callback
	// even when it is NoInitialCallback: a setting given on the command line
	// reaches what it sets, as one typed in the console does, while a value
	// read from the configuration file keeps the start-up rule.
	static void RememberChangesForCallbacks();
	static void EnableNoSet();
	// Makes the script handlers and has the collector mark them from then on.
	static void InitFNCallbacks();
	static void MarkFNCallbacks();
	// The handlers are collected objects, above the console: the object
	// runtime installs how a marker joins its collector. Unset, nothing is
	// collected and nothing needs marking.
	static void SetCollectorMarkerHook(void (*addMarker)(void (*marker)()));
	static void ResetColors();

	// Change callbacks run only while this is on.
	static bool m_UseCallback;
	// While on, NoSetInGame variables refuse assignments.
	static bool m_DoNoSet;

protected:
	// Concrete classes call this at the end of their constructor: a variable
	// that replaced an older one of the same name takes over its value, which
	// needs the new variable's own DoSet.
	void TakeOverPredecessor();
	// For SetGenericRepDefault: a variable still at its default takes the new
	// one and stays marked as at its default.
	void FollowNewDefault(UCVarValue value, ECVarType type);

	int playerNumber = -1;
	FName baseName;
	FString name;
	FString archivedText;
	FString description;
	FString toggleTexts[2];
	uint32_t flags = 0;
	bool callbackActive = false;
	Callback callback = nullptr;
	void* extraData = nullptr;
	void* extraData2 = nullptr;

private:
	void RunCallback();

	FBaseCVar* predecessor = nullptr;
	bool registeredTabName = false;

	friend void UnlatchCVars();
	friend void C_UninitCVars();
};

class FBoolCVar : public FBaseCVar
{
public:
	using ValueType = bool;
	FBoolCVar(const char* name, bool defaultValue, uint32_t flags, Callback callback = nullptr,
		const char* description = nullptr);

	ECVarType GetRealType() const override { return ECVarType::Bool; }
	UCVarValue GetGenericRep(ECVarType type) const override;
	UCVarValue GetFavoriteRep(ECVarType* type) const override;
	UCVarValue GetGenericRepDefault(ECVarType type) const override;
	UCVarValue GetFavoriteRepDefault(ECVarType* type) const override;
	void SetGenericRepDefault(UCVarValue value, ECVarType type) override;

	bool operator*() const { return value; }
	// Compiled scripts read the variable in place.
	const bool* ValueAddress() const { return &value; }
	operator bool() const { return value; }
	FBoolCVar& operator=(bool newValue);
	bool GetDefault() const { return defaultValue; }

protected:
	void DoSet(UCVarValue newValue, ECVarType type) override;

	bool value;
	bool defaultValue;
};

class FIntCVar : public FBaseCVar
{
public:
	using ValueType = int;
	FIntCVar(const char* name, int defaultValue, uint32_t flags, Callback callback = nullptr,
		const char* description = nullptr);

	ECVarType GetRealType() const override { return ECVarType::Int; }
	UCVarValue GetGenericRep(ECVarType type) const override;
	UCVarValue GetFavoriteRep(ECVarType* type) const override;
	UCVarValue GetGenericRepDefault(ECVarType type) const override;
	UCVarValue GetFavoriteRepDefault(ECVarType* type) const override;
	void SetGenericRepDefault(UCVarValue value, ECVarType type) override;

	int operator*() const { return value; }
	const int32_t* ValueAddress() const { return &value; }
	operator int() const { return value; }
	FIntCVar& operator=(int newValue);
	int GetDefault() const { return defaultValue; }

protected:
	// For subclasses that take a predecessor's value over themselves.
	struct NoTakeOver {};
	FIntCVar(const char* name, int defaultValue, uint32_t flags, Callback callback, const char* description,
		NoTakeOver);
	void DoSet(UCVarValue newValue, ECVarType type) override;

	int32_t value;
	int32_t defaultValue;

	friend class FFlagCVar;
	friend class FMaskCVar;
};

class FFloatCVar : public FBaseCVar
{
public:
	using ValueType = float;
	FFloatCVar(const char* name, float defaultValue, uint32_t flags, Callback callback = nullptr,
		const char* description = nullptr);

	ECVarType GetRealType() const override { return ECVarType::Float; }
	FString GetHumanString(int precision = -1) const override;
	FString GetHumanStringDefault(int precision = -1) const override;
	UCVarValue GetGenericRep(ECVarType type) const override;
	UCVarValue GetFavoriteRep(ECVarType* type) const override;
	UCVarValue GetGenericRepDefault(ECVarType type) const override;
	UCVarValue GetFavoriteRepDefault(ECVarType* type) const override;
	void SetGenericRepDefault(UCVarValue value, ECVarType type) override;

	float operator*() const { return value; }
	const float* ValueAddress() const { return &value; }
	operator float() const { return value; }
	FFloatCVar& operator=(float newValue);
	float GetDefault() const { return defaultValue; }

protected:
	void DoSet(UCVarValue newValue, ECVarType type) override;

	float value;
	float defaultValue;
};

class FStringCVar : public FBaseCVar
{
public:
	using ValueType = const char*;
	FStringCVar(const char* name, const char* defaultValue, uint32_t flags, Callback callback = nullptr,
		const char* description = nullptr);

	ECVarType GetRealType() const override { return ECVarType::String; }
	UCVarValue GetGenericRep(ECVarType type) const override;
	UCVarValue GetFavoriteRep(ECVarType* type) const override;
	UCVarValue GetGenericRepDefault(ECVarType type) const override;
	UCVarValue GetFavoriteRepDefault(ECVarType* type) const override;
	void SetGenericRepDefault(UCVarValue value, ECVarType type) override;

	const char* operator*() const { return value.GetChars(); }
	const FString* ValueAddress() const { return &value; }
	operator const char*() const { return value.GetChars(); }
	FStringCVar& operator=(const char* newValue);
	const char* GetDefault() const { return defaultValue.GetChars(); }

protected:
	void DoSet(UCVarValue newValue, ECVarType type) override;

	FString value;
	FString defaultValue;
};

// A colour, packed 0xRRGGBB; its text is "rr gg bb" in hexadecimal.
class FColorCVar : public FIntCVar
{
public:
	FColorCVar(const char* name, int defaultValue, uint32_t flags, Callback callback = nullptr,
		const char* description = nullptr);

	ECVarType GetRealType() const override { return ECVarType::Color; }
	UCVarValue GetGenericRep(ECVarType type) const override;
	UCVarValue GetGenericRepDefault(ECVarType type) const override;
	void SetGenericRepDefault(UCVarValue value, ECVarType type) override;

	FColorCVar& operator=(int newValue);

	// Colour names and triplets to a packed colour, and back.
	static int ToInt2(UCVarValue value, ECVarType type);
	static UCVarValue FromInt2(int value, ECVarType type);

protected:
	void DoSet(UCVarValue newValue, ECVarType type) override;
};

// One bit of an integer master, shown as a bool.
class FFlagCVar : public FBaseCVar
{
public:
	using ValueType = bool;
	FFlagCVar(const char* name, FIntCVar& master, uint32_t bit, const char* description = nullptr);

	ECVarType GetRealType() const override { return ECVarType::Flag; }
	UCVarValue GetGenericRep(ECVarType type) const override;
	UCVarValue GetFavoriteRep(ECVarType* type) const override;
	UCVarValue GetGenericRepDefault(ECVarType type) const override;
	UCVarValue GetFavoriteRepDefault(ECVarType* type) const override;
	void SetGenericRepDefault(UCVarValue value, ECVarType type) override;

	bool operator*() const { return (master->value & bit) != 0; }
	operator bool() const { return **this; }
	FFlagCVar& operator=(bool newValue);
	FIntCVar* GetMaster() const { return master; }
	uint32_t GetBitVal() const { return bit; }
	int GetBitIndex() const { return bitIndex; }

protected:
	void DoSet(UCVarValue newValue, ECVarType type) override;

	FIntCVar* master;
	uint32_t bit;
	int32_t bitIndex;
};

// A group of bits of an integer master, shown as a number.
class FMaskCVar : public FBaseCVar
{
public:
	using ValueType = int;
	FMaskCVar(const char* name, FIntCVar& master, uint32_t mask, const char* description = nullptr);

	ECVarType GetRealType() const override { return ECVarType::Mask; }
	UCVarValue GetGenericRep(ECVarType type) const override;
	UCVarValue GetFavoriteRep(ECVarType* type) const override;
	UCVarValue GetGenericRepDefault(ECVarType type) const override;
	UCVarValue GetFavoriteRepDefault(ECVarType* type) const override;
	void SetGenericRepDefault(UCVarValue value, ECVarType type) override;

	int operator*() const { return int((uint32_t(master->value) & mask) >> shift); }
	operator int() const { return **this; }
	FMaskCVar& operator=(int newValue);
	FIntCVar* GetMaster() const { return master; }
	uint32_t GetMask() const { return mask; }
	int GetShift() const { return shift; }

protected:
	void DoSet(UCVarValue newValue, ECVarType type) override;

	FIntCVar* master;
	uint32_t mask;
	int32_t shift;
};

// Every named variable, keyed by name (case-insensitive through FName).
extern TMap<FName, FBaseCVar*> cvarMap;

// ---------------------------------------------------------------------------
// Installation, lookup and creation.

void C_InitCVars(int);
void C_InstallHandlers(ConsoleCallbacks* callbacks);
ConsoleCallbacks* C_GetInstalledHandlers();
void C_UninitCVars();
// Applies the changes that latching queued, in the order they were made.
void UnlatchCVars();

FBaseCVar* FindCVar(const char* name, FBaseCVar** prev);
FBaseCVar* FindCVarSub(const char* name, int length);
FBaseCVar* GetCVar(int playerNumber, const char* name);
FBaseCVar* cvar_set(const char* name, const char* value);
FBaseCVar* cvar_forceset(const char* name, const char* value);

// Whether a variable of these flags may carry the name. A name defined in code
// that does not fit is a fatal error in the constructor; a name from a file,
// the network or typed text is checked with this first and skipped.
bool C_CVarNameFits(const char* name, uint32_t flags);
// Null for a type that cannot be made at run time and for a name that does
// not fit the flags.
FBaseCVar* C_CreateCVar(const char* name, ECVarType type, uint32_t flags);
void DestroyCVarsFlagged(uint32_t mask);
void C_SetCVarsToDefaults();

// ---------------------------------------------------------------------------
// Declaration records.

union CVarDefaultValue
{
	bool Bool;
	int32_t Int;
	float Float;
	const char* String;
	FBaseCVar** Master; // Flag and Mask: the master's slot
	uint64_t Bits;
};
static_assert(sizeof(CVarDefaultValue) == 8, "a record's default is 64 bits");

struct CVarRegistryEntry
{
	FBaseCVar** slot;
	ECVarType type;
	uint32_t flags; // Flag: the bit; Mask: the mask
	const char* name;
	CVarDefaultValue defaultValue;
	const char* description;
	FBaseCVar::Callback callback;
};

// Enters a record into the list that C_InitCVars walks, in the order the
// static initialisers run. Nothing is allocated, so any initialiser may run
// first.
struct CVarRegistration
{
	explicit CVarRegistration(const CVarRegistryEntry* record);
	const CVarRegistryEntry* record;
	CVarRegistration* next = nullptr;
};

template<ECVarType Type, class V>
CVarDefaultValue MakeCVarDefault(V value)
{
	CVarDefaultValue result;
	result.Bits = 0;
	if constexpr (Type == ECVarType::Bool)
		result.Bool = bool(value);
	else if constexpr (Type == ECVarType::Int || Type == ECVarType::Color)
		result.Int = int32_t(value);
	else if constexpr (Type == ECVarType::Float)
		result.Float = float(value);
	else if constexpr (Type == ECVarType::String)
		result.String = value;
	else
		result.Master = value;
	return result;
}

// The handle through which declaring code reads and assigns a declared
// variable. A handle read before C_InitCVars installs the declared variables
// first, so code that runs before the engine's main function still sees the
// declared defaults.
template<class CVarType>
class TCVarRef
{
public:
	using ValueType = typename CVarType::ValueType;

	CVarType* get() const
	{
		if (slot == nullptr)
		{
			C_InitCVars(0);
		}
		return static_cast<CVarType*>(slot);
	}
	CVarType* operator->() const { return get(); }
	CVarType& operator()() const { return *get(); }
	ValueType operator*() const { return **get(); }
	operator ValueType() const { return **get(); }
	TCVarRef& operator=(ValueType value)
	{
		*get() = value;
		return *this;
	}

	FBaseCVar* slot = nullptr;
};

using FBoolCVarRef = TCVarRef<FBoolCVar>;
using FIntCVarRef = TCVarRef<FIntCVar>;
using FFloatCVarRef = TCVarRef<FFloatCVar>;
using FStringCVarRef = TCVarRef<FStringCVar>;
using FColorCVarRef = TCVarRef<FColorCVar>;
using FFlagCVarRef = TCVarRef<FFlagCVar>;
using FMaskCVarRef = TCVarRef<FMaskCVar>;

// Declarations name their flags without the CVarFlags:: prefix, as in
// CVAR(Int, developer, 0, Archived | GlobalSection).
#define CVAR_FLAG_WORD(flagExpr) \
	([]() -> uint32_t { \
		using namespace CVarFlags; \
		return uint32_t(flagExpr); \
	}())

#define CVAR_RECORD(type, name, def, flagWord, descr, cb) \
	F##type##CVarRef name; \
	static const CVarRegistryEntry cvarRecord_##name = {&name.slot, ECVarType::type, flagWord, #name, \
		MakeCVarDefault<ECVarType::type>(def), descr, cb}; \
	static const CVarRegistration cvarRegistration_##name(&cvarRecord_##name)

#define CVAR(type, name, def, flags) CVAR_RECORD(type, name, def, CVAR_FLAG_WORD(flags), nullptr, nullptr);
#define CVARD(type, name, def, flags, descr) CVAR_RECORD(type, name, def, CVAR_FLAG_WORD(flags), descr, nullptr);

// CUSTOM_CVAR(Int, name, 0, Archived) { ... } gives the callback body, which
// sees the variable as `self`.
#define CUSTOM_CVARD(type, name, def, flags, descr) \
	static void cvarCallback_##name(F##type##CVar& self); \
	static void cvarCallbackEntry_##name(FBaseCVar& variable) \
	{ \
		cvarCallback_##name(static_cast<F##type##CVar&>(variable)); \
	} \
	CVAR_RECORD(type, name, def, CVAR_FLAG_WORD(flags), descr, cvarCallbackEntry_##name); \
	static void cvarCallback_##name([[maybe_unused]] F##type##CVar& self)
#define CUSTOM_CVAR(type, name, def, flags) CUSTOM_CVARD(type, name, def, flags, nullptr)

// A bit (or group of bits) of an integer variable declared elsewhere.
#define FLAGCVARD(name, master, bit, descr) \
	CVAR_RECORD(Flag, name, &master.slot, uint32_t(bit), descr, nullptr);
#define FLAGCVAR(name, master, bit) FLAGCVARD(name, master, bit, nullptr)
#define MASKCVARD(name, master, mask, descr) \
	CVAR_RECORD(Mask, name, &master.slot, uint32_t(mask), descr, nullptr);
#define MASKCVAR(name, master, mask) MASKCVARD(name, master, mask, nullptr)

#define EXTERN_CVAR(type, name) extern F##type##CVarRef name;
