#pragma once
// Script types. Every value a script handles has a type object, and types are
// interned: one object per distinct type, kept in GlobalTypeTable, so types
// compare by pointer everywhere. All type objects live in TypeArena and go
// away together at shut-down; nothing frees a single type.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "scripting/vm/scope_barrier.h"
#include "scripting/vm/symbols.h"
#include "utility/tarray.h"
#include "scripting/vm/type_base.h"

class FSerializer;
class PClass;
class PObjectPointer;
class PDynArray;
class PMap;
class PFunction;
class PField;
class PClassType;
class PPrototype;
class PStruct;
class VMFunction;

enum ETypeFlags : uint32_t
{
	TYPEF_Scalar = 0x1,
	TYPEF_Container = 0x2,
	TYPEF_Int = 0x4,
	TYPEF_IntLike = 0x8,
	TYPEF_Float = 0x10,
	TYPEF_Pointer = 0x20,
	TYPEF_ObjectPointer = 0x40,
	TYPEF_ClassPointer = 0x80,
	TYPEF_Array = 0x100,
	TYPEF_FunctionPointer = 0x200,
};

// Register kinds of a value (VM register banks).
enum ERegType : uint8_t
{
	REGT_INT = 0,
	REGT_FLOAT = 1,
	REGT_STRING = 2,
	REGT_POINTER = 3,
	REGT_NIL = 128,
};

// The lists that class and struct defaults are scanned into.
using FSpecialInitList = TArray<std::pair<const PType*, unsigned>>;
using FObjectPointerList = TArray<std::pair<size_t, PObjectPointer*>>;
using FDynArrayPointerList = TArray<std::pair<size_t, PDynArray*>>;
using FMapPointerList = TArray<std::pair<size_t, PMap*>>;

class PType : public PTypeBase
{
public:
	PType(unsigned int size = 1, unsigned int align = 1);
	virtual ~PType();
	PType(const PType&) = delete;
	PType& operator=(const PType&) = delete;

	// Types come from TypeArena and are never freed one by one; deleting a
	// type only runs its destructor.
	static void* operator new(size_t size);
	static void operator delete(void*) {}

	virtual bool IsArithmetic() const { return false; }
	virtual void WriteValue(FSerializer& ar, const char* key, const void* addr) const;
	virtual bool ReadValue(FSerializer& ar, const char* key, void* addr) const;
	virtual void SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special = nullptr);
	virtual void SetPointer(void* base, unsigned offset, FObjectPointerList* list = nullptr);
	virtual void SetPointerArray(void* base, unsigned offset, FDynArrayPointerList* list = nullptr);
	virtual void SetPointerMap(void* base, unsigned offset, FMapPointerList* list = nullptr);
	virtual void InitializeValue(void* addr, const void* def) const;
	virtual void DestroyValue(void* addr) const;
	virtual void SetValue(void* addr, int value);
	virtual void SetValue(void* addr, double value);
	virtual int GetValueInt(void* addr) const;
	virtual double GetValueFloat(void* addr) const;
	virtual bool IsMatch(intptr_t id1, intptr_t id2) const;
	virtual void GetTypeIDs(intptr_t& id1, intptr_t& id2) const;

	const char* DescriptiveName() const { return DescriptionText.GetChars(); }

	bool isScalar() const { return (Flags & TYPEF_Scalar) != 0; }
	bool isContainer() const { return (Flags & TYPEF_Container) != 0; }
	bool isInt() const { return (Flags & TYPEF_Int) != 0; }
	bool isIntCompatible() const { return (Flags & (TYPEF_Int | TYPEF_IntLike)) != 0; }
	bool isFloat() const { return (Flags & TYPEF_Float) != 0; }
	bool isPointer() const { return (Flags & TYPEF_Pointer) != 0; }
	bool isObjectPointer() const { return (Flags & TYPEF_ObjectPointer) != 0; }
	bool isClassPointer() const { return (Flags & TYPEF_ClassPointer) != 0; }
	bool isFunctionPointer() const { return (Flags & TYPEF_FunctionPointer) != 0; }
	bool isArray() const { return (Flags & TYPEF_Array) != 0; }

	static void StaticInit();

	FName TypeTableKind = NAME_None;
	unsigned int Size;
	unsigned int Align;
	uint32_t Flags = 0;
	PType* NextInBucket = nullptr;
	PSymbolTable MemberSymbols;
	bool StorageOnly = false;
	FString DescriptionText;
	VersionInfo Version;
	uint8_t LoadOp = 0;
	uint8_t StoreOp = 0;
	uint8_t MoveOp = 0;
	uint8_t RegType = REGT_NIL;
	uint8_t RegCount = 1;
	EScopeFlags ObjectScope = Scope_All;
	bool SizeFinal = true;
	bool Internal = false;
	PType* LocalType = nullptr;
};

// ---------------------------------------------------------------------------
// The type table.

// What the "Function" kind hashes and matches as its second id.
struct FFunctionPointerIds
{
	const TArray<uint32_t>* ArgFlags;
	int32_t Scope;
};

struct FTypeTable
{
	static constexpr size_t HASH_SIZE = 1021;

	PType* TypeHash[HASH_SIZE] = {};

	PType* FindType(FName kind, intptr_t id1, intptr_t id2, size_t* bucketnum = nullptr);
	void AddType(PType* type, FName kind, intptr_t id1, intptr_t id2, size_t bucket);
	void AddType(PType* type, FName kind);
	void Clear();

	static uint64_t Hash(FName kind, intptr_t id1, intptr_t id2);
};

extern FTypeTable GlobalTypeTable;

void DumpTypeTable();

// ---------------------------------------------------------------------------
// Basic types.

class PErrorType : public PType
{
public:
	explicit PErrorType(int align = 1) : PType(0, align) {}
};

class PVoidType : public PType
{
public:
	PVoidType() : PType(0, 1) {}
};

class PBasicType : public PType
{
protected:
	PBasicType(unsigned int size = 1, unsigned int align = 1);
};

class PInt : public PBasicType
{
public:
	PInt(unsigned int size, bool isUnsigned, bool arithmetic = true);

	bool IsArithmetic() const override { return Arithmetic; }
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
	void SetValue(void* addr, int value) override;
	void SetValue(void* addr, double value) override;
	int GetValueInt(void* addr) const override;
	double GetValueFloat(void* addr) const override;

	bool IsUnsigned;
	bool Arithmetic;

protected:
	void SetOps();
};

class PBool : public PInt
{
public:
	PBool();

	void SetValue(void* addr, int value) override;
	void SetValue(void* addr, double value) override;
	int GetValueInt(void* addr) const override;
	double GetValueFloat(void* addr) const override;
};

class PName : public PInt
{
public:
	PName();
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
};

class PSound : public PInt
{
public:
	PSound();
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
};

class PColor : public PInt
{
public:
	PColor();
};

class PStateLabel : public PInt
{
public:
	PStateLabel();
};

class PSpriteID : public PInt
{
public:
	PSpriteID();
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
};

class PTextureID : public PInt
{
public:
	PTextureID();
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
};

class PTranslationID : public PInt
{
public:
	PTranslationID();
};

class PFloat : public PBasicType
{
public:
	explicit PFloat(unsigned int size = 8);

	bool IsArithmetic() const override { return true; }
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
	void SetValue(void* addr, int value) override;
	void SetValue(void* addr, double value) override;
	int GetValueInt(void* addr) const override;
	double GetValueFloat(void* addr) const override;

	struct SymbolInitF
	{
		FName Name;
		double Value;
	};
	struct SymbolInitI
	{
		FName Name;
		int Value;
	};

protected:
	void SetOps();

private:
	void SetSymbols(const SymbolInitF* symbols, size_t count);
	void SetSymbols(const SymbolInitI* symbols, size_t count);
	void SetDoubleSymbols();
	void SetSingleSymbols();
};

class PString : public PBasicType
{
public:
	PString();
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;

	void SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special = nullptr) override;
	void InitializeValue(void* addr, const void* def) const override;
	void DestroyValue(void* addr) const override;
};

// ---------------------------------------------------------------------------
// Pointer types.

class PPointer : public PBasicType
{
public:
	using WriteHandler = void (*)(FSerializer& ar, const char* key, const void* addr);
	using ReadHandler = bool (*)(FSerializer& ar, const char* key, void* addr);

	PPointer();
	PPointer(PType* pointsAt, bool isConst = false);

	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;

	PType* PointeeType;
	bool ReadOnly;
	WriteHandler WriteHook = nullptr;
	ReadHandler ReadHook = nullptr;

protected:
	void SetOps();
};

class PObjectPointer : public PPointer
{
public:
	PObjectPointer(PClass* pointedClass = nullptr, bool isConst = false);

	void SetPointer(void* base, unsigned offset, FObjectPointerList* list = nullptr) override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;

	PClass* PointedClass() const;
};

class PClassPointer : public PPointer
{
public:
	explicit PClassPointer(PClass* restrict = nullptr);

	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;

	// True when other restricts to this type's class or one derived from it.
	bool isCompatible(PType* other) const;

	PClass* RestrictedTo;
};

class PStatePointer : public PPointer
{
public:
	PStatePointer();
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
};

class PFunctionPointer : public PPointer
{
public:
	// Takes over argFlags, leaving it empty.
	PFunctionPointer(PPrototype* proto, TArray<uint32_t>&& argFlags, int scope);
	~PFunctionPointer() override;

	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;

	static FString GenerateNameForError(const PFunction* fn);

	TArray<uint32_t> ArgumentFlags;
	int32_t ScopeSide;
	PFunction* SignatureFunction = nullptr;
};

FString MakeFunctionPointerName(const PPrototype* proto, const TArray<uint32_t>& argFlags, int scope);
// The function as a value of the pointer type: null when the function is
// virtual or an action, lives on a side the pointer may not call, or has a
// signature the pointer's does not accept. A pointer to an unspecified
// function takes any function.
PFunction* NativeFunctionPointerCast(PFunction* function, const PFunctionPointer* type);

// ---------------------------------------------------------------------------
// Compound types.

class PCompoundType : public PType
{
protected:
	PCompoundType(unsigned int size = 1, unsigned int align = 1);
};

class PContainerType : public PCompoundType
{
public:
	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;

	virtual PField* AddField(FName name, PType* type, uint32_t flags = 0) = 0;
	virtual PField* AddNativeField(FName name, PType* type, size_t address, uint32_t flags = 0, int bitvalue = 0) = 0;

	PTypeBase* OuterScope = nullptr;
	FName ContainerName = NAME_None;
	int DefFileNo = 0;

protected:
	PContainerType(FName name, PTypeBase* outer);
};

class PStruct : public PContainerType
{
public:
	PStruct(FName name, PTypeBase* outer, bool isNative = false, int fileno = 0);

	void SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special = nullptr) override;
	void InitializeValue(void* addr, const void* def) const override;
	void DestroyValue(void* addr) const override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
	void SetPointer(void* base, unsigned offset, FObjectPointerList* list = nullptr) override;
	void SetPointerArray(void* base, unsigned offset, FDynArrayPointerList* list = nullptr) override;
	void SetPointerMap(void* base, unsigned offset, FMapPointerList* list = nullptr) override;

	PField* AddField(FName name, PType* type, uint32_t flags = 0) override;
	PField* AddNativeField(FName name, PType* type, size_t address, uint32_t flags = 0, int bitvalue = 0) override;

	bool NativeStruct;
	bool Ordered = false;
	// Called with the value's address when it is made and when it goes
	// away: a local where it is declared and where its block ends (or a
	// return leaves it), any other value through InitializeValue and
	// DestroyValue; null when the struct needs neither.
	VMFunction* Constructor = nullptr;
	VMFunction* Destructor = nullptr;
};

class PClassType : public PContainerType
{
public:
	PClassType(PClass* cls = nullptr, int fileno = 0);

	PField* AddField(FName name, PType* type, uint32_t flags = 0) override;
	PField* AddNativeField(FName name, PType* type, size_t address, uint32_t flags = 0, int bitvalue = 0) override;

	PClass* ClassDescriptor;
	PClassType* ParentClassType = nullptr;
};

class PEnum : public PInt
{
public:
	PEnum(FName name, PTypeBase* outer);

	PTypeBase* OuterScope;
	FName EnumTypeName;
};

class PArray : public PCompoundType
{
public:
	PArray(PType* etype, unsigned int ecount);

	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;

	void SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special = nullptr) override;
	void SetPointer(void* base, unsigned offset, FObjectPointerList* list = nullptr) override;
	void SetPointerArray(void* base, unsigned offset, FDynArrayPointerList* list = nullptr) override;
	void SetPointerMap(void* base, unsigned offset, FMapPointerList* list = nullptr) override;

	PType* Element;
	unsigned int Count;
	unsigned int Stride; // the element's size rounded up to its alignment
};

class PStaticArray : public PArray
{
public:
	explicit PStaticArray(PType* etype);

	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;
};

class PPrototype : public PCompoundType
{
public:
	PPrototype(const TArray<PType*>& rettypes, const TArray<PType*>& argtypes);

	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;

	TArray<PType*> ArgTypes;
	TArray<PType*> ResultTypes;
};

// ---------------------------------------------------------------------------
// Factories: each finds the one type for its arguments or creates it.

PType* NewPointer(PType* type, bool isConst = false);
PObjectPointer* NewPointer(PClass* cls, bool isConst = false);
PClassPointer* NewClassPointer(PClass* restrict);
// Takes over argFlags (left empty) when a new type is made.
PFunctionPointer* NewFunctionPointer(PPrototype* proto, TArray<uint32_t>&& argFlags, int scope);
PStruct* NewStruct(FName name, PTypeBase* outer, bool isNative = false, int fileno = 0);
PClassType* NewClassType(PClass* cls, int fileno = 0);
PEnum* NewEnum(FName name, PTypeBase* outer);
PArray* NewArray(PType* type, unsigned int count);
PStaticArray* NewStaticArray(PType* type);
PPrototype* NewPrototype(const TArray<PType*>& rettypes, const TArray<PType*>& argtypes);

// ---------------------------------------------------------------------------
// Built-in types, made by PType::StaticInit.

extern PErrorType* BuiltinError;
extern PErrorType* BuiltinAuto;
extern PVoidType* BuiltinVoid;
extern PInt* BuiltinInt8;
extern PInt* BuiltinUInt8;
extern PInt* BuiltinInt16;
extern PInt* BuiltinUInt16;
extern PInt* BuiltinInt32;
extern PInt* BuiltinUInt32;
extern PBool* BuiltinBool;
extern PFloat* BuiltinFloat32;
extern PFloat* BuiltinFloat64;
extern PString* BuiltinString;
extern PName* BuiltinName;
extern PSound* BuiltinSound;
extern PColor* BuiltinColor;
extern PPointer* BuiltinStatePointer;
extern PStateLabel* BuiltinStateLabel;
extern PPointer* BuiltinNullPointer;
extern PSpriteID* BuiltinSpriteID;
extern PTextureID* BuiltinTextureID;
extern PTranslationID* BuiltinTranslationID;
extern PPointer* BuiltinVoidPointer;
extern PPointer* BuiltinRawFunction;
extern PPointer* BuiltinVMFunctionPointer;
extern PStruct* BuiltinColorStruct;
extern PStruct* BuiltinStringStruct;
extern PStruct* BuiltinQuatStruct;
extern PPointer* BuiltinFontPointer;
extern PStruct* BuiltinVector2;
extern PStruct* BuiltinVector3;
extern PStruct* BuiltinVector4;
extern PStruct* BuiltinQuat;
extern PStruct* BuiltinFVector2;
extern PStruct* BuiltinFVector3;
extern PStruct* BuiltinFVector4;
extern PStruct* BuiltinFQuat;
