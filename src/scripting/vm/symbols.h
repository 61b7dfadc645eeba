#pragma once
// Symbols: every name that script code can refer to (constants, type
// aliases, declarations not yet compiled, functions, fields, properties and
// property flags), the tables that own them and the namespaces that chain
// the global declarations of one resource file to those of earlier ones.

#include <cstddef>
#include <cstdint>

#include "objects/object.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "utility/tarray.h"
#include "scripting/vm/type_base.h"

class PType;
class PPrototype;
class PContainerType;
class VMFunction;
class FSerializer;
struct FNX_TreeNode;

// Flags of fields, function variants and VM functions.
enum EVarFlags : uint32_t
{
	VARF_Optional = 0x1,
	VARF_Method = 0x2,
	VARF_Action = 0x4,
	VARF_Native = 0x8,
	VARF_ReadOnly = 0x10,
	VARF_Private = 0x20,
	VARF_Protected = 0x40,
	VARF_Deprecated = 0x80,
	VARF_Virtual = 0x100,
	VARF_Final = 0x200,
	VARF_In = 0x400,
	VARF_Out = 0x800,
	VARF_Implicit = 0x1000,
	VARF_Static = 0x2000,
	VARF_InternalAccess = 0x4000,
	VARF_Override = 0x8000,
	VARF_Ref = 0x10000,
	VARF_Transient = 0x20000,
	VARF_Meta = 0x40000,
	VARF_VarArg = 0x80000,
	VARF_UI = 0x100000,
	VARF_Play = 0x200000,
	VARF_VirtualScope = 0x400000,
	VARF_ClearScope = 0x800000,
	VARF_Abstract = 0x1000000,
};

class PSymbol : public DObject
{
	DECLARE_CLASS(PSymbol, DObject)
public:
	~PSymbol() override = default;

	FName Name = NAME_None;
	VersionInfo Version;

protected:
	PSymbol() = default;
	explicit PSymbol(FName name) : Name(name) {}
};

class PSymbolConst : public PSymbol
{
	DECLARE_CLASS(PSymbolConst, PSymbol)
public:
	PSymbolConst() = default;
	PSymbolConst(FName name, PType* type = nullptr) : PSymbol(name), ValueType(type) {}

	PType* ValueType = nullptr;
};

class PSymbolConstNumeric : public PSymbolConst
{
	DECLARE_CLASS(PSymbolConstNumeric, PSymbolConst)
public:
	PSymbolConstNumeric() = default;
	PSymbolConstNumeric(FName name, PType* type, int value) : PSymbolConst(name, type) { Value = value; }
	PSymbolConstNumeric(FName name, PType* type, unsigned value) : PSymbolConst(name, type) { Value = int(value); }
	PSymbolConstNumeric(FName name, PType* type, double value) : PSymbolConst(name, type) { Float = value; }

	// One 8-byte slot, read as the value type says.
	union
	{
		int Value;
		double Float;
		uint64_t Bits = 0;
	};
};

class PSymbolConstString : public PSymbolConst
{
	DECLARE_CLASS(PSymbolConstString, PSymbolConst)
public:
	PSymbolConstString() = default;
	// The type is BuiltinString.
	PSymbolConstString(FName name, const FString& text);

	FString Str;
};

class PSymbolTreeNode : public PSymbol
{
	DECLARE_CLASS(PSymbolTreeNode, PSymbol)
public:
	PSymbolTreeNode() = default;
	PSymbolTreeNode(FName name, FNX_TreeNode* node) : PSymbol(name), Node(node) {}

	FNX_TreeNode* Node = nullptr;
};

class PSymbolType : public PSymbol
{
	DECLARE_CLASS(PSymbolType, PSymbol)
public:
	PSymbolType() = default;
	PSymbolType(FName name, PType* type) : PSymbol(name), Type(type) {}

	PType* Type = nullptr;
};

class PFunction : public PSymbol
{
	DECLARE_CLASS(PFunction, PSymbol)
public:
	struct Variant
	{
		PPrototype* Prototype = nullptr;
		VMFunction* Implementation = nullptr;
		TArray<uint32_t> ArgumentFlags;
		TArray<FName> ArgumentNames;
		uint32_t Flags = 0;
		int UseFlags = 0;
		PContainerType* SelfClass = nullptr;
		FString DeprecationMessage;
	};

	PFunction() = default;
	PFunction(PContainerType* owner, FName name) : PSymbol(name), OwningClass(owner) {}

	// The caller's two arrays are moved into the new variant. A method's
	// first argument type must be a pointer type.
	unsigned AddVariant(PPrototype* proto, TArray<uint32_t>& argFlags, TArray<FName>& argNames,
		VMFunction* impl, int flags, int useFlags);
	int GetImplicitArgs() const;

	TArray<Variant> Variants;
	PContainerType* OwningClass = nullptr;
};

class PField : public PSymbol
{
	DECLARE_CLASS(PField, PSymbol)
public:
	PField() = default;
	// A bit value other than 0 makes this one bit of one byte (a Bool);
	// the highest set bit counts.
	PField(FName name, PType* type, uint32_t flags = 0, size_t offset = 0, int bitValue = 0);

	VersionInfo GetVersion() const;

	size_t Offset = 0;
	PType* Type = nullptr;
	uint32_t Flags = 0;
	int BitValue = -1;
	FString DeprecationMessage;
	int DefFileNo = 0;
};

class PProperty : public PSymbol
{
	DECLARE_CLASS(PProperty, PSymbol)
public:
	PProperty() = default;
	// Takes over the fields, leaving the argument empty.
	PProperty(FName name, TArray<PField*>& fields);

	TArray<PField*> Variables;
};

class PPropFlag : public PSymbol
{
	DECLARE_CLASS(PPropFlag, PSymbol)
public:
	PPropFlag() = default;
	PPropFlag(FName name, PField* field, int bitValue, bool forDecorate)
		: PSymbol(name), Field(field), BitValue(bitValue), UnprefixedAlias(forDecorate)
	{
	}

	PField* Field = nullptr;
	int BitValue = 0;
	bool UnprefixedAlias = false;
};

// Owns its symbols: entering one takes it out of the collector's care, and
// only the table deletes it afterwards.
class PSymbolTable
{
public:
	using MapType = TMap<FName, PSymbol*>;

	PSymbolTable() = default;
	explicit PSymbolTable(PSymbolTable* parent) : ParentSymbolTable(parent) {}
	~PSymbolTable();
	PSymbolTable(const PSymbolTable&) = delete;
	PSymbolTable& operator=(const PSymbolTable&) = delete;

	void SetParentTable(PSymbolTable* parent);
	PSymbolTable* GetParentTable() const { return ParentSymbolTable; }

	PSymbol* FindSymbol(FName name, bool searchParents) const;
	PSymbol* FindSymbolInTable(FName name, PSymbolTable*& symbolTable);

	// Null when the name is taken; the caller keeps the symbol then.
	PSymbol* AddSymbol(PSymbol* symbol);
	// The running size (and alignment) advance even when the name is taken
	// and null comes back.
	PField* AddField(FName name, PType* type, uint32_t flags, unsigned& size, unsigned* align = nullptr, int fileno = 0);
	PField* AddNativeField(FName name, PType* type, size_t address, uint32_t flags = 0, int bitValue = 0, int fileno = 0);
	void RemoveSymbol(PSymbol* symbol);
	void ReplaceSymbol(PSymbol* symbol);
	void ReleaseSymbols();

	// The savegame form of the stored fields at data: static, transient and
	// meta fields are left out. ReadFields is true when the object was empty
	// or at least one field read something; typeName names it in messages.
	void WriteFields(FSerializer& ar, const void* data, const void* defaults = nullptr) const;
	bool ReadFields(FSerializer& ar, void* data, const char* typeName) const;

	unsigned CountSymbols() const { return Symbols.CountUsed(); }
	MapType& GetSymbols() { return Symbols; }
	const MapType& GetSymbols() const { return Symbols; }

	// Tables a search has to look at, counted so the cost of a search
	// along a long chain of tables can be checked. Per thread.
	static thread_local uint64_t TablesSearched;

protected:
	PSymbolTable* ParentSymbolTable = nullptr;
	MapType Symbols;

private:
	// The nearest table above that holds symbols. A search skips the empty
	// tables between: the classes of a long chain that declare nothing of
	// their own made every search of an inherited name cross all of them.
	const PSymbolTable* NextFilledTable() const;
	void FindFilledAbove() const;
	void NoteChange();

	// Worked out when first needed; valid while FilledFrom is the parent and
	// the generation is current. A table that searches skip to or past starts
	// a new generation when it gains its first symbol, a new parent or ends.
	mutable const PSymbolTable* FilledAbove = nullptr;
	mutable const PSymbolTable* FilledFrom = nullptr;
	mutable uint32_t FilledGeneration = 0;
	mutable bool SkippedBy = false;
	static uint32_t CurrentFilledGeneration;
};

class PNamespace : public PTypeBase, public PSymbolTable
{
public:
	PNamespace() = default;
	PNamespace(int filenum, PNamespace* parent);

	PNamespace* Parent = nullptr;
	int FileNum = 0;
};

struct FNamespaceManager
{
	PNamespace* GlobalNamespace = nullptr;
	TArray<PNamespace*> AllNamespaces;

	PNamespace* NewNamespace(int filenum);
	// Deletes every namespace's symbols; the namespaces go with TypeArena.
	void ReleaseSymbols();
	int RemoveSymbols();
};

extern FNamespaceManager Namespaces;

// After compilation: drops every global symbol and everything in container
// types that run time does not need.
void RemoveUnusedSymbols();
