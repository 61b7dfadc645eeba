#pragma once
// PClass: the run-time descriptor of a class of collectable objects, native
// or defined by scripts, and the process-wide registry of all of them.
// Native classes come from their "creg" records (IMPLEMENT_CLASS); script
// and actor classes are derived at run time, placeholders made when a class
// is named before it is defined.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "objects/object.h"
#include "utility/memory_arena.h"
#include "utility/name.h"
#include "scripting/vm/symbols.h"
#include "utility/tarray.h"

class FSerializer;
class PType;
class PField;
class PClassType;
class VMFunction;

// The marker object ("no change"); saved as -1.
extern DObject* WP_NOCHANGE;

// Types, namespaces, built pointer lists and VM function data: everything
// that lives until shut-down, freed there all at once.
extern FMemArena TypeArena;

class PClass
{
public:
	// Marks a class referenced before its definition.
	static constexpr uint32_t PlaceholderSize = 0xFFFFFFFFu;

	// An object-pointer slot of an instance: byte offset and the field's
	// pointer type (null for native members).
	using PointerEntry = std::pair<size_t, PType*>;
	// A field whose type needs construction and destruction.
	using SpecialEntry = std::pair<const PType*, unsigned>;

	PClass();
	~PClass();
	PClass(const PClass&) = delete;
	PClass& operator=(const PClass&) = delete;

	// Registry.
	static void StaticInit();
	static void StaticShutdown();
	static PClass* FindClass(FName name);
	static PClass* FindClass(const char* name) { return FindClass(FName(name, true)); }

	// Lookup along the tree.
	const PClass* FindParentClass(FName name) const;
	PClass* FindParentClass(FName name) { return const_cast<PClass*>(static_cast<const PClass*>(this)->FindParentClass(name)); }
	const PClass* NativeClass() const;
	PClass* NativeClass() { return const_cast<PClass*>(static_cast<const PClass*>(this)->NativeClass()); }
	// A class counts as its own descendant. A few steps up the tree, however
	// long the chain of ancestors between the two.
	bool IsDescendantOf(const PClass* ancestor) const
	{
		if (ancestor == this || (ancestor != nullptr && ancestor == ParentClass))
		{
			return true;
		}
		return ancestor != nullptr && ReachesAncestor(ancestor);
	}
	bool IsDescendantOf(FName name) const { return FindParentClass(name) != nullptr; }
	bool IsAncestorOf(const PClass* descendant) const { return descendant != nullptr && descendant->IsDescendantOf(this); }
	bool IsPlaceholder() const { return InstanceSize == PlaceholderSize; }
	const char* TypeName() const { return ClassName.GetChars(); }

	// Run-time classes.
	PClass* CreateDerivedClass(FName name, uint32_t size, bool* newlyCreated = nullptr, int sourceFile = 0);
	PClass* FindClassTentative(FName name);
	void Derive(PClass* newClass, FName name);
	// Every change of ParentClass once the class may have children goes
	// through here, so their places in the tree are worked out again.
	void SetParentClass(PClass* parent);
	void InsertIntoHash(bool native);

	DObject* CreateNew();

	// Script fields, defaults and symbols.
	PSymbol* FindSymbol(FName symbolName, bool searchParents) const;
	PField* AddField(FName name, PType* type, uint32_t flags, int sourceFile = 0);
	void InitializeDefaults();
	// The list is SpecialInitList or MetaInitList; ancestors go first.
	void InitializeSpecials(void* addr, void* defaults, TArray<SpecialEntry> PClass::*inits);
	void DestroySpecials(void* addr);
	void DestroyMeta(void* meta);
	// The savegame form of the script fields of an instance at addr: one
	// "class:<name>" object per class that has stored fields, ancestors first.
	void WriteAllFields(FSerializer& arc, const void* addr) const;
	bool ReadAllFields(FSerializer& arc, void* addr) const;

	// The pointer lists the collector scans, built on first use. Array and
	// map lists hold only script fields; the flat list starts with the
	// native members and takes the script ones from CollectScriptPointers.
	void BuildFlatPointers() const;
	void BuildArrayPointers() const;
	void BuildMapPointers() const;
	// Object-pointer slots of this class's own script fields.
	void CollectScriptPointers(TArray<PointerEntry>& entries) const;
	// Marks every object the fields of an instance at addr refer to: native
	// and script pointers, arrays and maps of objects. addr may also be a
	// copy of an instance's bytes that the copy's owner keeps alive.
	void MarkFields(void* addr) const;

	// Virtual functions and function lookup.
	int FindVirtualIndex(FName name, PFunction::Variant* variant, PFunction* parentFunction, bool exactReturnType,
		bool ignorePointerReadOnly);
	static VMFunction* FindFunction(FName className, FName functionName);
	// A found function is stored into the cache, which shut-down clears.
	static void FindFunction(VMFunction** cache, FName className, FName functionName);

	PClass* ParentClass = nullptr;
	const size_t* NativePointers = nullptr;
	size_t FlatPointerCount = 0;
	const PointerEntry* FlatPointerList = nullptr;
	size_t ArrayPointerCount = 0;
	const PointerEntry* ArrayPointerList = nullptr;
	size_t MapPointerCount = 0;
	const PointerEntry* MapPointerList = nullptr;
	uint8_t* DefaultsBlock = nullptr; // from M_Malloc; the descriptor frees it
	uint8_t* MetaBlock = nullptr;     // likewise
	uint32_t InstanceSize = sizeof(DObject);
	uint32_t MetaBlockSize = 0;
	FName ClassName = NAME_None;
	FName SourceName = NAME_None;
	bool RuntimeDefined = false;
	bool FromActorDefinitions = false;
	bool IsAbstract = false;
	bool IsSealed = false;
	bool IsFinal = false;
	bool IsOptional = false;
	TArray<VMFunction*> Virtuals;
	TArray<SpecialEntry> MetaInitList;
	TArray<SpecialEntry> SpecialInitList;
	TArray<PField*> FieldList;
	TArray<FName> SealedAllowList;
	PClassType* ScriptType = nullptr;
	void (*NativeConstructor)(void*) = nullptr;

	static TArray<PClass*> AllClasses;
	static TMap<FName, PClass*> ClassMap;
	static TArray<VMFunction**> FunctionPtrList;
	static bool bShutdown;
	static bool bVMOperational;

	// Steps taken along the tree by the descendant test and the walks that
	// skip to the ancestors that hold entries: what those cost, countable.
	// Per thread, as the scene's worker asks the descendant test too.
	static thread_local uint64_t TreeSteps;

	// This class's place in the tree, worked out from its parent's when
	// first needed: its depth below the root, a jump to an ancestor chosen
	// so that a walk to any depth takes a logarithmic number of steps (each
	// jump spans the two before it, or is the parent), and the nearest
	// ancestors whose special lists hold entries. Valid while TreeParent is
	// ParentClass and TreeGeneration is current: moving a class that has
	// children, or giving it its first list entries, starts a new
	// generation, and every class is linked again when next asked. The tree
	// changes only while the game starts, on the main thread, which links
	// every class once the classes are set up (LinkAllClasses), so later
	// questions (the scene's worker asks too) only read these. Public like
	// every other field: data members of one access level keep the offsets
	// the script compiler takes of PClass well defined.
	mutable const PClass* TreeParent = nullptr;
	mutable const PClass* TreeJump = nullptr;
	mutable const PClass* SpecialsAncestor = nullptr;
	mutable const PClass* MetaAncestor = nullptr;
	mutable uint32_t TreeDepth = 0;
	mutable uint32_t TreeGeneration = 0;
	// A class was linked below this one, so its place depends on this one's.
	mutable bool TreeHasChildren = false;

	// Links every registered class where it stands now: called on the main
	// thread once the tree is final, before any other thread asks.
	static void LinkAllClasses();

private:
	bool ReachesAncestor(const PClass* ancestor) const;
	// The nearest proper ancestor whose list (SpecialInitList or
	// MetaInitList) has entries, or null.
	const PClass* AncestorWithEntries(TArray<SpecialEntry> PClass::*inits) const;
	bool IsLinked() const { return TreeGeneration == CurrentTreeGeneration && TreeParent == ParentClass; }
	void Link() const;
	void MarkLinked() const;
	void LinkBelowParent() const;
	// After InitializeDefaults filled the lists: a list that gained its
	// first entries while classes below may already skip past this one.
	void NoteNewEntries(bool hadSpecials, bool hadMeta) const;

	static uint32_t CurrentTreeGeneration;
};

// Called while the registry shuts down, before its last collections, so the
// script services (kept above the object runtime) drop the objects they hold
// and those collections free them. The script natives fill it at start-up;
// unset, there are no services to drop.
extern void (*ReleaseServicesHook)();
// Drops the state label lists the classes point into: filled by the world
// (world/label_lists.cpp); runs once per shut-down, before any class goes.
extern void (*ReleaseClassDataHook)();

template<class T>
inline T* Create()
{
	return static_cast<T*>(RUNTIME_CLASS(T)->CreateNew());
}
