#include "scripting/vm/symbols.h"

#include <vector>

#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "objects/serializer.h"
#include "scripting/vm/types.h"
#include "scripting/vm/functions.h"

FNamespaceManager Namespaces;

IMPLEMENT_CLASS(PSymbol, true, false)
IMPLEMENT_CLASS(PSymbolConst, false, false)
IMPLEMENT_CLASS(PSymbolConstNumeric, false, false)
IMPLEMENT_CLASS(PSymbolConstString, false, false)
IMPLEMENT_CLASS(PSymbolTreeNode, false, false)
IMPLEMENT_CLASS(PSymbolType, false, false)
IMPLEMENT_CLASS(PFunction, false, false)
IMPLEMENT_CLASS(PField, false, false)
IMPLEMENT_CLASS(PProperty, false, false)
IMPLEMENT_CLASS(PPropFlag, false, false)

PSymbolConstString::PSymbolConstString(FName name, const FString& text)
	: PSymbolConst(name, BuiltinString), Str(text)
{
}

PField::PField(FName name, PType* type, uint32_t flags, size_t offset, int bitValue)
	: PSymbol(name), Offset(offset), Type(type), Flags(flags)
{
	if (bitValue == 0)
	{
		BitValue = -1;
		return;
	}

	int highestBit = 31;
	for (uint32_t bits = uint32_t(bitValue); (bits & 0x80000000u) == 0; bits <<= 1)
	{
		highestBit--;
	}
	BitValue = highestBit;

	const bool plainInteger = type != nullptr && (type->Flags & (TYPEF_Int | TYPEF_IntLike)) == TYPEF_Int;
	if (!plainInteger || unsigned(BitValue) >= 8 * type->Size)
	{
		// The base destructor runs while the exception unwinds; the object
		// never reached anyone, so it goes without the stray-free warning.
		this->DObject::Flags |= FlagDeleteOk;
		I_Error("Trying to create an invalid bit field element: %s", name.GetChars());
	}
	// Integers are little-endian: this is the byte that holds the bit.
	Offset += BitValue / 8;
	BitValue %= 8;
	Type = BuiltinBool;
}

VersionInfo PField::GetVersion() const
{
	VersionInfo result = (Flags & VARF_Deprecated) ? VersionInfo() : Version;
	if (Type != nullptr && Type->Version > result)
	{
		result = Type->Version;
	}
	return result;
}

PProperty::PProperty(FName name, TArray<PField*>& fields)
	: PSymbol(name)
{
	Variables = std::move(fields);
	fields.Clear();
}

unsigned PFunction::AddVariant(PPrototype* proto, TArray<uint32_t>& argFlags, TArray<FName>& argNames,
	VMFunction* impl, int flags, int useFlags)
{
	Variant variant;
	variant.Flags = uint32_t(flags);
	variant.UseFlags = useFlags;
	variant.Prototype = proto;
	variant.Implementation = impl;
	variant.ArgumentFlags = std::move(argFlags);
	variant.ArgumentNames = std::move(argNames);
	argFlags.Clear();
	argNames.Clear();
	if (impl != nullptr)
	{
		impl->Prototype = proto;
	}

	if ((flags & VARF_Method) && proto != nullptr && proto->ArgTypes.Size() > 0)
	{
		// A method without a pointer first argument is a caller bug; it gets
		// no self class rather than a wrong one.
		PType* selfType = proto->ArgTypes[0];
		if (selfType != nullptr && (selfType->Flags & TYPEF_Pointer))
		{
			PType* pointee = static_cast<PPointer*>(selfType)->PointeeType;
			if (pointee != nullptr && (pointee->Flags & TYPEF_Container))
			{
				variant.SelfClass = static_cast<PContainerType*>(pointee);
			}
		}
	}
	// Nearly every function has one variant, and packages define thousands.
	if (Variants.Size() == 0)
	{
		Variants.GrowExact(1);
	}
	return Variants.Push(std::move(variant));
}

int PFunction::GetImplicitArgs() const
{
	if (Variants.Size() == 0)
	{
		return 0;
	}
	if (Variants[0].Flags & VARF_Action)
	{
		return 3;
	}
	if (Variants[0].Flags & VARF_Method)
	{
		return 1;
	}
	return 0;
}

thread_local uint64_t PSymbolTable::TablesSearched;
// Zero is what a new table holds, so every table starts without a skip.
uint32_t PSymbolTable::CurrentFilledGeneration = 1;

PSymbolTable::~PSymbolTable()
{
	NoteChange();
	ReleaseSymbols();
}

void PSymbolTable::NoteChange()
{
	if (SkippedBy)
	{
		++CurrentFilledGeneration;
		SkippedBy = false;
	}
}

void PSymbolTable::SetParentTable(PSymbolTable* parent)
{
	if (parent != ParentSymbolTable)
	{
		NoteChange();
		ParentSymbolTable = parent;
	}
}

void PSymbolTable::FindFilledAbove() const
{
	if (FilledGeneration != CurrentFilledGeneration)
	{
		// Whatever skipped past this table did so in an old generation.
		SkippedBy = false;
	}
	FilledGeneration = CurrentFilledGeneration;
	FilledFrom = ParentSymbolTable;
	const PSymbolTable* parent = ParentSymbolTable;
	if (parent == nullptr)
	{
		FilledAbove = nullptr;
		return;
	}
	parent->SkippedBy = true;
	FilledAbove = parent->Symbols.CountUsed() > 0 ? parent : parent->FilledAbove;
}

const PSymbolTable* PSymbolTable::NextFilledTable() const
{
	const auto valid = [](const PSymbolTable* table) {
		return table->FilledGeneration == CurrentFilledGeneration && table->FilledFrom == table->ParentSymbolTable;
	};
	if (!valid(this))
	{
		// Up to the nearest table whose skip holds, then down again; a long
		// chain of new tables is worked out once, not once per search.
		std::vector<const PSymbolTable*> pending;
		for (const PSymbolTable* table = this; table != nullptr && !valid(table); table = table->ParentSymbolTable)
		{
			pending.push_back(table);
		}
		for (auto it = pending.rbegin(); it != pending.rend(); ++it)
		{
			(*it)->FindFilledAbove();
		}
	}
	return FilledAbove;
}

PSymbol* PSymbolTable::FindSymbol(FName name, bool searchParents) const
{
	for (const PSymbolTable* table = this; table != nullptr; table = table->NextFilledTable())
	{
		++TablesSearched;
		if (PSymbol* const* found = table->Symbols.CheckKey(name))
		{
			return *found;
		}
		if (!searchParents)
		{
			break;
		}
	}
	return nullptr;
}

PSymbol* PSymbolTable::FindSymbolInTable(FName name, PSymbolTable*& symbolTable)
{
	for (const PSymbolTable* table = this; table != nullptr; table = table->NextFilledTable())
	{
		++TablesSearched;
		if (PSymbol* const* found = table->Symbols.CheckKey(name))
		{
			symbolTable = const_cast<PSymbolTable*>(table);
			return *found;
		}
	}
	symbolTable = nullptr;
	return nullptr;
}

PSymbol* PSymbolTable::AddSymbol(PSymbol* symbol)
{
	if (Symbols.CheckKey(symbol->Name) != nullptr)
	{
		return nullptr;
	}
	if (Symbols.CountUsed() == 0)
	{
		NoteChange();
	}
	Symbols.Insert(symbol->Name, symbol);
	symbol->Release();
	return symbol;
}

PField* PSymbolTable::AddField(FName name, PType* type, uint32_t flags, unsigned& size, unsigned* align, int fileno)
{
	auto* field = new PField(name, type, flags);
	field->DefFileNo = fileno;

	// An alignment of 0 would be a broken type; it places like 1.
	const unsigned typeAlign = type->Align != 0 ? type->Align : 1;
	field->Offset = (size + (typeAlign - 1)) / typeAlign * typeAlign;
	size = unsigned(field->Offset) + type->Size;
	if (align != nullptr && *align < typeAlign)
	{
		*align = typeAlign;
	}

	if (AddSymbol(field) == nullptr)
	{
		field->Destroy();
		return nullptr;
	}
	return field;
}

PField* PSymbolTable::AddNativeField(FName name, PType* type, size_t address, uint32_t flags, int bitValue, int fileno)
{
	auto* field = new PField(name, type, flags | VARF_Native | VARF_Transient, address, bitValue);
	field->DefFileNo = fileno;
	if (AddSymbol(field) == nullptr)
	{
		field->Destroy();
		return nullptr;
	}
	return field;
}

void PSymbolTable::RemoveSymbol(PSymbol* symbol)
{
	PSymbol** found = Symbols.CheckKey(symbol->Name);
	if (found != nullptr && *found == symbol)
	{
		Symbols.Remove(symbol->Name);
		delete symbol;
	}
}

void PSymbolTable::ReplaceSymbol(PSymbol* symbol)
{
	PSymbol** found = Symbols.CheckKey(symbol->Name);
	if (found != nullptr)
	{
		// Replacing a symbol with itself must not delete what stays in the table.
		if (*found == symbol)
		{
			return;
		}
		delete *found;
		*found = symbol;
	}
	else
	{
		if (Symbols.CountUsed() == 0)
		{
			NoteChange();
		}
		Symbols.Insert(symbol->Name, symbol);
	}
	symbol->Release();
}

void PSymbolTable::ReleaseSymbols()
{
	for (auto& pair : Symbols)
	{
		delete pair.Value;
	}
	Symbols.Clear();
}

PNamespace::PNamespace(int filenum, PNamespace* parent)
	: PSymbolTable(parent), Parent(parent), FileNum(filenum)
{
}

PNamespace* FNamespaceManager::NewNamespace(int filenum)
{
	PNamespace* parent = nullptr;
	for (unsigned i = AllNamespaces.Size(); i-- > 0;)
	{
		if (AllNamespaces[i]->FileNum <= filenum)
		{
			parent = AllNamespaces[i];
			break;
		}
	}
	auto* ns = new (TypeArena.Alloc(sizeof(PNamespace))) PNamespace(filenum, parent);
	AllNamespaces.Push(ns);
	return ns;
}

void FNamespaceManager::ReleaseSymbols()
{
	// The namespaces' memory goes with TypeArena; only their tables need
	// tearing down.
	for (PNamespace* ns : AllNamespaces)
	{
		ns->~PNamespace();
	}
	GlobalNamespace = nullptr;
	AllNamespaces.Clear();
}

int FNamespaceManager::RemoveSymbols()
{
	int count = 0;
	for (PNamespace* ns : AllNamespaces)
	{
		count += int(ns->CountSymbols());
		ns->ReleaseSymbols();
	}
	return count;
}

void RemoveUnusedSymbols()
{
	int count = Namespaces.RemoveSymbols();

	TArray<PSymbol*> unused;
	for (PType* head : GlobalTypeTable.TypeHash)
	{
		for (PType* type = head; type != nullptr; type = type->NextInBucket)
		{
			if (!(type->Flags & TYPEF_Container))
			{
				continue;
			}
			// Collected first: removing while walking would move later nodes
			// under the iterator.
			unused.Clear();
			for (auto& pair : type->MemberSymbols.GetSymbols())
			{
				PSymbol* symbol = pair.Value;
				if (!symbol->IsKindOf(RUNTIME_CLASS(PField)) && !symbol->IsKindOf(RUNTIME_CLASS(PFunction))
					&& !symbol->IsKindOf(RUNTIME_CLASS(PPropFlag)))
				{
					unused.Push(symbol);
				}
			}
			for (PSymbol* symbol : unused)
			{
				type->MemberSymbols.RemoveSymbol(symbol);
				count++;
			}
		}
	}
	DPrintf(4, "%d symbols removed after compilation\n", count);
}

// ---------------------------------------------------------------------------
// Savegame form of script fields.

void PSymbolTable::WriteFields(FSerializer& ar, const void* data, const void*) const
{
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	for (const auto& pair : Symbols)
	{
		PSymbol* symbol = pair.Value;
		if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
			continue;
		const PField* field = static_cast<const PField*>(symbol);
		if (field->Flags & (VARF_Static | VARF_Transient | VARF_Meta))
			continue;
		field->Type->WriteValue(ar, field->Name.GetChars(), bytes + field->Offset);
	}
}

bool PSymbolTable::ReadFields(FSerializer& ar, void* data, const char* typeName) const
{
	uint8_t* bytes = static_cast<uint8_t*>(data);
	bool anyKey = false;
	bool readAny = false;
	const char* key;
	while ((key = ar.GetKey()) != nullptr)
	{
		anyKey = true;
		const FName name(key, true);
		PSymbol* symbol = name != NAME_None ? FindSymbol(name, false) : nullptr;
		if (symbol == nullptr)
		{
			DPrintf(1, "Cannot find field %s in %s\n", key, typeName);
			continue;
		}
		if (!symbol->IsKindOf(RUNTIME_CLASS(PField)))
		{
			DPrintf(1, "Symbol %s in %s is not a field\n", key, typeName);
			continue;
		}
		const PField* field = static_cast<const PField*>(symbol);
		// A static field's offset is an absolute address, so a savegame
		// naming one must not be written through the object's data.
		if (field->Flags & (VARF_Static | VARF_Transient | VARF_Meta))
		{
			DPrintf(1, "Symbol %s in %s is not a serializable field\n", key, typeName);
			continue;
		}
		readAny |= field->Type->ReadValue(ar, nullptr, bytes + field->Offset);
	}
	return !anyKey || readAny;
}
