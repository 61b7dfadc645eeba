#pragma once
// FFunctionBuildList: function bodies are queued where they are declared and
// compiled together once every class, field and function exists.
// VMDisassemblyDumper writes compiled functions to "disasm.txt" when the
// command line holds "-dumpdisasm".

#include <cstdio>

#include "utility/fstring.h"
#include "utility/scanner.h"
#include "utility/tarray.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "console/cvars.h"

class FxExpression;

class VMDisassemblyDumper
{
public:
	enum FileOperationType
	{
		Overwrite,
		Append
	};

	explicit VMDisassemblyDumper(FileOperationType operation);
	~VMDisassemblyDumper();
	VMDisassemblyDumper(const VMDisassemblyDumper&) = delete;
	VMDisassemblyDumper& operator=(const VMDisassemblyDumper&) = delete;

	void Write(VMScriptFunction* sfunc, const FString& fname);
	void Flush();

private:
	FILE* dump = nullptr;
	FString namefilter;
	int codesize = 0;
	int datasize = 0;
};

class FFunctionBuildList
{
public:
	// Creates the function that will implement func at once (so that it can
	// be referred to) and queues code for Build; a body that only forwards
	// to another function is not queued, that function implements func.
	VMFunction* AddFunction(PNamespace* curglobals, const VersionInfo& ver, PFunction* func, FxExpression* code,
		const FString& name, bool fromdecorate, int currentstate, int statecnt, int lumpnum);
	// Resolves, checks and emits every queued body, then empties the queue
	// and the expression node arena.
	void Build();

	unsigned Size() const { return mItems.Size(); }

private:
	struct Item
	{
		PFunction* Func = nullptr;
		FxExpression* Code = nullptr;
		PPrototype* Proto = nullptr;
		VMScriptFunction* Function = nullptr;
		PNamespace* CurGlobals = nullptr;
		FString PrintableName;
		int StateIndex = 0;
		int StateCount = 0;
		int Lump = 0;
		VersionInfo Version;
		bool FromDecorate = false;
	};

	void BuildItem(Item& item, VMDisassemblyDumper& disasmdump);

	TArray<Item> mItems;
};

extern FFunctionBuildList FunctionBuildList;

EXTERN_CVAR(Bool, strictzovavivo)
EXTERN_CVAR(Bool, vm_jit)
