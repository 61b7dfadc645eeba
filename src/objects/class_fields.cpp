// The script half of class descriptors: fields and their defaults, the
// collector's pointer lists, virtual slots and function lookup, and the
// object operations that read script fields.

#include <cstring>

#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "scripting/vm/dynamic_array_type.h"
#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "scripting/vm/map_types.h"
#include "console/printf.h"
#include "objects/serializer.h"
#include "scripting/vm/compiler_hooks.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/functions.h"

PSymbol* PClass::FindSymbol(FName symbolName, bool searchParents) const
{
	if (ScriptType == nullptr)
	{
		return nullptr;
	}
	return ScriptType->MemberSymbols.FindSymbol(symbolName, searchParents);
}

PField* PClass::AddField(FName name, PType* type, uint32_t flags, int sourceFile)
{
	if (ScriptType == nullptr)
	{
		I_Error("Cannot add field %s to class %s, which has no script type", name.GetChars(), TypeName());
	}
	if (type == nullptr)
	{
		I_Error("Field %s of class %s has no type", name.GetChars(), TypeName());
	}

	const bool isMeta = (flags & VARF_Meta) != 0;
	uint32_t& counter = isMeta ? MetaBlockSize : InstanceSize;
	const unsigned oldSize = counter;
	unsigned size = counter;
	PField* field = ScriptType->MemberSymbols.AddField(name, type, flags, size, nullptr, sourceFile);
	counter = size;

	// The block follows the counter even when the name was taken and the
	// counter still moved: instances are copied from it at the new size.
	uint8_t*& block = isMeta ? MetaBlock : DefaultsBlock;
	const bool nativeField = field != nullptr && (flags & VARF_Native);
	if (block != nullptr && !nativeField && size > oldSize)
	{
		block = static_cast<uint8_t*>(M_Realloc(block, size));
		memset(block + oldSize, 0, size - oldSize);
	}

	if (field != nullptr)
	{
		FieldList.Push(field);
	}
	return field;
}

void PClass::InitializeSpecials(void* addr, void* defaults, TArray<SpecialEntry> PClass::*inits)
{
	// Native members are constructed by the native constructor and never
	// listed; the lists hold script fields only, a native class's too, and
	// each block (an instance, a class's defaults) owns its own copies, which
	// DestroySpecials releases. Ancestors without entries are skipped: in a
	// long chain, walking each of them per instance made the start quadratic.
	if (const PClass* ancestor = AncestorWithEntries(inits))
	{
		const_cast<PClass*>(ancestor)->InitializeSpecials(addr, defaults, inits);
	}
	for (const SpecialEntry& entry : this->*inits)
	{
		entry.first->InitializeValue(static_cast<uint8_t*>(addr) + entry.second,
			defaults != nullptr ? static_cast<uint8_t*>(defaults) + entry.second : nullptr);
	}
}

void PClass::DestroySpecials(void* addr)
{
	if (const PClass* ancestor = AncestorWithEntries(&PClass::SpecialInitList))
	{
		const_cast<PClass*>(ancestor)->DestroySpecials(addr);
	}
	for (const SpecialEntry& entry : SpecialInitList)
	{
		entry.first->DestroyValue(static_cast<uint8_t*>(addr) + entry.second);
	}
}

void PClass::DestroyMeta(void* meta)
{
	if (const PClass* ancestor = AncestorWithEntries(&PClass::MetaInitList))
	{
		const_cast<PClass*>(ancestor)->DestroyMeta(meta);
	}
	for (const SpecialEntry& entry : MetaInitList)
	{
		entry.first->DestroyValue(static_cast<uint8_t*>(meta) + entry.second);
	}
}

void PClass::InitializeDefaults()
{
	if (ScriptType == nullptr)
	{
		return;
	}
	const bool hadSpecials = SpecialInitList.Size() > 0;
	const bool hadMeta = MetaInitList.Size() > 0;

	if (RuntimeDefined && DefaultsBlock != nullptr && ParentClass != nullptr)
	{
		ParentClass->InitializeSpecials(DefaultsBlock, ParentClass->DefaultsBlock, &PClass::SpecialInitList);
	}
	// A class's script fields (an actor's obituary texts, a status screen's
	// level names) need their strings and arrays built, in its defaults and
	// in every instance, or the first store writes through a null text. A
	// class without a defaults block (any that is no actor) still lists them
	// for its instances.
	for (PField* field : FieldList)
	{
		if (!(field->Flags & (VARF_Native | VARF_Meta)))
		{
			field->Type->SetDefaultValue(DefaultsBlock, unsigned(field->Offset), &SpecialInitList);
		}
	}

	if (MetaBlock != nullptr && ParentClass != nullptr)
	{
		ParentClass->InitializeSpecials(MetaBlock, ParentClass->MetaBlock, &PClass::MetaInitList);
	}
	for (PField* field : FieldList)
	{
		if ((field->Flags & VARF_Meta) && !(field->Flags & VARF_Native))
		{
			field->Type->SetDefaultValue(MetaBlock, unsigned(field->Offset), &MetaInitList);
		}
	}
	NoteNewEntries(hadSpecials, hadMeta);
}

namespace
{
// The slots of one kind of pointer in the class's own script fields, as that
// kind's collector of the field types finds them in the defaults.
template<class List>
void CollectFieldSlots(const PClass* cls, void (PType::*collect)(void*, unsigned, List*),
	TArray<PClass::PointerEntry>& entries)
{
	List collected;
	for (PField* field : cls->FieldList)
	{
		if (!(field->Flags & VARF_Native))
		{
			(field->Type->*collect)(cls->DefaultsBlock, unsigned(field->Offset), &collected);
		}
	}
	for (const auto& entry : collected)
	{
		entries.Push(PClass::PointerEntry(entry.first, static_cast<PType*>(entry.second)));
	}
}

// Shared by every class whose tree holds no pointers of a kind.
const PClass::PointerEntry EmptyPointerList[1] = {};

// The parent's entries followed by the new ones, in TypeArena; the parent's
// list itself when there is nothing new. The lists are filled on first use by
// marking, which sees the class as const.
void PublishPointerList(const PClass* parent, const TArray<PClass::PointerEntry>& added,
	const PClass::PointerEntry* PClass::*list, size_t PClass::*count, const PClass* owner)
{
	auto* cls = const_cast<PClass*>(owner);
	const PClass::PointerEntry* parentList = parent != nullptr ? parent->*list : EmptyPointerList;
	const size_t parentCount = parent != nullptr ? parent->*count : 0;
	if (added.Size() == 0)
	{
		cls->*list = parentList;
		cls->*count = parentCount;
		return;
	}
	const size_t total = parentCount + added.Size();
	auto* merged = static_cast<PClass::PointerEntry*>(TypeArena.Alloc(total * sizeof(PClass::PointerEntry)));
	for (size_t i = 0; i < parentCount; i++)
	{
		new (&merged[i]) PClass::PointerEntry(parentList[i]);
	}
	for (unsigned i = 0; i < added.Size(); i++)
	{
		new (&merged[parentCount + i]) PClass::PointerEntry(added[i]);
	}
	cls->*list = merged;
	cls->*count = total;
}
}

void PClass::CollectScriptPointers(TArray<PointerEntry>& entries) const
{
	CollectFieldSlots(this, &PType::SetPointer, entries);
}

void PClass::BuildFlatPointers() const
{
	if (FlatPointerList != nullptr)
	{
		return;
	}
	TArray<PointerEntry> added;
	if (NativePointers != nullptr)
	{
		for (const size_t* offset = NativePointers; *offset != ~size_t(0); offset++)
		{
			added.Push(PointerEntry(*offset, nullptr));
		}
	}
	if (ParentClass != nullptr)
	{
		ParentClass->BuildFlatPointers();
		CollectScriptPointers(added);
	}
	PublishPointerList(ParentClass, added, &PClass::FlatPointerList, &PClass::FlatPointerCount, this);
}

void PClass::BuildArrayPointers() const
{
	if (ArrayPointerList != nullptr)
	{
		return;
	}
	if (ParentClass != nullptr)
	{
		ParentClass->BuildArrayPointers();
	}
	TArray<PointerEntry> added;
	CollectFieldSlots(this, &PType::SetPointerArray, added);
	PublishPointerList(ParentClass, added, &PClass::ArrayPointerList, &PClass::ArrayPointerCount, this);
}

void PClass::BuildMapPointers() const
{
	if (MapPointerList != nullptr)
	{
		return;
	}
	if (ParentClass != nullptr)
	{
		ParentClass->BuildMapPointers();
	}
	TArray<PointerEntry> added;
	CollectFieldSlots(this, &PType::SetPointerMap, added);
	PublishPointerList(ParentClass, added, &PClass::MapPointerList, &PClass::MapPointerCount, this);
}

void PClass::MarkFields(void* addr) const
{
	if (FlatPointerList == nullptr)
	{
		BuildFlatPointers();
	}
	if (ArrayPointerList == nullptr)
	{
		BuildArrayPointers();
	}
	if (MapPointerList == nullptr)
	{
		BuildMapPointers();
	}

	auto* base = static_cast<uint8_t*>(addr);
	for (size_t i = 0; i < FlatPointerCount; i++)
	{
		GC::Mark(reinterpret_cast<DObject**>(base + FlatPointerList[i].first));
	}
	for (size_t i = 0; i < ArrayPointerCount; i++)
	{
		auto* objects = reinterpret_cast<TArray<DObject*>*>(base + ArrayPointerList[i].first);
		GC::MarkArray(objects->Data(), objects->Size());
	}
	// A map's node layout depends on its key type, which only the map type knows.
	for (size_t i = 0; i < MapPointerCount; i++)
	{
		const auto* map = static_cast<const PMap*>(MapPointerList[i].second);
		map->MarkObjectValues(base + MapPointerList[i].first);
	}
}

int PClass::FindVirtualIndex(FName name, PFunction::Variant* variant, PFunction* parentFunction, bool exactReturnType,
	bool ignorePointerReadOnly)
{
	PPrototype* proto = variant->Prototype;
	if (proto == nullptr)
	{
		return -1;
	}
	constexpr uint32_t ByReference = VARF_Out | VARF_Ref;

	for (unsigned slot = 0; slot < Virtuals.Size(); slot++)
	{
		VMFunction* candidate = Virtuals[slot];
		if (candidate == nullptr || candidate->FunctionName != name || candidate->Prototype == nullptr)
		{
			continue;
		}
		PPrototype* baseProto = candidate->Prototype;

		bool matches = true;
		for (unsigned arg = 0; matches && arg < variant->ArgumentFlags.Size(); arg++)
		{
			const bool mineByRef = (variant->ArgumentFlags[arg] & ByReference) != 0;
			const bool baseByRef = arg < candidate->ArgumentFlags.Size() && (candidate->ArgumentFlags[arg] & ByReference) != 0;
			matches = mineByRef == baseByRef;
		}
		if (!matches || baseProto->ResultTypes.Size() != proto->ResultTypes.Size()
			|| baseProto->ArgTypes.Size() < proto->ArgTypes.Size())
		{
			continue;
		}

		// Argument 0 is self, which differs by design.
		for (unsigned arg = 1; matches && arg < proto->ArgTypes.Size(); arg++)
		{
			PType* mine = proto->ArgTypes[arg];
			PType* base = baseProto->ArgTypes[arg];
			if (mine == base)
			{
				continue;
			}
			if (ignorePointerReadOnly && mine != nullptr && base != nullptr && mine->isPointer() && base->isPointer())
			{
				matches = static_cast<PPointer*>(mine)->PointeeType == static_cast<PPointer*>(base)->PointeeType;
			}
			else
			{
				matches = ShouldAllowGameSpecificVirtual(name, arg, mine, base);
			}
		}
		for (unsigned result = 0; matches && result < proto->ResultTypes.Size(); result++)
		{
			PType* mine = proto->ResultTypes[result];
			PType* base = baseProto->ResultTypes[result];
			matches = mine == base || (!exactReturnType && AreCompatiblePointerTypes(base, mine, false));
		}
		if (!matches)
		{
			continue;
		}

		const unsigned declared = proto->ArgTypes.Size();
		const unsigned baseCount = baseProto->ArgTypes.Size();
		if (baseCount > declared)
		{
			// Missing trailing arguments are fine only where the parent makes
			// them optional; the variant then takes them over so that calls
			// through the slot line up.
			if (parentFunction == nullptr || parentFunction->Variants.Size() == 0)
			{
				return -1;
			}
			const PFunction::Variant& parentVariant = parentFunction->Variants[0];
			for (unsigned arg = declared; arg < baseCount; arg++)
			{
				if (arg >= parentVariant.ArgumentFlags.Size() || !(parentVariant.ArgumentFlags[arg] & VARF_Optional))
				{
					return -1;
				}
			}
			TArray<PType*> arguments = proto->ArgTypes;
			while (variant->ArgumentFlags.Size() < declared)
			{
				variant->ArgumentFlags.Push(0);
			}
			while (variant->ArgumentNames.Size() < declared)
			{
				variant->ArgumentNames.Push(NAME_None);
			}
			for (unsigned arg = declared; arg < baseCount; arg++)
			{
				arguments.Push(baseProto->ArgTypes[arg]);
				variant->ArgumentFlags.Push(parentVariant.ArgumentFlags[arg]);
				variant->ArgumentNames.Push(NAME_None);
			}
			variant->Prototype = NewPrototype(proto->ResultTypes, arguments);
		}
		return int(slot);
	}
	return -1;
}

VMFunction* PClass::FindFunction(FName className, FName functionName)
{
	PClass* cls = FindClass(className);
	if (cls == nullptr || cls->ScriptType == nullptr)
	{
		return nullptr;
	}
	PSymbol* symbol = cls->FindSymbol(functionName, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PFunction)))
	{
		return nullptr;
	}
	auto* function = static_cast<PFunction*>(symbol);
	return function->Variants.Size() > 0 ? function->Variants[0].Implementation : nullptr;
}

void PClass::FindFunction(VMFunction** cache, FName className, FName functionName)
{
	VMFunction* found = FindFunction(className, functionName);
	if (found != nullptr)
	{
		*cache = found;
		FunctionPtrList.Push(cache);
	}
}

void* DObject::ScriptVar(FName field, PType* type)
{
	PClass* cls = GetClass();
	PSymbol* symbol = cls != nullptr ? cls->FindSymbol(field, true) : nullptr;
	PField* found = symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PField)) ? static_cast<PField*>(symbol) : nullptr;
	if (found == nullptr || (type != nullptr && found->Type != type))
	{
		I_Error("Variable %s not found in %s\n", field.GetChars(), cls != nullptr ? cls->TypeName() : "==some object==");
	}
	if (found->Flags & VARF_Meta)
	{
		if (cls->MetaBlock == nullptr)
		{
			I_Error("Meta variable %s of %s has no meta data block\n", field.GetChars(), cls->TypeName());
		}
		return cls->MetaBlock + found->Offset;
	}
	return reinterpret_cast<uint8_t*>(this) + found->Offset;
}

size_t DObject::PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail)
{
	if (replacement == nullptr)
	{
		I_Error("Pointer substitution in %s needs a replacement object", GetClass()->TypeName());
	}
	PClass* cls = GetClass();
	if (cls->FlatPointerList == nullptr)
	{
		cls->BuildFlatPointers();
	}

	size_t changed = 0;
	auto* base = reinterpret_cast<uint8_t*>(this);
	for (size_t i = 0; i < cls->FlatPointerCount; i++)
	{
		const PClass::PointerEntry& entry = cls->FlatPointerList[i];
		auto* slot = reinterpret_cast<DObject**>(base + entry.first);
		if (*slot != old)
		{
			continue;
		}
		bool fits = entry.second == nullptr;
		if (!fits)
		{
			PClass* pointee = static_cast<PObjectPointer*>(entry.second)->PointedClass();
			fits = pointee == nullptr || replacement->IsKindOf(pointee);
		}
		if (fits)
		{
			*slot = replacement;
			GC::WriteBarrier(this, replacement);
			changed++;
		}
		else if (old != nullptr && nullOnFail)
		{
			*slot = nullptr;
			changed++;
		}
	}
	return changed;
}

// ---------------------------------------------------------------------------
// Savegame form of script fields.

void PClass::WriteAllFields(FSerializer& arc, const void* addr) const
{
	if (ParentClass != nullptr)
		ParentClass->WriteAllFields(arc, addr);
	if (ScriptType == nullptr)
		return;
	bool anyStored = false;
	for (const PField* field : FieldList)
	{
		if (!(field->Flags & (VARF_Transient | VARF_Meta)))
		{
			anyStored = true;
			break;
		}
	}
	if (!anyStored)
		return;
	FString key;
	key.Format("class:%s", ClassName.GetChars());
	if (arc.BeginObject(key.GetChars()))
	{
		ScriptType->MemberSymbols.WriteFields(arc, addr);
		arc.EndObject();
	}
}

bool PClass::ReadAllFields(FSerializer& arc, void* addr) const
{
	const char* key = arc.GetKey();
	if (key == nullptr || strcmp(key, "classtype") != 0)
	{
		Printf("\x1cGtrying to read user variables but got a non-object (first key is '%s')\n", key != nullptr ? key : "");
		arc.mErrors++;
		return false;
	}
	key = arc.GetKey();
	if (key == nullptr || strncmp(key, "class:", 6) != 0)
		return true;
	bool readAny = false;
	for (; key != nullptr && strncmp(key, "class:", 6) == 0; key = arc.GetKey())
	{
		const FName name(key + 6, true);
		PClass* cls = name != NAME_None ? PClass::FindClass(name) : nullptr;
		if (cls == nullptr || !IsDescendantOf(cls))
		{
			DPrintf(1, "Unknown superclass %s of class %s\n", cls != nullptr ? cls->TypeName() : key + 6, TypeName());
			continue;
		}
		if (cls->ScriptType != nullptr && arc.BeginObject(nullptr))
		{
			readAny |= cls->ScriptType->MemberSymbols.ReadFields(arc, addr, cls->TypeName());
			arc.EndObject();
		}
	}
	return readAny;
}
