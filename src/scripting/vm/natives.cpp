#include "scripting/vm/natives.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/errors.h"

TArray<NativeFunctionRecord> NativeFunctionTable;
TArray<NativeFieldRecord> NativeFieldTable;

namespace
{

// Registered names carry a one-letter prefix ("DObject" is "Object" to
// scripts); global variables have an empty class name and keep it.
const char* ScriptClassName(const char* registered)
{
	return registered[0] != '\0' ? registered + 1 : registered;
}

int CompareFunctionRecords(const void* a, const void* b)
{
	const auto* left = static_cast<const NativeFunctionRecord*>(a);
	const auto* right = static_cast<const NativeFunctionRecord*>(b);
	const int byClass = strcasecmp(left->ClassName + 1, right->ClassName + 1);
	return byClass != 0 ? byClass : strcasecmp(left->FunctionName, right->FunctionName);
}

int CompareFieldRecords(const void* a, const void* b)
{
	const auto* left = static_cast<const NativeFieldRecord*>(a);
	const auto* right = static_cast<const NativeFieldRecord*>(b);
	const int byClass = strcasecmp(ScriptClassName(left->ClassName), ScriptClassName(right->ClassName));
	return byClass != 0 ? byClass : strcasecmp(left->FieldName, right->FieldName);
}

template<class Record>
const Record* SearchTable(const TArray<Record>& table, const char* className, const char* name,
	const char* Record::*nameMember)
{
	int lo = 0;
	int hi = int(table.Size()) - 1;
	while (lo <= hi)
	{
		const int mid = (lo + hi) / 2;
		const Record& record = table[mid];
		int order = strcasecmp(className, ScriptClassName(record.ClassName));
		if (order == 0)
		{
			order = strcasecmp(name, record.*nameMember);
		}
		if (order == 0)
		{
			return &record;
		}
		if (order > 0)
		{
			lo = mid + 1;
		}
		else
		{
			hi = mid - 1;
		}
	}
	return nullptr;
}

const char* ContainerNameText(PContainerType* cls)
{
	return cls != nullptr ? cls->ContainerName.GetChars() : "";
}

// Fonts are saved by name: the font objects are rebuilt from the game data,
// so an address would mean nothing in the next session.
void WriteFontPointer(FSerializer& arc, const char* key, const void* addr)
{
	const FFont* font = *static_cast<FFont* const*>(addr);
	FName name = font != nullptr && ScriptResourceHooks.FontName != nullptr ? ScriptResourceHooks.FontName(font) : FName(NAME_None);
	Serialize(arc, key, name, nullptr);
}

bool ReadFontPointer(FSerializer& arc, const char* key, void* addr)
{
	FName name = NAME_None;
	Serialize(arc, key, name, nullptr);
	const bool named = name != NAME_None && ScriptResourceHooks.FindFont != nullptr;
	*static_cast<FFont**>(addr) = named ? ScriptResourceHooks.FindFont(name.GetChars()) : nullptr;
	return true;
}

// The script type "Font" stands for the engine's fonts: an opaque native
// struct of the engine font's size, reached through pointers.
void CreateFontType()
{
	PStruct* font = NewStruct("Font", nullptr, true);
	font->Size = 104;
	font->Align = 8;
	auto* pointer = static_cast<PPointer*>(NewPointer(font, false));
	pointer->WriteHook = WriteFontPointer;
	pointer->ReadHook = ReadFontPointer;
}

VMNativeFunction* MakeNativeFunction(const NativeFunctionRecord& record)
{
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	auto* function = ::new (memory) VMNativeFunction(record.Entry, FName(record.FunctionName));
	FString text;
	text.Format("%s.%s", record.ClassName + 1, record.FunctionName);
	function->FullName = ClassDataAllocator.Strdup(text.GetChars());
	text.Format("%s.%s [Native]", record.ClassName + 1, record.FunctionName);
	function->DisplayName = ClassDataAllocator.Strdup(text.GetChars());
	function->DirectEntry = record.DirectEntry;
	return function;
}

}

void InitImports()
{
	CreateFontType();

	NativeFunctionTable.Clear();
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([](NativeFunctionRecord* record) {
		VMNativeFunction* function = MakeNativeFunction(*record);
		if (record->Variable != nullptr)
		{
			*record->Variable = function;
		}
		NativeFunctionTable.Push(*record);
	});
	NativeFunctionTable.ShrinkToFit();
	if (NativeFunctionTable.Size() > 1)
	{
		qsort(&NativeFunctionTable[0], NativeFunctionTable.Size(), sizeof(NativeFunctionRecord), CompareFunctionRecords);
	}

	NativeFieldTable.Clear();
	AutoSegs::ClassFields.ForEach<NativeFieldRecord>([](NativeFieldRecord* record) { NativeFieldTable.Push(*record); });
	NativeFieldTable.ShrinkToFit();
	if (NativeFieldTable.Size() > 1)
	{
		qsort(&NativeFieldTable[0], NativeFieldTable.Size(), sizeof(NativeFieldRecord), CompareFieldRecords);
	}
}

const NativeFunctionRecord* FindFunction(PContainerType* cls, const char* name)
{
	return SearchTable(NativeFunctionTable, ContainerNameText(cls), name, &NativeFunctionRecord::FunctionName);
}

const NativeFieldRecord* FindField(PContainerType* cls, const char* name)
{
	return SearchTable(NativeFieldTable, ContainerNameText(cls), name, &NativeFieldRecord::FieldName);
}

VMFunction* FindVMFunction(PClass* cls, const char* name)
{
	if (cls == nullptr || name == nullptr)
	{
		return nullptr;
	}
	PSymbol* symbol = cls->FindSymbol(FName(name), true);
	auto* function = dynamic_cast<PFunction*>(symbol);
	if (function == nullptr || function->Variants.Size() == 0)
	{
		return nullptr;
	}
	return function->Variants[0].Implementation;
}

VMFunction* FindVMFunction(const char* qualifiedName)
{
	if (qualifiedName == nullptr)
	{
		return nullptr;
	}
	const char* dot = strchr(qualifiedName, '.');
	if (dot == nullptr)
	{
		return nullptr;
	}
	// Looked up without entering the class name: an unknown class is no
	// reason to grow the name table.
	const FName className(qualifiedName, size_t(dot - qualifiedName), true);
	if (className == NAME_None)
	{
		return nullptr;
	}
	PClass* cls = PClass::FindClass(className);
	return cls != nullptr ? FindVMFunction(cls, dot + 1) : nullptr;
}

void NullParam(const char* paramName)
{
	ThrowAbortException(X_READ_NIL, "In function parameter %s", paramName);
}

FString JitCaptureStackTrace(int, bool, int)
{
	return FString();
}

void JitRelease()
{
}
