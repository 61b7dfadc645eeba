#pragma once
// For-each loops: each rewrites itself while resolving into a block of
// ordinary declarations and loops.

#include "scripting/compiler/control_flow.h"

class FxForEachLoop : public FxLoopStatement
{
public:
	// Four separate copies of the iterated expression: each use in the
	// rewrite needs a tree of its own.
	FxForEachLoop(FName vn, FxExpression* arrayvar, FxExpression* arrayvar2, FxExpression* arrayvar3,
		FxExpression* arrayvar4, FxExpression* code, const FScriptPosition& pos);
	~FxForEachLoop() override;

	FName loopVarName;
	FxExpression* Array;
	FxExpression* Array2;
	FxExpression* Array3;
	FxExpression* Array4;
	FxExpression* Code;

protected:
	FxExpression* DoResolve(FCompileContext& ctx) override;
};

// Key and value over a map or a map iterator (the key may be left out), or
// a thing or line with its position over a block iterator.
class FxTwoArgForEachLoop : public FxExpression
{
public:
	FxTwoArgForEachLoop(FName kv, FName vv, FxExpression* mapexpr, FxExpression* mapexpr2, FxExpression* mapexpr3,
		FxExpression* mapexpr4, FxExpression* code, const FScriptPosition& pos);
	~FxTwoArgForEachLoop() override;

	FxExpression* Resolve(FCompileContext& ctx) override;

	FName keyVarName;
	FName valueVarName;
	FxExpression* MapExpr;
	FxExpression* MapExpr2;
	FxExpression* MapExpr3;
	FxExpression* MapExpr4;
	FxExpression* Code;
};

// A thing or line, its position and its portal flags over a block iterator.
class FxThreeArgForEachLoop : public FxExpression
{
public:
	FxThreeArgForEachLoop(FName vv, FName pv, FName fv, FxExpression* blockIterator, FxExpression* code,
		const FScriptPosition& pos);
	~FxThreeArgForEachLoop() override;

	FxExpression* Resolve(FCompileContext& ctx) override;

	FName varVarName;
	FName posVarName;
	FName flagsVarName;
	FxExpression* BlockIteratorExpr;
	FxExpression* Code;
};

// A variable of a given class (or the iterator's base class) over an actor
// or thinker iterator.
class FxTypedForEachLoop : public FxExpression
{
public:
	FxTypedForEachLoop(FName cv, FName vv, FxExpression* iterator, FxExpression* code,
		const FScriptPosition& pos);
	~FxTypedForEachLoop() override;

	FxExpression* Resolve(FCompileContext& ctx) override;

	FName className;
	FName varName;
	FxExpression* Expr;
	FxExpression* Code;
};

// The game's block iterators: BlockThingsIterator and BlockLinesIterator.
class FxBlockIteratorForEachLoop : public FxThreeArgForEachLoop
{
public:
	using FxThreeArgForEachLoop::FxThreeArgForEachLoop;

	FxExpression* Resolve(FCompileContext& ctx) override;
};

// The game's object iterators: ActorIterator and ThinkerIterator.
class FxCastForEachLoop : public FxTypedForEachLoop
{
public:
	using FxTypedForEachLoop::FxTypedForEachLoop;

	FxExpression* Resolve(FCompileContext& ctx) override;
};

// What the game adds to the for-each forms. The tests look at an iterated
// expression already resolved; the replacements move the names, expression
// and body of the node they are given into a new, unresolved node, delete the
// given node and answer the new one.
bool IsGameSpecificForEachLoop(FxForEachLoop* loop);
FxExpression* ResolveGameSpecificForEachLoop(FxForEachLoop* loop);
bool HasGameSpecificTwoArgForEachLoopTypeNames();
const char* GetGameSpecificTwoArgForEachLoopTypeNames();
bool IsGameSpecificTwoArgForEachLoop(FxTwoArgForEachLoop* loop);
FxExpression* ResolveGameSpecificTwoArgForEachLoop(FxTwoArgForEachLoop* loop);
bool HasGameSpecificThreeArgForEachLoopTypeNames();
const char* GetGameSpecificThreeArgForEachLoopTypeNames();
bool IsGameSpecificThreeArgForEachLoop(FxThreeArgForEachLoop* loop);
FxExpression* ResolveGameSpecificThreeArgForEachLoop(FxThreeArgForEachLoop* loop);
bool HasGameSpecificTypedForEachLoopTypeNames();
const char* GetGameSpecificTypedForEachLoopTypeNames();
bool IsGameSpecificTypedForEachLoop(FxTypedForEachLoop* loop);
FxExpression* ResolveGameSpecificTypedForEachLoop(FxTypedForEachLoop* loop);
