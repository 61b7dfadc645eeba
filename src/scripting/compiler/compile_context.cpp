#include "scripting/compiler/compile_context.h"

#include "filesystem/filesystem.h"
#include "utility/printf.h"
#include "scripting/compiler/statements.h"
#include "scripting/vm/compiler_hooks.h"

FCompileContext::FCompileContext(PNamespace* cg, PFunction* fnc, PPrototype* ret, bool fromdecorate, int stateindex,
	int statecount, int lump, const VersionInfo& ver)
	: ReturnProto(ret), Function(fnc), Class(nullptr), FromDecorate(fromdecorate), StateIndex(stateindex),
	  StateCount(statecount), Lump(lump), CurGlobals(cg), Version(ver)
{
	if (fnc != nullptr)
	{
		Class = fnc->OwningClass;
	}
	if (Version >= MakeVersion(2, 3))
	{
		VersionString.Format("Fennic version %d.%d.%d", Version.major, Version.minor, int(Version.revision));
	}
	else
	{
		VersionString = "ZOVAVIVO";
	}
}

FCompileContext::FCompileContext(PNamespace* cg, PContainerType* cls, bool fromdecorate, const VersionInfo& ver)
	: ReturnProto(nullptr), Function(nullptr), Class(cls), FromDecorate(fromdecorate), StateIndex(-1),
	  StateCount(0), Lump(-1), CurGlobals(cg), Version(ver)
{
}

FCompileContext::~FCompileContext() = default;

PSymbol* FCompileContext::FindInClass(FName identifier, PSymbolTable*& symt)
{
	return Class != nullptr ? Class->MemberSymbols.FindSymbolInTable(identifier, symt) : nullptr;
}

PSymbol* FCompileContext::FindInSelfClass(FName identifier, PSymbolTable*& symt)
{
	if (Function == nullptr || Function->Variants.Size() == 0 || Function->Variants[0].SelfClass == nullptr)
	{
		return nullptr;
	}
	return Function->Variants[0].SelfClass->MemberSymbols.FindSymbolInTable(identifier, symt);
}

PSymbol* FCompileContext::FindGlobal(FName identifier)
{
	return CurGlobals != nullptr ? CurGlobals->FindSymbol(identifier, true) : nullptr;
}

FxLocalVariableDeclaration* FCompileContext::FindLocalVariable(FName name)
{
	return Block != nullptr ? Block->FindLocalVariable(name, *this) : nullptr;
}

void FCompileContext::CheckReturn(PPrototype* proto, FScriptPosition& pos)
{
	if (ReturnProto == nullptr)
	{
		ReturnProto = proto;
		return;
	}

	// A function may return fewer values in one place than in another as
	// long as the shorter list is a prefix of the longer; the longer one
	// becomes the function's prototype.
	PPrototype* established = ReturnProto;
	PPrototype* shorter = proto;
	if (proto->ResultTypes.Size() > ReturnProto->ResultTypes.Size())
	{
		shorter = ReturnProto;
		ReturnProto = proto;
	}
	if (shorter->ResultTypes.Size() == 0)
	{
		if (ReturnProto->ResultTypes.Size() != 0)
		{
			pos.Message(SevError, "Return type mismatch");
		}
		return;
	}

	// Scripts before 4.12 returned translations as plain integers.
	const bool translationIsInt = Version < MakeVersion(4, 12);
	for (unsigned i = 0; i < shorter->ResultTypes.Size(); i++)
	{
		PType* expected = established->ResultTypes[i];
		PType* actual = proto->ResultTypes[i];
		if (translationIsInt)
		{
			expected = expected == BuiltinTranslationID ? BuiltinInt32 : expected;
			actual = actual == BuiltinTranslationID ? BuiltinInt32 : actual;
		}
		if (expected != actual && !AreCompatiblePointerTypes(expected, actual, false))
		{
			Printf("Return type %s mismatch with %s\n", expected->DescriptiveName(), actual->DescriptiveName());
			pos.Message(SevError, "Return type mismatch");
			return;
		}
	}
}

bool FCompileContext::IsWritable(int flags, int checkFileNo)
{
	if (!(flags & VARF_ReadOnly))
	{
		return true;
	}
	return (flags & VARF_InternalAccess) && fileSystem.GetFileContainer(Lump) == checkFileNo;
}
