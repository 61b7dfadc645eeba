// FNXCompiler: function declarations become function symbols, native ones
// bound to the engine's registered natives; classes get their virtual
// tables; bodies are converted and queued with the function build list.

#include <bit>

#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/statements.h"
#include "scripting/frontend/declaration_compiler.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/scope_barrier.h"
#include "utility/memory_arena.h"

namespace
{

// Texts of default string arguments: the compiled functions that read them
// live until the program ends.
FSharedStringArena DefaultStrings;

constexpr uint32_t FunctionForbiddenFlags = FNX_Latent | FNX_Meta | FNX_ReadOnly | FNX_Internal;
static_assert(FunctionForbiddenFlags == 0x400250, "the qualifiers a function refuses");
// A function takes one of these at most; an override none.
constexpr uint32_t FunctionScopeFlags = FNX_UIFlag | FNX_Play | FNX_ClearScope | FNX_VirtualScope;

int VectorSlots(const PType* type)
{
	if (type == BuiltinVector2 || type == BuiltinFVector2)
	{
		return 2;
	}
	if (type == BuiltinVector3 || type == BuiltinFVector3)
	{
		return 3;
	}
	if (type == BuiltinVector4 || type == BuiltinFVector4 || type == BuiltinQuat || type == BuiltinFQuat)
	{
		return 4;
	}
	return 1;
}

}

void FNXCompiler::SetImplicitArgs(TArray<PType*>* args, TArray<uint32_t>* argflags, TArray<FName>* argnames,
	PContainerType* cls, uint32_t funcflags, int)
{
	if ((funcflags & VARF_Method) == 0)
	{
		return;
	}
	if (args != nullptr)
	{
		args->Push(NewPointer(cls, (funcflags & VARF_ReadOnly) != 0));
	}
	if (argflags != nullptr)
	{
		argflags->Push(VARF_Implicit | VARF_ReadOnly);
	}
	if (argnames != nullptr)
	{
		argnames->Push(NAME_self);
	}
}

void FNXCompiler::InitFunctions()
{
	for (FNX_StructWork* s : Structs)
	{
		if (s->Type() == nullptr)
		{
			continue;
		}
		for (FNX_FuncDeclarator* f : s->Functions)
		{
			CompileFunction(s, f, false);
		}
	}
	for (FNX_ClassWorkItem* c : Classes)
	{
		PClass* descriptor = c->ClassType()->ClassDescriptor;
		if (descriptor->ParentClass != nullptr)
		{
			descriptor->Virtuals = descriptor->ParentClass->Virtuals;
		}
		for (FNX_FuncDeclarator* f : c->Functions)
		{
			CompileFunction(c, f, true);
		}
		if (!descriptor->IsAbstract)
		{
			for (VMFunction* function : descriptor->Virtuals)
			{
				if (function != nullptr && (function->VarFlags & VARF_Abstract) != 0)
				{
					Error(c->cls, "Non-abstract class %s must override abstract function %s", descriptor->TypeName(),
						function->DisplayName);
				}
			}
		}
	}
}

// One function declaration on its way to a symbol: what the steps of
// CompileFunction hand each other.
struct FNX_FunctionWork
{
	FNX_FunctionWork(FNX_StructWork* work, FNX_FuncDeclarator* decl, bool forclass)
		: work(work), decl(decl), owner(work->Type()), forclass(forclass)
	{
	}

	FNX_StructWork* work;
	FNX_FuncDeclarator* decl;
	PContainerType* owner;
	bool forclass;
	// The declaration's qualifiers, and the flags of the variant made from
	// them.
	uint32_t declared = 0;
	uint32_t varflags = 0;
	int useflags = 0;
	int implicitargs = 1;
	TArray<PType*> rets;
	TArray<PType*> args;
	TArray<uint32_t> argflags;
	TArray<FName> argnames;
	TArray<VMDefaultValue> argdefaults;
	bool hasdefault = false;
	VMFunction* native = nullptr;
	// The body queued with the build list, when it is this function's own.
	VMScriptFunction* queued = nullptr;
};

void FNXCompiler::CompileFunction(FNX_StructWork* c, FNX_FuncDeclarator* f, bool forclass)
{
	FNX_FunctionWork fw(c, f, forclass);
	PContainerType* owner = fw.owner;
	if (AddTreeNode(f->Name, f, &c->TreeNodes, false) == nullptr)
	{
		return;
	}
	CompileReturnTypes(fw);
	if ((f->Flags & FunctionForbiddenFlags) != 0)
	{
		Error(f, "Invalid qualifiers for %s (%s not allowed)", f->Name.GetChars(),
			FlagsToString(f->Flags & FunctionForbiddenFlags).GetChars());
		f->Flags &= ~FunctionForbiddenFlags;
	}
	fw.useflags = ActionUseFlags(f);
	fw.declared = uint32_t(f->Flags);
	fw.varflags = DeclaredFunctionFlags(owner, fw.declared);
	CheckFunctionQualifiers(fw);
	if ((fw.declared & FNX_Native) != 0 && !BindNativeFunction(fw))
	{
		return;
	}
	SetImplicitArgs(&fw.args, &fw.argflags, &fw.argnames, owner, fw.varflags, fw.useflags);
	fw.argdefaults.Resize(fw.args.Size());
	CompileParameters(fw);

	auto* sym = new PFunction(owner, f->Name);
	sym->AddVariant(NewPrototype(fw.rets, fw.args), fw.argflags, fw.argnames, fw.native, int(fw.varflags), fw.useflags);
	owner->MemberSymbols.ReplaceSymbol(sym);
	PFunction::Variant& variant = sym->Variants[0];
	if (f->DeprecationMessage != nullptr)
	{
		variant.DeprecationMessage = *f->DeprecationMessage;
	}

	PClass* descriptor = forclass ? static_cast<PClassType*>(owner)->ClassDescriptor : nullptr;
	PClass* parentClass = descriptor != nullptr ? descriptor->ParentClass : nullptr;
	PFunction* parentfunc = nullptr;
	if (parentClass != nullptr && parentClass->ScriptType != nullptr)
	{
		parentfunc = dynamic_cast<PFunction*>(parentClass->ScriptType->MemberSymbols.FindSymbol(f->Name, true));
		if (parentfunc != nullptr && parentfunc->Variants.Size() > 0 && parentfunc->Variants[0].Implementation == nullptr)
		{
			Error(f, "Virtual base function %s not found in %s", f->Name.GetChars(), parentClass->TypeName());
		}
	}
	if ((fw.declared & (FNX_Version | FNX_Deprecated)) != 0)
	{
		sym->Version = f->Version;
		if ((fw.varflags & VARF_Override) != 0)
		{
			Error(f, "Overridden function %s may not alter version restriction in %s", f->Name.GetChars(),
				parentClass != nullptr ? parentClass->TypeName() : "");
		}
	}

	if ((fw.declared & FNX_Native) == 0 && !QueueFunctionBody(fw, sym))
	{
		return;
	}
	if (fw.hasdefault && variant.Implementation != nullptr)
	{
		variant.Implementation->DefaultValues = fw.argdefaults;
	}
	if (variant.Implementation != nullptr)
	{
		variant.Implementation->VarFlags = int32_t(variant.Flags);
	}

	const bool exactReturn = mVersion < MakeVersion(4, 4);
	const bool relaxedPointers = f->Name == FName("SpecialBounceHit") && mVersion < MakeVersion(4, 12);
	if ((fw.varflags & VARF_Virtual) != 0)
	{
		AddVirtualFunction(fw, variant, parentfunc, exactReturn, relaxedPointers);
	}
	else if (forclass)
	{
		const int vindex = descriptor->FindVirtualIndex(f->Name, &variant, nullptr, exactReturn, relaxedPointers);
		if (vindex != -1)
		{
			Error(f, "Function %s attempts to override parent function without 'override' qualifier", f->Name.GetChars());
		}
	}
}

void FNXCompiler::CompileReturnTypes(FNX_FunctionWork& fw)
{
	FNX_FuncDeclarator* f = fw.decl;
	if (f->Type == nullptr)
	{
		return;
	}
	FNX_Type* t = f->Type;
	do
	{
		PType* type = DetermineType(fw.owner, f, f->Name, t, false, false);
		if (type == BuiltinFVector2)
		{
			type = BuiltinVector2;
		}
		else if (type == BuiltinFVector3)
		{
			type = BuiltinVector3;
		}
		else if (type == BuiltinFVector4)
		{
			type = BuiltinVector4;
		}
		else if (type == BuiltinFQuat)
		{
			type = BuiltinQuat;
		}
		if (type->isContainer() && !IsVectorLike(type))
		{
			type = NewPointer(type);
		}
		else if (type->TypeTableKind == NAME_DynArray)
		{
			Error(f, "The return type of a function cannot be a dynamic array");
			break;
		}
		else if (type->TypeTableKind == NAME_Map)
		{
			Error(f, "The return type of a function cannot be a map");
			break;
		}
		fw.rets.Push(type);
		t = static_cast<FNX_Type*>(t->SiblingNext);
	} while (t != f->Type);
}

int FNXCompiler::ActionUseFlags(FNX_FuncDeclarator* f)
{
	if (f->UseFlags == nullptr)
	{
		return 15;
	}
	int useflags = 0;
	FNX_Identifier* id = f->UseFlags;
	do
	{
		const FName useName = id->Id;
		if (useName == NAME_Actor)
		{
			useflags |= 1;
		}
		else if (useName == NAME_Overlay)
		{
			useflags |= 2;
		}
		else if (useName == NAME_Weapon)
		{
			useflags |= 4;
		}
		else if (useName == NAME_Item)
		{
			useflags |= 8;
		}
		else
		{
			Error(id, "Unknown Action qualifier %s", useName.GetChars());
		}
		id = static_cast<FNX_Identifier*>(id->SiblingNext);
	} while (id != f->UseFlags);
	return useflags;
}

uint32_t FNXCompiler::DeclaredFunctionFlags(PContainerType* owner, uint32_t declared) const
{
	static constexpr FNX_QualifierFlag functionFlags[] = {
		{FNX_Private, VARF_Private},
		{FNX_Protected, VARF_Protected},
		{FNX_Deprecated, VARF_Deprecated},
		{FNX_Virtual, VARF_Virtual},
		{FNX_Override, VARF_Override},
		{FNX_Abstract, VARF_Abstract},
		{FNX_VarArg, VARF_VarArg},
		{FNX_FuncConst, VARF_ReadOnly},
	};
	uint32_t varflags = VARF_Method | QualifierFlags(declared, functionFlags);

	if (mVersion < MakeVersion(2, 4))
	{
		return varflags | VARF_Play;
	}
	if ((owner->ObjectScope & (Scope_UI | Scope_Play)) != 0)
	{
		varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::SideFromObjectFlags(owner->ObjectScope));
	}
	if ((declared & FNX_UIFlag) != 0)
	{
		varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::Side_UI);
	}
	if ((declared & FNX_Play) != 0)
	{
		varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::Side_Play);
	}
	if ((declared & FNX_ClearScope) != 0)
	{
		varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::Side_ClearScope);
	}
	if ((declared & FNX_VirtualScope) != 0)
	{
		varflags = FScopeBarrier::ChangeSideInFlags(varflags, FScopeBarrier::Side_VirtualScope);
	}
	return varflags;
}

void FNXCompiler::CheckFunctionQualifiers(FNX_FunctionWork& fw)
{
	FNX_FuncDeclarator* f = fw.decl;
	const uint32_t declared = fw.declared;
	uint32_t& varflags = fw.varflags;
	if ((declared & FNX_VarArg) != 0 && (declared & FNX_Native) == 0)
	{
		Error(f, "'VarArg' can only be used with native methods");
	}

	if ((declared & FNX_Action) != 0)
	{
		fw.implicitargs = CheckActionKeyword(f, varflags, fw.useflags, fw.work);
		if (fw.implicitargs < 0)
		{
			Error(f, "'Action' not allowed as a function qualifier");
			varflags &= ~VARF_ReadOnly;
			fw.implicitargs = 1;
		}
	}
	if ((declared & FNX_Static) != 0)
	{
		varflags = (varflags & ~VARF_Method) | VARF_Final;
		fw.implicitargs = 0;
	}
	if ((declared & FNX_Override) != 0)
	{
		varflags &= ~VARF_Virtual;
	}

	constexpr uint32_t exclusive = FNX_Abstract | FNX_Virtual | FNX_Override | FNX_Action | FNX_Static;
	if (std::popcount(declared & exclusive) > 1)
	{
		Error(f, "Invalid combination of qualifiers %s on function %s", FlagsToString(declared & exclusive).GetChars(),
			f->Name.GetChars());
		varflags |= VARF_Method;
	}
	if ((varflags & (VARF_Override | VARF_Abstract)) != 0)
	{
		varflags |= VARF_Virtual;
	}
	if ((varflags & VARF_ReadOnly) != 0 && (varflags & VARF_Method) == 0)
	{
		Error(f, "'Const' on a static method is not supported");
	}
	if ((declared & FNX_VirtualScope) != 0 && (varflags & VARF_Method) == 0)
	{
		Error(f, "'VirtualScope' on a static method is not supported");
	}
	if (std::popcount(declared & FunctionScopeFlags) > 1)
	{
		Error(f, "Invalid combination of scope qualifiers %s on function %s",
			FlagsToString(declared & FunctionScopeFlags).GetChars(), f->Name.GetChars());
		varflags &= ~(VARF_UI | VARF_Play);
	}
}

bool FNXCompiler::BindNativeFunction(FNX_FunctionWork& fw)
{
	FNX_FuncDeclarator* f = fw.decl;
	if ((fw.varflags & VARF_Abstract) != 0)
	{
		Error(f, "Native functions cannot be abstract");
		return false;
	}
	fw.varflags |= VARF_Native;
	const NativeFunctionRecord* record = FindFunction(fw.owner, f->Name.GetChars());
	if (record != nullptr && record->Variable != nullptr && *record->Variable != nullptr)
	{
		fw.native = *record->Variable;
		fw.native->ImplicitArgs = uint8_t(fw.implicitargs);
	}
	else
	{
		Error(f, "The function '%s.%s' has not been exported from the executable", fw.owner->ContainerName.GetChars(),
			f->Name.GetChars());
	}
	return true;
}

void FNXCompiler::CompileParameters(FNX_FunctionWork& fw)
{
	FNX_FuncDeclarator* f = fw.decl;
	if (f->Params == nullptr)
	{
		return;
	}
	bool hasoptionals = false;
	bool overridemsg = false;
	FNX_FuncParamDecl* p = f->Params;
	do
	{
		if (p->Type == nullptr)
		{
			fw.args.Push(nullptr);
			fw.argflags.Push(0);
			fw.argnames.Push(NAME_None);
			fw.argdefaults.Reserve(1);
			p = static_cast<FNX_FuncParamDecl*>(p->SiblingNext);
			continue;
		}
		PType* type = DetermineType(fw.owner, f, p->Name, p->Type, false, false);
		uint32_t flags = 0;
		int elementcount = 1;
		const bool vectorLike = IsVectorLike(type);
		if (PassedByReference(type))
		{
			type = NewPointer(type);
			flags = VARF_Ref;
		}
		else
		{
			if ((p->Flags & FNX_ParamOut) != 0)
			{
				flags |= VARF_Out;
			}
			elementcount = VectorSlots(type);
		}
		if (type->RegType == REGT_NIL && !vectorLike && type != BuiltinError)
		{
			Error(p, "Invalid type %s for function parameter", type->DescriptiveName());
		}

		const unsigned firstSlot = fw.argdefaults.Reserve(elementcount);
		if (p->Default != nullptr)
		{
			if ((flags & VARF_Out) != 0)
			{
				Error(p, "Out parameters cannot have default values");
			}
			if ((fw.varflags & VARF_Override) != 0 && !overridemsg)
			{
				overridemsg = true;
				if (mVersion >= MakeVersion(3, 3))
				{
					Error(p, "Default values for parameter of virtual override not allowed");
				}
				else
				{
					Warn(p, "Default values for parameter of virtual override will be ignored!");
				}
			}
			CompileDefaultValue(fw, p, type, firstSlot, elementcount);
			fw.hasdefault = true;
			flags |= VARF_Optional;
			hasoptionals = true;
		}
		else if (hasoptionals)
		{
			Error(p, "All arguments after the first optional one need also be optional");
		}
		fw.args.Push(type);
		fw.argflags.Push(flags);
		fw.argnames.Push(p->Name);
		p = static_cast<FNX_FuncParamDecl*>(p->SiblingNext);
	} while (p != f->Params);
}

void FNXCompiler::CompileDefaultValue(FNX_FunctionWork& fw, FNX_FuncParamDecl* p, PType* type, unsigned firstSlot,
	int elementcount)
{
	FNX_FuncDeclarator* f = fw.decl;
	FCompileContext ctx(OutNamespace, fw.owner, false, mVersion);
	FxExpression* x = new FxTypeCast(ConvertNode(p->Default), type, false);
	x = x->Resolve(ctx);
	if (x == nullptr)
	{
		return;
	}
	if (IsVectorLike(type))
	{
		auto* vector = x->ExprType == EFX_VectorValue ? static_cast<FxVectorValue*>(x) : nullptr;
		int components = 0;
		if (vector != nullptr)
		{
			while (components < 4 && vector->xyzw[components] != nullptr)
			{
				components++;
			}
		}
		if (vector == nullptr || !vector->isConst || components != elementcount)
		{
			Error(p, "Default parameter %s is not constant in %s", p->Name.GetChars(), f->Name.GetChars());
		}
		else
		{
			for (int i = 0; i < elementcount; i++)
			{
				fw.argdefaults[firstSlot + i].Value.f = static_cast<FxConstant*>(vector->xyzw[i])->GetValue().GetFloat();
				fw.argdefaults[firstSlot + i].CompilerData = REGT_FLOAT;
			}
		}
	}
	else if (!x->isConstant())
	{
		Error(p, "Default parameter %s is not constant in %s", p->Name.GetChars(), f->Name.GetChars());
	}
	else if (x->ValueType != type)
	{
		Error(p, "Default parameter %s could not be converted to target type %s", p->Name.GetChars(),
			type->DescriptiveName());
	}
	else
	{
		const ExpVal& value = static_cast<FxConstant*>(x)->GetValue();
		VMDefaultValue& slot = fw.argdefaults[firstSlot];
		slot.CompilerData = type->RegType;
		switch (type->RegType)
		{
		case REGT_INT:
			slot.Value.i = value.GetInt();
			break;
		case REGT_FLOAT:
			slot.Value.f = value.GetFloat();
			break;
		case REGT_STRING:
			slot.Value.a = DefaultStrings.Alloc(value.GetString());
			break;
		case REGT_POINTER:
			slot.Value.a = value.Type != nullptr && value.Type->isPointer() ? value.pointer : nullptr;
			break;
		default:
			break;
		}
	}
	delete x;
}

bool FNXCompiler::QueueFunctionBody(FNX_FunctionWork& fw, PFunction* sym)
{
	FNX_FuncDeclarator* f = fw.decl;
	if ((fw.varflags & VARF_Abstract) != 0 && f->Body != nullptr)
	{
		Error(f, "Abstract function %s cannot have a body", f->Name.GetChars());
		return false;
	}
	if ((fw.varflags & VARF_Abstract) == 0 && f->Body == nullptr)
	{
		Error(f, "Empty function %s", f->Name.GetChars());
		return false;
	}
	FxExpression* code = f->Body != nullptr ? ConvertAST(fw.owner, f->Body) : nullptr;
	FString printable;
	printable.Format("%s.%s", fw.owner->ContainerName.GetChars(), f->Name.GetChars());
	VMFunction* made = FunctionBuildList.AddFunction(OutNamespace, mVersion, sym, code, printable, false, -1, 0, Lump);
	// A body that only forwards to another function is not queued: that
	// function is the implementation, and not ours to change.
	if (made != nullptr && sym->Variants[0].Implementation == made && code != nullptr)
	{
		fw.queued = dynamic_cast<VMScriptFunction*>(made);
	}
	return true;
}

void FNXCompiler::AddVirtualFunction(FNX_FunctionWork& fw, PFunction::Variant& variant, PFunction* virtualParent,
	bool exactReturn,
	bool relaxedPointers)
{
	FNX_FuncDeclarator* f = fw.decl;
	const uint32_t varflags = fw.varflags;
	if (variant.Implementation == nullptr)
	{
		Error(f, "Virtual function %s.%s not present", fw.owner->ContainerName.GetChars(), f->Name.GetChars());
		return;
	}
	if (!fw.forclass)
	{
		Error(f, "Virtual functions can only be defined for classes");
		return;
	}
	PClass* descriptor = static_cast<PClassType*>(fw.owner)->ClassDescriptor;
	if ((varflags & VARF_Abstract) != 0 && !descriptor->IsAbstract)
	{
		Error(f, "Abstract functions can only be defined in abstract classes");
		return;
	}
	const int vindex = descriptor->FindVirtualIndex(f->Name, &variant, virtualParent, exactReturn, relaxedPointers);
	if ((varflags & VARF_Override) == 0)
	{
		if (vindex != -1)
		{
			Error(f, "Function %s attempts to override parent function without 'override' qualifier", f->Name.GetChars());
		}
		variant.Implementation->VirtualSlot = descriptor->Virtuals.Push(variant.Implementation);
		return;
	}
	if (vindex == -1)
	{
		Error(f, "Attempt to override non-existent virtual function %s", f->Name.GetChars());
		return;
	}
	OverrideVirtualFunction(fw, variant, vindex, virtualParent);
}

void FNXCompiler::OverrideVirtualFunction(FNX_FunctionWork& fw, PFunction::Variant& variant, int vindex,
	PFunction* virtualParent)
{
	FNX_FuncDeclarator* f = fw.decl;
	PClass* descriptor = static_cast<PClassType*>(fw.owner)->ClassDescriptor;
	VMFunction* oldfunc = descriptor->Virtuals[vindex];
	if (virtualParent != nullptr && virtualParent->Version > mVersion)
	{
		Error(f, "Attempt to override function %s which is incompatible with version %d.%d.%d", f->Name.GetChars(),
			mVersion.major, mVersion.minor, int(mVersion.revision));
	}
	if ((oldfunc->VarFlags & VARF_Final) != 0)
	{
		Error(f, "Attempt to override final function %s", f->Name.GetChars());
	}
	if ((fw.declared & FunctionScopeFlags) != 0)
	{
		Error(f, "Attempt to change scope for virtual function %s", f->Name.GetChars());
	}
	if ((fw.varflags & VARF_ReadOnly) != 0 && (oldfunc->VarFlags & VARF_ReadOnly) == 0)
	{
		Error(f, "Attempt to add const qualifier to virtual function %s", f->Name.GetChars());
	}
	if ((fw.declared & (FNX_Private | FNX_Protected)) != 0)
	{
		Error(f, "Attempt to change private/protected qualifiers for virtual function %s", f->Name.GetChars());
	}
	variant.Flags = FScopeBarrier::ChangeSideInFlags(variant.Flags, FScopeBarrier::SideFromFlags(uint32_t(oldfunc->VarFlags)));
	if ((oldfunc->VarFlags & VARF_ReadOnly) != 0)
	{
		variant.Flags |= VARF_ReadOnly;
	}
	if ((oldfunc->VarFlags & VARF_Protected) != 0)
	{
		variant.Flags |= VARF_Protected;
	}
	descriptor->Virtuals[vindex] = variant.Implementation;
	variant.Implementation->VirtualSlot = uint32_t(vindex);
	variant.Implementation->VarFlags = int32_t(variant.Flags);

	// An override takes its parent's defaults: callers through the parent's
	// declaration see no others.
	if (virtualParent != nullptr && virtualParent->Variants.Size() > 0
		&& virtualParent->Variants[0].Implementation != nullptr
		&& virtualParent->Variants[0].Implementation->DefaultValues.Size() > 0)
	{
		variant.Implementation->DefaultValues = virtualParent->Variants[0].Implementation->DefaultValues;
		variant.ArgumentFlags = virtualParent->Variants[0].ArgumentFlags;
	}
	VMScriptFunction* queued = fw.queued;
	if (queued != nullptr && queued->ArgumentFlags.Size() != variant.ArgumentFlags.Size())
	{
		for (unsigned i = queued->ArgumentFlags.Size(); i < variant.ArgumentFlags.Size(); i++)
		{
			queued->ArgumentFlags.Push(variant.ArgumentFlags[i]);
		}
		queued->Prototype = variant.Prototype;
	}
}

FxCompoundStatement* FNXCompiler::ConvertAST(PContainerType* cls, FNX_TreeNode* ast)
{
	ConvertClass = cls;
	auto* x = new FxCompoundStatement(ast->Position());
	if (ast->NodeType == NT_ExprFuncCall)
	{
		x->Add(new FxReturnStatement(ConvertNode(ast), ast->Position()));
		return x;
	}
	FNX_TreeNode* content = static_cast<FNX_CompoundStmt*>(ast)->Content;
	if (content != nullptr)
	{
		FNX_TreeNode* node = content;
		do
		{
			x->Add(ConvertNode(node));
			node = node->SiblingNext;
		} while (node != content);
	}
	return x;
}

FxExpression* FNXCompiler::ConvertImplicitScopeNode(FNX_TreeNode* node, FNX_Statement* nested)
{
	if (nested == nullptr)
	{
		return nullptr;
	}
	FxExpression* val = ConvertNode(nested);
	if (val == nullptr)
	{
		return nullptr;
	}
	val->NeedResult = false;
	if (nested->NodeType == NT_LocalVarStmt || nested->NodeType == NT_StaticArrayStatement)
	{
		// A lone declaration as the body of an if or a loop gets a scope of
		// its own, so that the name ends with that body.
		auto* block = new FxCompoundStatement(node->Position());
		block->Add(val);
		return block;
	}
	return val;
}
