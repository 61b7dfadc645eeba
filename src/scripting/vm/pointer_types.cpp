#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "objects/serializer.h"
#include "scripting/vm/scope_barrier.h"
#include "scripting/vm/types.h"
#include "scripting/vm/compiler_hooks.h"
#include "scripting/vm/vm.h"

namespace
{
// A class gets its script type when it is created; a descriptor made
// without one (a native class before the script set-up) gets it here.
PClassType* ClassTypeOf(PClass* cls)
{
	return cls->ScriptType != nullptr ? cls->ScriptType : NewClassType(cls);
}
}

// ---------------------------------------------------------------------------
// PPointer

PPointer::PPointer() : PBasicType(8, 8), PointeeType(nullptr), ReadOnly(false)
{
	DescriptionText = "NullPointer";
	SetOps();
}

PPointer::PPointer(PType* pointsAt, bool isConst) : PBasicType(8, 8), PointeeType(pointsAt), ReadOnly(isConst)
{
	if (pointsAt != nullptr)
	{
		DescriptionText.Format("Pointer<%s%s>", isConst ? "readonly " : "", pointsAt->DescriptiveName());
		Version = pointsAt->Version;
	}
	else
	{
		DescriptionText = "Pointer";
	}
	SetOps();
}

void PPointer::SetOps()
{
	LoadOp = OP_LP;
	StoreOp = OP_SP;
	MoveOp = OP_MOVA;
	RegType = REGT_POINTER;
	RegCount = 1;
	Flags |= TYPEF_Pointer;
}

bool PPointer::IsMatch(intptr_t id1, intptr_t id2) const
{
	return reinterpret_cast<PType*>(id1) == PointeeType && ReadOnly == (id2 != 0);
}

void PPointer::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = reinterpret_cast<intptr_t>(PointeeType);
	id2 = 0;
}

// ---------------------------------------------------------------------------
// PObjectPointer

PObjectPointer::PObjectPointer(PClass* pointedClass, bool isConst)
	: PPointer(pointedClass != nullptr ? ClassTypeOf(pointedClass) : nullptr, isConst)
{
	LoadOp = OP_LO;
	// Every object store passes the write barrier, thinkers included: an
	// unlinked thinker stored into a black object while the collector
	// propagates would otherwise be swept while still referenced.
	StoreOp = OP_SO;
	Flags |= TYPEF_ObjectPointer;
}

PClass* PObjectPointer::PointedClass() const
{
	return PointeeType != nullptr ? static_cast<PClassType*>(PointeeType)->ClassDescriptor : nullptr;
}

void PObjectPointer::SetPointer(void*, unsigned offset, FObjectPointerList* list)
{
	if (list != nullptr)
	{
		list->Push({ offset, this });
	}
}

// ---------------------------------------------------------------------------
// PClassPointer

PClassPointer::PClassPointer(PClass* restrict)
	: PPointer(restrict != nullptr ? ClassTypeOf(restrict) : nullptr, false), RestrictedTo(restrict)
{
	if (restrict != nullptr)
	{
		DescriptionText.Format("ClassPointer<%s>", restrict->TypeName());
	}
	else
	{
		DescriptionText = "ClassPointer";
	}
	LoadOp = OP_LP;
	StoreOp = OP_SP;
	Flags |= TYPEF_ClassPointer;
}

bool PClassPointer::IsMatch(intptr_t, intptr_t id2) const
{
	return reinterpret_cast<PClass*>(id2) == RestrictedTo;
}

void PClassPointer::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = 0;
	id2 = reinterpret_cast<intptr_t>(RestrictedTo);
}

bool PClassPointer::isCompatible(PType* other) const
{
	if (other == nullptr || !other->isClassPointer())
	{
		return false;
	}
	for (const PClass* cls = static_cast<PClassPointer*>(other)->RestrictedTo; cls != nullptr; cls = cls->ParentClass)
	{
		if (cls == RestrictedTo)
		{
			return true;
		}
	}
	return false;
}

// ---------------------------------------------------------------------------
// PStatePointer

PStatePointer::PStatePointer()
{
	DescriptionText = "Pointer<State>";
	PointeeType = NewStruct(NAME_State, nullptr, true);
	ReadOnly = true;
}

// ---------------------------------------------------------------------------
// PFunctionPointer

FString MakeFunctionPointerName(const PPrototype* proto, const TArray<uint32_t>& argFlags, int scope)
{
	static constexpr const char* ScopeWords[] = { "clearscope ", "ui ", "play " };

	FString name = "Function<";
	if (scope >= 0 && scope < 3)
	{
		name += ScopeWords[scope];
	}
	if (proto == nullptr || proto->ResultTypes.Size() == 0)
	{
		name += "void (";
	}
	else
	{
		for (unsigned i = 0; i < proto->ResultTypes.Size(); ++i)
		{
			if (i > 0)
			{
				name += ", ";
			}
			name += proto->ResultTypes[i]->DescriptiveName();
		}
		name += " (";
	}
	if (proto == nullptr || proto->ArgTypes.Size() == 0)
	{
		name += "void)>";
		return name;
	}
	for (unsigned i = 0; i < proto->ArgTypes.Size(); ++i)
	{
		if (i > 0)
		{
			name += ", ";
		}
		if (i < argFlags.Size() && argFlags[i] == VARF_Out)
		{
			name += "out ";
		}
		name += proto->ArgTypes[i]->DescriptiveName();
	}
	name += ")>";
	return name;
}

PFunctionPointer::PFunctionPointer(PPrototype* proto, TArray<uint32_t>&& argFlags, int scope)
	: PPointer(proto != nullptr ? static_cast<PType*>(proto) : BuiltinVoid, false),
	  ArgumentFlags(std::move(argFlags)), ScopeSide(scope)
{
	if (proto == nullptr)
	{
		DescriptionText = "Function<void>";
	}
	else
	{
		DescriptionText = MakeFunctionPointerName(proto, ArgumentFlags, scope);
	}
	Flags |= TYPEF_FunctionPointer;

	if (proto != nullptr)
	{
		SignatureFunction = new PFunction(nullptr, NAME_None);
		// The type, not the collector, owns its signature.
		SignatureFunction->Release();
		TArray<uint32_t> flags = ArgumentFlags;
		TArray<FName> names;
		for (unsigned i = 0; i < ArgumentFlags.Size(); ++i)
		{
			names.Push(NAME_None);
		}
		SignatureFunction->AddVariant(proto, flags, names, nullptr, int(FScopeBarrier::FlagsFromSide(scope)), 0);
	}
}

PFunctionPointer::~PFunctionPointer()
{
	delete SignatureFunction;
}

bool PFunctionPointer::IsMatch(intptr_t id1, intptr_t id2) const
{
	const PType* wanted = id1 != 0 ? reinterpret_cast<PType*>(id1) : BuiltinVoid;
	const auto* ids = reinterpret_cast<const FFunctionPointerIds*>(id2);
	if (wanted != PointeeType || ids == nullptr || ids->Scope != ScopeSide)
	{
		return false;
	}
	static const TArray<uint32_t> NoFlags;
	const TArray<uint32_t>& flags = ids->ArgFlags != nullptr ? *ids->ArgFlags : NoFlags;
	if (flags.Size() != ArgumentFlags.Size())
	{
		return false;
	}
	for (unsigned i = 0; i < flags.Size(); ++i)
	{
		if (flags[i] != ArgumentFlags[i])
		{
			return false;
		}
	}
	return true;
}

void PFunctionPointer::GetTypeIDs(intptr_t&, intptr_t&) const
{
}

FString PFunctionPointer::GenerateNameForError(const PFunction* fn)
{
	if (fn == nullptr || fn->Variants.Size() == 0)
	{
		return "Function<void>";
	}
	const PFunction::Variant& variant = fn->Variants[0];
	return MakeFunctionPointerName(variant.Prototype, variant.ArgumentFlags, FScopeBarrier::SideFromFlags(variant.Flags));
}

// ---------------------------------------------------------------------------
// Factories

PType* NewPointer(PType* type, bool isConst)
{
	if (type != nullptr && type->TypeTableKind == NAME_Object)
	{
		return NewPointer(static_cast<PClassType*>(type)->ClassDescriptor, isConst);
	}
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Pointer, reinterpret_cast<intptr_t>(type), isConst, &bucket))
	{
		return found;
	}
	auto* pointer = new PPointer(type, isConst);
	GlobalTypeTable.AddType(pointer, NAME_Pointer, reinterpret_cast<intptr_t>(type), isConst, bucket);
	return pointer;
}

PObjectPointer* NewPointer(PClass* cls, bool isConst)
{
	if (cls == nullptr)
	{
		I_Error("Cannot make an object pointer type without a class");
	}
	const auto classType = reinterpret_cast<intptr_t>(ClassTypeOf(cls));
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Pointer, classType, isConst, &bucket))
	{
		return static_cast<PObjectPointer*>(found);
	}
	auto* pointer = new PObjectPointer(cls, isConst);
	GlobalTypeTable.AddType(pointer, NAME_Pointer, classType, isConst, bucket);
	return pointer;
}

PClassPointer* NewClassPointer(PClass* restrict)
{
	const auto id2 = reinterpret_cast<intptr_t>(restrict);
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Class, 0, id2, &bucket))
	{
		return static_cast<PClassPointer*>(found);
	}
	auto* pointer = new PClassPointer(restrict);
	GlobalTypeTable.AddType(pointer, NAME_Class, 0, id2, bucket);
	return pointer;
}

PFunctionPointer* NewFunctionPointer(PPrototype* proto, TArray<uint32_t>&& argFlags, int scope)
{
	const FFunctionPointerIds ids{ &argFlags, scope };
	const auto id1 = reinterpret_cast<intptr_t>(proto);
	const auto id2 = reinterpret_cast<intptr_t>(&ids);
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Function, id1, id2, &bucket))
	{
		return static_cast<PFunctionPointer*>(found);
	}
	auto* pointer = new PFunctionPointer(proto, std::move(argFlags), scope);
	GlobalTypeTable.AddType(pointer, NAME_Function, id1, id2, bucket);
	return pointer;
}

// ---------------------------------------------------------------------------
// Savegame forms.

void PPointer::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	if (WriteHook == nullptr)
		I_Error("Attempt to save pointer to unhandled type %s", PointeeType != nullptr ? PointeeType->DescriptiveName() : "NullPtr");
	WriteHook(ar, key, addr);
}

bool PPointer::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	return ReadHook != nullptr && ReadHook(ar, key, addr);
}

void PObjectPointer::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	DObject* object = *static_cast<DObject* const*>(addr);
	Serialize(ar, key, object, nullptr);
}

bool PObjectPointer::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	// A script's weapon variable may hold what the player's pending weapon
	// does, the no-change marker.
	PClass* pointed = PointedClass();
	PClass* weapon = PClass::FindClass(NAME_Weapon);
	const FReferenceField field{ pointed, pointed != nullptr && weapon != nullptr && pointed->IsDescendantOf(weapon) };
	bool found = false;
	SerializeReference(ar, key, *static_cast<DObject**>(addr), field, &found);
	return found;
}

void PClassPointer::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	PClass* cls = *static_cast<PClass* const*>(addr);
	ar(key, cls);
}

bool PClassPointer::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	// Answers whether a value was there, as the other types do: containers
	// stop reading at the first false, so a constant false kept only the
	// first entry of a map of classes.
	bool found = false;
	Serialize(ar, key, *static_cast<PClass**>(addr), nullptr, &found);
	return found;
}

void PStatePointer::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	ar.StatePointer(key, const_cast<void*>(addr), nullptr);
}

bool PStatePointer::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	bool found = false;
	ar.StatePointer(key, addr, &found);
	return found;
}

PFunction* NativeFunctionPointerCast(PFunction* function, const PFunctionPointer* type)
{
	if (type == nullptr || function == nullptr || type->PointeeType == BuiltinVoid)
	{
		return function;
	}
	if (function->Variants.Size() == 0)
	{
		return nullptr;
	}
	const PFunction::Variant& have = function->Variants[0];
	// Virtual and action functions need a self of the right class and, for
	// actions, state information, which a call through a pointer cannot give.
	if (have.Flags & (VARF_Virtual | VARF_Action))
	{
		return nullptr;
	}
	if (!FScopeBarrier::CheckSidesForFunctionPointer(FScopeBarrier::SideFromFlags(have.Flags), type->ScopeSide))
	{
		return nullptr;
	}
	if (type->ArgumentFlags.Size() != have.ArgumentFlags.Size())
	{
		return nullptr;
	}
	// The implicit arguments (self, invoker, state) are filled by the call
	// itself; their flags say nothing about the signature.
	for (unsigned i = unsigned(function->GetImplicitArgs()); i < have.ArgumentFlags.Size(); i++)
	{
		if (type->ArgumentFlags[i] != have.ArgumentFlags[i])
		{
			return nullptr;
		}
	}
	auto* wanted = static_cast<PPrototype*>(type->PointeeType);
	return ArePrototypesCompatible(wanted, have.Prototype) ? function : nullptr;
}

void PFunctionPointer::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	const PFunction* function = *static_cast<PFunction* const*>(addr);
	if (function == nullptr)
	{
		FunctionPointerValue* none = nullptr;
		SerializeFunctionPointer(ar, key, none);
		return;
	}
	FunctionPointerValue value;
	value.ClassName = function->OwningClass != nullptr ? function->OwningClass->ContainerName.GetChars() : "None";
	value.FunctionName = function->Name.GetChars();
	FunctionPointerValue* pointer = &value;
	SerializeFunctionPointer(ar, key, pointer);
}

bool PFunctionPointer::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	PFunction*& stored = *static_cast<PFunction**>(addr);
	FunctionPointerValue value;
	FunctionPointerValue* pointer = &value;
	SerializeFunctionPointer(ar, key, pointer);
	if (pointer == nullptr)
	{
		stored = nullptr;
		return true;
	}
	stored = nullptr;
	const char* className = value.ClassName.GetChars();
	const char* functionName = value.FunctionName.GetChars();
	const FName classFName(className, true);
	PClass* cls = classFName != NAME_None ? PClass::FindClass(classFName) : nullptr;
	PSymbol* symbol = nullptr;
	if (cls == nullptr)
	{
		Printf("\x1cGFunction Pointer ('%s::%s'): '%s' is not a valid class\n", className, functionName, className);
	}
	else if ((symbol = cls->FindSymbol(FName(functionName), true)) == nullptr)
	{
		Printf("\x1cGFunction Pointer ('%s::%s'): symbol '%s' does not exist in class '%s'\n", className, functionName,
			functionName, className);
	}
	else if (!symbol->IsKindOf(RUNTIME_CLASS(PFunction)))
	{
		Printf("\x1cGFunction Pointer (%s::%s): '%s' in class '%s' is a variable, not a function\n", className, functionName,
			functionName, className);
	}
	else
	{
		PFunction* function = static_cast<PFunction*>(symbol);
		stored = NativeFunctionPointerCast(function, this);
		if (stored != nullptr)
			return true;
		const uint32_t flags = function->Variants.Size() > 0 ? function->Variants[0].Flags : 0;
		if (flags & (VARF_Action | VARF_Virtual))
		{
			Printf("\x1cGFunction Pointer (%s::%s): function '%s' in class '%s' is %s, not a static function\n", className,
				functionName, functionName, className,
				function->GetImplicitArgs() == 1 ? "a virtual function" : "an action function");
		}
		else
		{
			Printf("\x1cGFunction Pointer (%s::%s) has incompatible type (Pointer is '%s', Function is '%s')\n", className,
				functionName, DescriptiveName(), GenerateNameForError(function).GetChars());
		}
	}
	ar.mErrors++;
	return false;
}
