#pragma once
// DObject: the root of every object that scripts can see and that the garbage
// collector owns. Its 40-byte header (virtual table, class, two list links,
// flags, network id) is what the collector, the serializer and the script VM
// rely on; subclasses only append.

#include <cstddef>
#include <cstdint>
#include <new>

#include "objects/registration_sections.h"
#include "utility/name.h"
#include "utility/tarray.h"

class PClass;
class PType;
class FSerializer;

// The bit values are stored in savegames and read by scripts (0x20 is the
// script field bDestroyed), so they never change.
enum ObjectFlagBits : uint32_t
{
	FlagWhiteA = 0x1,
	FlagWhiteB = 0x2,
	FlagBlack = 0x4,
	FlagFixed = 0x8,
	FlagSoftRoot = 0x10,
	FlagDestroyed = 0x20,
	FlagCollecting = 0x40,
	FlagDeleteOk = 0x80,
	FlagJustSpawned = 0x100,
	FlagSerialized = 0x200,
	FlagSentinel = 0x400,
	FlagTransient = 0x800, // not written to savegames
	FlagSpawned = 0x1000,
	FlagReleased = 0x2000,
	FlagNetworked = 0x4000,

	FlagWhiteBits = FlagWhiteA | FlagWhiteB,
	FlagColorBits = FlagWhiteA | FlagWhiteB | FlagBlack,
};

// The registration record of one native class, laid down by IMPLEMENT_CLASS
// and found through the "creg" section. Every field is one 8-byte slot.
struct ClassReg
{
	PClass* MyClass;             // filled at registration, cleared at shut-down
	const char* Name;            // one-letter prefix, then the registered name
	ClassReg* ParentType;        // null only for DObject
	void* Reserved1;
	const size_t* Pointers;      // offsets of object-pointer members, ended by ~0
	void (*ConstructNative)(void*); // null when the class cannot be instantiated
	void* Reserved2;
	uint32_t SizeOf;

	PClass* RegisterClass();
	void SetupClass(PClass* cls);
};
static_assert(sizeof(ClassReg) == 64, "a class record is eight 8-byte slots");

// Constructs a native object in memory the caller provides.
template<class T>
void ConstructNativeObject(void* memory)
{
	::new (memory) T;
}

template<class T, bool HasPointers>
constexpr const size_t* NativePointersOf()
{
	if constexpr (HasPointers)
	{
		return T::NativePointerOffsets;
	}
	else
	{
		return nullptr;
	}
}

template<class T, bool IsAbstract>
constexpr void (*NativeConstructorOf())(void*)
{
	if constexpr (IsAbstract)
	{
		return nullptr;
	}
	else
	{
		return &ConstructNativeObject<T>;
	}
}

// Inside the class body of every native class below DObject.
#define DECLARE_CLASS(cls, parent) \
public: \
	using Super = parent; \
	using ThisClass = cls; \
	static ClassReg RegistrationInfo; \
	static const size_t NativePointerOffsets[]; \
	PClass* StaticType() const override { return RegistrationInfo.MyClass; } \
\
private:

// In one source file per class. With hasPointers the file also lists the
// object-pointer members between IMPLEMENT_POINTERS_START and _END.
#define IMPLEMENT_CLASS(cls, isAbstract, hasPointers) IMPLEMENT_CLASS_NAMED(cls, #cls, isAbstract, hasPointers)

// For a class whose C++ name has no one-letter prefix: the record name puts
// one in front ("_Dictionary"), so that the registered name is the class's
// own, as the script declarations and the native records expect.
#define IMPLEMENT_CLASS_NAMED(cls, recordName, isAbstract, hasPointers) \
	constinit ClassReg cls::RegistrationInfo = { nullptr, recordName, &cls::Super::RegistrationInfo, nullptr, \
		NativePointersOf<cls, hasPointers>(), NativeConstructorOf<cls, isAbstract>(), nullptr, sizeof(cls) }; \
	static ClassReg* cls##_ClassRecord VELMOR_REGISTRATION(creg) = &cls::RegistrationInfo;

// offsetof on a class with a virtual table is conditionally supported; GCC
// supports it and the record needs the member offsets as constants.
#define IMPLEMENT_POINTERS_START(cls) \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
	const size_t cls::NativePointerOffsets[] = {
#define IMPLEMENT_POINTER(field) offsetof(ThisClass, field),
#define IMPLEMENT_POINTERS_END \
	~size_t(0) }; \
	_Pragma("GCC diagnostic pop")

#define RUNTIME_CLASS(cls) (cls::RegistrationInfo.MyClass)

class DObject
{
public:
	static ClassReg RegistrationInfo;
	static void InPlaceConstructor(void* memory) { ConstructNativeObject<DObject>(memory); }
	virtual PClass* StaticType() const { return RegistrationInfo.MyClass; }

	DObject();
	explicit DObject(PClass* cls);
	virtual ~DObject();
	DObject(const DObject&) = delete;
	DObject& operator=(const DObject&) = delete;

	// Zero-filled and counted in the collector's allocation total.
	static void* operator new(size_t size);
	static void* operator new(size_t, void* memory) noexcept { return memory; }
	static void operator delete(void* block);
	static void operator delete(void*, void*) noexcept {}

	// Ends the object's useful life; the collector frees it later.
	void Destroy();
	// Takes the object out of the collector's hands for good.
	void Release();

	// Writes or reads the object's state; every override calls its base
	// first, which CheckIfSerialized verifies after writing. The virtual
	// operations keep the order of the native virtual table, which actors
	// extend slot by slot.
	virtual void Serialize(FSerializer& arc);
	virtual void OnDestroy() {}
	// Points every slot that holds old at replacement instead (which must not
	// be null); with nullOnFail a typed slot that cannot hold the replacement
	// is cleared. Returns how many slots changed.
	virtual size_t PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail);
	// Marks every object pointer of the object for the collector and returns
	// the work done (the instance size). Overrides mark their own pointers and
	// call their base.
	virtual size_t PropagateMark();
	virtual void EnableNetworking(bool enable);
	void CheckIfSerialized() const;
	// The script fields of the object's classes, written or read.
	void SerializeUserVars(FSerializer& arc);

	void RemoveFromNetwork();
	void ClearNetworkID();
	void SetNetworkID(uint32_t id);
	uint32_t GetNetworkID() const { return NetworkId; }

	// The class, taken from the native type when the creator left it unset.
	// Inline: the thinker walks ask it of every thinker they pass.
	PClass* GetClass() const { return ObjectClass != nullptr ? ObjectClass : (ObjectClass = StaticType()); }
	// Address of a script-declared member; a meta field lives in the class's
	// meta block. type null accepts any field type.
	void* ScriptVar(FName field, PType* type);
	bool IsKindOf(const PClass* cls) const;

	bool IsWhite() const { return (Flags & FlagWhiteBits) != 0; }
	bool IsBlack() const { return (Flags & FlagBlack) != 0; }
	bool IsGray() const { return (Flags & FlagColorBits) == 0; }
	// White to gray: the collector will scan it.
	void White2Gray() { Flags &= ~uint32_t(FlagWhiteBits); }
	void MakeWhite(int currentWhite) { Flags = (Flags & ~uint32_t(FlagColorBits)) | uint32_t(currentWhite & FlagWhiteBits); }

	// Where Flags sits in the header: after the virtual table and three pointers.
	static constexpr size_t FlagsOffset = 4 * sizeof(void*);

	mutable PClass* ObjectClass;
	DObject* NextObject; // all-objects list, or the soft-root chain
	DObject* GCLink;     // gray list or to-destroy list
	uint32_t Flags;
	uint32_t NetworkId;
};
static_assert(sizeof(DObject) == 40, "the object header is 40 bytes");

// The registry of network ids. Ids 1 to NetIDStart - 1 belong to the players
// (player number + 1); general ids start at NetIDStart.
class NetworkEntityManager
{
public:
	static TArray<DObject*> s_netEntities;
	static TArray<uint32_t> s_openNetIDs;
	static int NetIDStart;

	static void InitializeNetworkEntities();
	static void AddNetworkEntity(DObject* object);
	static void RemoveNetworkEntity(DObject* object);
	static DObject* GetNetworkEntity(uint32_t id);
	static void SetClientNetworkEntity(DObject* object, uint32_t playerNumber);
};
