#pragma once
// FCompileContext: what the nodes of one function body (or one constant
// expression) are resolved against.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/scanner.h"
#include "utility/tarray.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"

class FxExpression;
class FxLoopStatement;
class FxCompoundStatement;
class FxLocalVariableDeclaration;

class FCompileContext
{
public:
	// A function body.
	FCompileContext(PNamespace* spc, PFunction* func, PPrototype* ret, bool fromdecorate, int stateindex,
		int statecount, int lump, const VersionInfo& ver);
	// Constants of a class or struct.
	FCompileContext(PNamespace* spc, PContainerType* cls, bool fromdecorate, const VersionInfo& ver);
	~FCompileContext();
	FCompileContext(const FCompileContext&) = delete;
	FCompileContext& operator=(const FCompileContext&) = delete;

	PSymbol* FindInClass(FName identifier, PSymbolTable*& symt);
	PSymbol* FindInSelfClass(FName identifier, PSymbolTable*& symt);
	PSymbol* FindGlobal(FName identifier);
	FxLocalVariableDeclaration* FindLocalVariable(FName name);

	// Reconciles a return statement's prototype with the expected one; the
	// first return of a function without a declared prototype sets it.
	void CheckReturn(PPrototype* proto, FScriptPosition& pos);
	bool IsWritable(int flags, int checkFileNo = 0);

	FxExpression* ControlStmt = nullptr;
	FxLoopStatement* Loop = nullptr;
	FxCompoundStatement* Block = nullptr;
	PPrototype* ReturnProto;
	PFunction* Function;
	PContainerType* Class;
	bool FromDecorate;
	int StateIndex;
	int StateCount;
	int Lump;
	bool Unsafe = false;
	// The operands being resolved, one inside the other; past the nesting
	// limit the tree is refused once, however many operands lie deeper.
	int NestingDepth = 0;
	bool NestingRefused = false;
	TDeletingArray<FxLocalVariableDeclaration*> FunctionArgs;
	PNamespace* CurGlobals;
	VersionInfo Version;
	FString VersionString;
};
