#include "objects/class_registry.h"

#include <algorithm>
#include <cstring>

#include "objects/registration_sections.h"
#include "objects/garbage_collector.h"
#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "console/printf.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/natives.h"

TArray<PClass*> PClass::AllClasses;
TMap<FName, PClass*> PClass::ClassMap;
TArray<VMFunction**> PClass::FunctionPtrList;
bool PClass::bShutdown;
bool PClass::bVMOperational;

DObject* WP_NOCHANGE;
FMemArena TypeArena(32768);

PClass::PClass()
{
	AllClasses.Push(this);
}

PClass::~PClass()
{
	M_Free(DefaultsBlock);
	M_Free(MetaBlock);
}

void PClass::StaticInit()
{
	Namespaces.GlobalNamespace = Namespaces.NewNamespace(0);

	AutoSegs::TypeInfos.ForEach<ClassReg>([](ClassReg* record) { record->RegisterClass(); });

	// Byte-wise and case-sensitive, so the order is the same on every machine
	// whatever the locale.
	std::sort(AllClasses.begin(), AllClasses.end(),
		[](const PClass* left, const PClass* right) { return strcmp(left->TypeName(), right->TypeName()) < 0; });

	if (WP_NOCHANGE == nullptr)
	{
		WP_NOCHANGE = new DObject(RUNTIME_CLASS(DObject));
		WP_NOCHANGE->Release();
	}
}

void (*ReleaseServicesHook)() = nullptr;
void (*ReleaseClassDataHook)() = nullptr;

void PClass::StaticShutdown()
{
	delete WP_NOCHANGE;
	WP_NOCHANGE = nullptr;

	for (VMFunction** cache : FunctionPtrList)
	{
		*cache = nullptr;
	}
	FunctionPtrList.Clear();

	// Functions live in arenas: only their destructors run here. The list is
	// taken first, since a destructor may look for its own entry. Script
	// functions end now; the natives stay listed until the objects and class
	// defaults are freed, since the hooks that destroy struct values there
	// (the lists of a position-check record) are natives.
	TArray<VMFunction*> functions = std::move(VMFunction::AllFunctions);
	VMFunction::AllFunctions.Clear();
	for (VMFunction* function : functions)
	{
		if (function->VarFlags & VARF_Native)
		{
			VMFunction::AllFunctions.Push(function);
		}
		else
		{
			function->~VMFunction();
		}
	}
	JitRelease();
	// Before the collections below, which then free the services.
	if (ReleaseServicesHook != nullptr)
	{
		ReleaseServicesHook();
	}

	bVMOperational = false;

	// Twice: the first collection destroys what nothing reaches, the second
	// frees what those objects' OnDestroy left behind.
	GC::FullGC();
	GC::FullGC();

	Namespaces.ReleaseSymbols();

	// Data the game keeps beside the class descriptors (installed state
	// label trees) must go while the classes can still be walked.
	if (ReleaseClassDataHook != nullptr)
	{
		ReleaseClassDataHook();
	}

	// Meta data may refer to other classes' data, so all of it goes before
	// any descriptor does. The defaults blocks hold constructed values too
	// (the strings every instance starts with); they go the same way, or
	// freeing the blocks would leak them.
	for (PClass* cls : AllClasses)
	{
		if (cls->MetaBlock != nullptr)
		{
			cls->DestroyMeta(cls->MetaBlock);
		}
		if (cls->DefaultsBlock != nullptr)
		{
			cls->DestroySpecials(cls->DefaultsBlock);
		}
	}
	functions = std::move(VMFunction::AllFunctions);
	VMFunction::AllFunctions.Clear();
	for (VMFunction* function : functions)
	{
		function->~VMFunction();
	}
	for (PClass* cls : AllClasses)
	{
		delete cls;
	}

	bShutdown = true;

	GlobalTypeTable.Clear();
	TypeArena.FreeAllBlocks();
	AllClasses.Clear();
	ClassMap.Clear();

	// A restart registers every native class again.
	AutoSegs::TypeInfos.ForEach<ClassReg>([](ClassReg* record) { record->MyClass = nullptr; });
}

PClass* PClass::FindClass(FName name)
{
	if (name == NAME_None)
	{
		return nullptr;
	}
	PClass** found = ClassMap.CheckKey(name);
	return found != nullptr ? *found : nullptr;
}

const PClass* PClass::NativeClass() const
{
	const PClass* cls = this;
	while (cls->RuntimeDefined)
	{
		cls = cls->ParentClass;
	}
	return cls;
}

void PClass::InsertIntoHash(bool native)
{
	if (ClassMap.CheckKey(ClassName) != nullptr)
	{
		I_Error("Tried to register class '%s' more than once.\n", TypeName());
	}
	ClassMap.Insert(ClassName, this);
}

void PClass::Derive(PClass* newClass, FName name)
{
	newClass->RuntimeDefined = true;
	newClass->SetParentClass(this);
	newClass->NativeConstructor = NativeConstructor;
	newClass->MetaBlockSize = MetaBlockSize;
	newClass->ClassName = name;
}

PClass* PClass::CreateDerivedClass(FName name, uint32_t size, bool* newlyCreated, int sourceFile)
{
	if (newlyCreated != nullptr)
	{
		*newlyCreated = false;
	}

	PClass* existing = FindClass(name);
	PClass* type;
	bool reusing = false;
	if (existing != nullptr)
	{
		if (!existing->IsPlaceholder())
		{
			return nullptr;
		}
		// The name was promised to descend from the placeholder's parent.
		if (!IsDescendantOf(existing->ParentClass))
		{
			I_Error("%s must inherit from %s but doesn't.", name.GetChars(), existing->ParentClass->TypeName());
		}
		DPrintf(4, "Defining placeholder class %s\n", name.GetChars());
		type = existing;
		reusing = true;
	}
	else
	{
		type = new PClass;
	}

	Derive(type, name);
	type->InstanceSize = size;

	if (size == PlaceholderSize)
	{
		type->IsOptional = false;
	}
	else
	{
		NewClassType(type, sourceFile);
		if (newlyCreated != nullptr)
		{
			*newlyCreated = true;
		}
		if (type != this)
		{
			type->Virtuals = Virtuals;
		}
	}

	if (!reusing)
	{
		type->InsertIntoHash(false);
	}
	return type;
}

PClass* PClass::FindClassTentative(FName name)
{
	if (name == NAME_None)
	{
		return nullptr;
	}
	if (PClass* found = FindClass(name))
	{
		return found;
	}
	DPrintf(4, "Creating placeholder class %s : %s\n", name.GetChars(), TypeName());

	PClass* type = new PClass;
	Derive(type, name);
	type->InstanceSize = PlaceholderSize;
	type->InsertIntoHash(false);
	return type;
}

DObject* PClass::CreateNew()
{
	// Tested before allocating: a placeholder's size would ask for 4 GiB.
	if (NativeConstructor == nullptr || IsAbstract || IsPlaceholder())
	{
		I_Error("Attempt to instantiate abstract class %s.", TypeName());
	}
	if (InstanceSize < sizeof(DObject))
	{
		I_Error("Class %s is too small to be instantiated (%u bytes).", TypeName(), InstanceSize);
	}

	auto* memory = static_cast<uint8_t*>(M_Malloc(InstanceSize));
	if (DefaultsBlock != nullptr)
	{
		memcpy(memory, DefaultsBlock, InstanceSize);
	}
	else
	{
		memset(memory, 0, InstanceSize);
	}

	NativeConstructor(memory);
	auto* object = reinterpret_cast<DObject*>(memory);
	if (DefaultsBlock != nullptr)
	{
		// The defaults block is a byte image, not a constructed object.
		uint32_t defaultFlags;
		memcpy(&defaultFlags, DefaultsBlock + DObject::FlagsOffset, sizeof(defaultFlags));
		object->Flags |= defaultFlags & FlagTransient;
	}
	object->NetworkId = 0;
	object->ObjectClass = this;
	InitializeSpecials(object, DefaultsBlock, &PClass::SpecialInitList);
	return object;
}

PClass* ClassReg::RegisterClass()
{
	if (MyClass != nullptr)
	{
		return MyClass;
	}
	auto* cls = new PClass;
	SetupClass(cls);
	cls->InsertIntoHash(true);
	if (ParentType != nullptr)
	{
		cls->SetParentClass(ParentType->RegisterClass());
	}
	return cls;
}

void ClassReg::SetupClass(PClass* cls)
{
	if (Name == nullptr || Name[0] == '\0' || Name[1] == '\0')
	{
		I_Error("A native class record has no usable name.");
	}
	MyClass = cls;
	// The registered name drops the one-letter prefix: DObject is "Object".
	cls->ClassName = FName(Name + 1);
	cls->InstanceSize = SizeOf;
	cls->NativePointers = Pointers;
	cls->NativeConstructor = ConstructNative;
}
