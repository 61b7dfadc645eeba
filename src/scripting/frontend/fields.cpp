// FNXCompiler: the field declarations of structs and classes become fields,
// native ones bound to the engine's registered fields, and the containers get
// their sizes.

#include <bit>

#include "objects/class_registry.h"
#include "scripting/frontend/declaration_compiler.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/scope_barrier.h"

namespace
{

constexpr uint32_t FieldForbiddenFlags = FNX_Static | FNX_Latent | FNX_Final | FNX_Action | FNX_FuncConst | FNX_Abstract
	| FNX_Extension | FNX_Virtual | FNX_Override | FNX_VirtualScope;
static_assert(FieldForbiddenFlags == 0x107CB2, "the qualifiers a field refuses");

constexpr uint32_t ScopeQualifiers = FNX_UIFlag | FNX_Play | FNX_ClearScope;

// The innermost element of an array type: what decides whether the field
// can be laid out yet.
PType* ElementBase(PType* type)
{
	while (type->isArray())
	{
		type = static_cast<PArray*>(type)->Element;
	}
	return type;
}

}

void FNXCompiler::CompileAllFields()
{
	TArray<FNX_ClassWorkItem*> classes = Classes;
	TArray<FNX_StructWork*> structs = OrderStructs();

	// A class that already has engine subclasses laid out behind it cannot
	// grow: their fields sit right after its own.
	TArray<PClassType*> hasNativeChildren;
	for (FNX_ClassWorkItem* c : classes)
	{
		PClassType* type = c->ClassType();
		PClass* descriptor = type->ClassDescriptor;
		if (descriptor->IsPlaceholder() || c->Fields.Size() == 0)
		{
			continue;
		}
		for (PClass* cls : PClass::AllClasses)
		{
			if (cls->ParentClass != nullptr && cls->ParentClass->ScriptType == type && !cls->IsPlaceholder())
			{
				hasNativeChildren.Push(type);
				break;
			}
		}
	}

	// The meta-data area starts from the parent's once; a class that waits
	// for a pass keeps the meta fields it already placed.
	TArray<PClass*> prepared;
	bool progress = true;
	while (progress && (structs.Size() > 0 || classes.Size() > 0))
	{
		progress = false;
		for (unsigned i = 0; i < structs.Size(); i++)
		{
			FNX_StructWork* s = structs[i];
			PSymbolTable* treeNodes = s->Type() != nullptr ? &s->TreeNodes : GlobalTreeNodes;
			const unsigned before = s->Fields.Size();
			if (CompileFields(s->Type(), s->Fields, nullptr, treeNodes, true))
			{
				structs.Delete(i--);
				progress = true;
			}
			else if (s->Fields.Size() != before)
			{
				progress = true;
			}
		}

		for (unsigned i = 0; i < classes.Size(); i++)
		{
			FNX_ClassWorkItem* c = classes[i];
			PClassType* type = c->ClassType();
			PClass* descriptor = type->ClassDescriptor;
			if (descriptor->IsPlaceholder())
			{
				if (descriptor->ParentClass == nullptr || descriptor->ParentClass->IsPlaceholder())
				{
					continue;
				}
				descriptor->InstanceSize = descriptor->ParentClass->InstanceSize;
			}
			if (prepared.Find(descriptor) == prepared.Size())
			{
				prepared.Push(descriptor);
				if (!PrepareMetaData(descriptor))
				{
					descriptor->MetaBlockSize = descriptor->ParentClass != nullptr ? descriptor->ParentClass->MetaBlockSize : 0;
				}
			}
			const bool nativeChildren = hasNativeChildren.Find(type) < hasNativeChildren.Size();
			const unsigned before = c->Fields.Size();
			if (CompileFields(type, c->Fields, nullptr, &c->TreeNodes, false, nativeChildren))
			{
				classes.Delete(i--);
				progress = true;
			}
			else if (c->Fields.Size() != before)
			{
				progress = true;
			}
		}
	}

	for (FNX_StructWork* s : structs)
	{
		Error(s->strct, "Unable to resolve all fields for struct %s", s->NodeName().GetChars());
	}
	for (FNX_ClassWorkItem* c : classes)
	{
		Error(c->cls, "Unable to resolve all fields for class %s", c->NodeName().GetChars());
	}
}

bool FNXCompiler::CompileFields(PContainerType* type, TArray<FNX_VarDeclarator*>& Fields, PClass*,
	PSymbolTable* TreeNodes, bool forstruct, bool hasnativechildren)
{
	while (Fields.Size() > 0)
	{
		FNX_VarDeclarator* field = Fields[0];
		const FName firstName = field->Names != nullptr ? field->Names->Name : FName(NAME_None);
		PType* fieldtype = DetermineType(type, field, firstName, field->Type, true, true);
		const uint32_t varflags = FieldVarFlags(type, field, firstName, forstruct);

		// A struct whose own fields are not placed yet has no size; an
		// empty struct that is laid out has size 0 and is placed at once.
		// Checked before any array of it is made, since array types keep
		// the element size they were made with.
		PType* base = ElementBase(fieldtype);
		if (!base->SizeFinal && (varflags & VARF_Native) == 0)
		{
			if (type != nullptr)
			{
				type->SizeFinal = false;
			}
			return false;
		}

		if (field->Type->ArraySize != nullptr)
		{
			bool nosize = false;
			fieldtype = ResolveArraySize(fieldtype, field->Type->ArraySize, type, &nosize);
			if (nosize)
			{
				Error(field, "Must specify array size");
			}
		}

		FNX_VarName* name = field->Names;
		if (name != nullptr)
		{
			do
			{
				if (AddTreeNode(name->Name, name, TreeNodes, !forstruct) != nullptr &&
					!AddFieldName(type, field, name, fieldtype, varflags, hasnativechildren))
				{
					return false;
				}
				name = static_cast<FNX_VarName*>(name->SiblingNext);
			} while (name != field->Names);
		}
		Fields.Delete(0);
	}
	if (type != nullptr)
	{
		type->SizeFinal = true;
	}
	return true;
}

uint32_t FNXCompiler::FieldVarFlags(PContainerType* type, FNX_VarDeclarator* field, FName firstName, bool forstruct)
{
	uint32_t notallowed = FieldForbiddenFlags;
	if (forstruct)
	{
		notallowed |= FNX_Meta;
	}
	if (!FileInRootArchive())
	{
		notallowed |= FNX_ClearScope;
	}
	if ((field->Flags & notallowed) != 0)
	{
		Error(field, "Invalid qualifiers for %s (%s not allowed)", firstName.GetChars(),
			FlagsToString(field->Flags & notallowed).GetChars());
		field->Flags &= ~notallowed;
	}

	static constexpr FNX_QualifierFlag fieldFlags[] = {
		{FNX_Internal, VARF_InternalAccess},
		{FNX_ReadOnly, VARF_ReadOnly},
		{FNX_Private, VARF_Private},
		{FNX_Protected, VARF_Protected},
		{FNX_Deprecated, VARF_Deprecated},
		{FNX_Transient, VARF_Transient},
	};
	uint32_t varflags = QualifierFlags(field->Flags, fieldFlags);
	if (mVersion >= MakeVersion(2, 4))
	{
		if (type != nullptr && (type->ObjectScope & (Scope_UI | Scope_Play)) != 0)
		{
			varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::SideFromObjectFlags(type->ObjectScope));
		}
		if ((field->Flags & FNX_UIFlag) != 0)
		{
			varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::Side_UI);
		}
		if ((field->Flags & FNX_Play) != 0)
		{
			varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::Side_Play);
		}
		if ((field->Flags & FNX_ClearScope) != 0)
		{
			varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::Side_Data);
		}
	}
	else
	{
		varflags |= VARF_Play;
	}
	if ((field->Flags & FNX_Native) != 0)
	{
		varflags |= VARF_Native | VARF_Transient;
	}
	if (std::popcount(field->Flags & ScopeQualifiers) > 1)
	{
		Error(field, "Invalid combination of scope qualifiers %s on field %s",
			FlagsToString(field->Flags & ScopeQualifiers).GetChars(), firstName.GetChars());
		varflags &= ~(VARF_UI | VARF_Play);
	}
	if ((field->Flags & FNX_Meta) != 0)
	{
		varflags |= VARF_Meta | VARF_Static | VARF_ReadOnly;
	}
	return varflags;
}

bool FNXCompiler::AddFieldName(PContainerType* type, FNX_VarDeclarator* field, FNX_VarName* name, PType* fieldtype,
	uint32_t varflags, bool hasnativechildren)
{
	PType* thisfieldtype = fieldtype;
	if (name->ArraySize != nullptr)
	{
		bool nosize = false;
		thisfieldtype = ResolveArraySize(thisfieldtype, name->ArraySize, type, &nosize);
		if (nosize)
		{
			Error(field, "Must specify array size");
		}
	}

	PField* created = nullptr;
	if (thisfieldtype == BuiltinError)
	{
		// Reported where the type was determined.
	}
	else if ((varflags & VARF_Native) != 0)
	{
		if (!AddNativeFieldName(type, field, name, thisfieldtype, varflags, created))
		{
			return false;
		}
	}
	else if (hasnativechildren && (varflags & VARF_Meta) == 0)
	{
		const char* container = type->ContainerName.GetChars();
		Error(field, "Cannot add field %s to %s. %s has native children which means it size may not change",
			name->Name.GetChars(), container, container);
	}
	else if (type != nullptr)
	{
		created = type->AddField(name->Name, thisfieldtype, varflags);
	}
	else
	{
		Error(field, "Cannot declare non-native global variables. Tried to declare %s", name->Name.GetChars());
	}

	if (created != nullptr && (field->Flags & (FNX_Deprecated | FNX_Version)) != 0)
	{
		created->Version = field->Version;
		if (field->DeprecationMessage != nullptr)
		{
			created->DeprecationMessage = *field->DeprecationMessage;
		}
	}
	return true;
}

bool FNXCompiler::AddNativeFieldName(PContainerType* type, FNX_VarDeclarator* field, FNX_VarName* name,
	PType* fieldtype, uint32_t varflags, PField*& created)
{
	if ((varflags & VARF_Meta) != 0)
	{
		Error(field, "Native meta variable %s not allowed", name->Name.GetChars());
		return true;
	}
	const NativeFieldRecord* fd = FindField(type, name->Name.GetChars());
	if (fd == nullptr)
	{
		Error(field, "The member variable '%s.%s' has not been exported from the executable.",
			type != nullptr ? type->ContainerName.GetChars() : "", name->Name.GetChars());
		return true;
	}
	const uint32_t declared = fieldtype->Size;
	const bool nativeStruct = fieldtype->TypeTableKind == NAME_Struct && static_cast<PStruct*>(fieldtype)->NativeStruct;
	if (declared != ~0u && fd->FieldSize != ~0u && fd->BitValue == 0 && !nativeStruct && declared != fd->FieldSize)
	{
		Error(field,
			"The member variable '%s.%s' has mismatching sizes in internal and external declaration. (Internal = %d, External = %d)",
			type != nullptr ? type->ContainerName.GetChars() : "", name->Name.GetChars(), int(fd->FieldSize),
			int(declared));
	}
	if (fd->BitValue != 0)
	{
		fieldtype = fd->FieldSize == 1 ? static_cast<PType*>(BuiltinUInt8)
			: fd->FieldSize == 2 ? static_cast<PType*>(BuiltinUInt16)
			: BuiltinUInt32;
	}
	if (type != nullptr)
	{
		created = type->AddNativeField(name->Name, fieldtype, fd->FieldOffset, varflags, int(fd->BitValue));
		return true;
	}
	auto* global = new PField(name->Name, fieldtype, varflags | VARF_Static, fd->FieldOffset, int(fd->BitValue));
	if (OutNamespace->AddSymbol(global) == nullptr)
	{
		delete global;
		return false;
	}
	created = global;
	return true;
}

void FNXCompiler::InitDefaults()
{
	for (FNX_ClassWorkItem* c : Classes)
	{
		PClass* descriptor = c->ClassType()->ClassDescriptor;
		if (descriptor->ParentClass != nullptr)
		{
			descriptor->InitializeDefaults();
		}
	}
}
