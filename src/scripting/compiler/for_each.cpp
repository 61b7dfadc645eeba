#include "scripting/compiler/for_each.h"

#include "scripting/compiler/array_element.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/logical_operators.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/unary_operators.h"
#include "scripting/vm/map_types.h"

//==========================================================================
// Helpers of the rewrites
//==========================================================================

namespace
{

FxExpression* Variable(FName name, const FScriptPosition& pos)
{
	return new FxIdentifier(name, pos);
}

FxExpression* MethodCall(FxExpression* self, const char* method, FxExpression* argument, const FScriptPosition& pos)
{
	TDeletingArray<FxExpression*> args;
	if (argument != nullptr)
	{
		args.Push(argument);
	}
	return new FxMemberFunctionCall(self, FName(method), std::move(args), pos);
}

void ClearNeedResult(std::initializer_list<FxExpression*> children)
{
	for (FxExpression* child : children)
	{
		if (child != nullptr)
		{
			child->NeedResult = false;
		}
	}
}

// Resolves every expression slot in order; false when any failed.
bool ResolveAll(std::initializer_list<FxExpression**> slots, FCompileContext& ctx)
{
	bool ok = true;
	for (FxExpression** slot : slots)
	{
		if (*slot != nullptr && !FxExpression::ResolveOperand(*slot, ctx))
		{
			ok = false;
		}
	}
	return ok;
}

// A for-each form that only the game's iterators have: the game's hooks
// rewrite a loop over one of them, and name them when the value is another.
template<class Loop>
struct GameOnlyForEachForm
{
	const char* syntax;
	const char* kind;
	bool (*isGameLoop)(Loop*);
	FxExpression* (*resolveGameLoop)(Loop*);
	bool (*hasTypeNames)();
	const char* (*typeNames)();
};

template<class Loop>
FxExpression* ResolveGameOnlyForEachLoop(Loop* loop, FxExpression*& iterated, FCompileContext& ctx,
	const GameOnlyForEachForm<Loop>& form)
{
	if (!ResolveAll({&iterated}, ctx))
	{
		return loop->Fail();
	}
	if (form.isGameLoop(loop))
	{
		// The replacement has taken what it needs and deleted the loop.
		return form.resolveGameLoop(loop)->Resolve(ctx);
	}
	if (form.hasTypeNames())
	{
		loop->ScriptPosition.Message(SevError, "%s - 'it' must be %s but is a %s", form.syntax, form.typeNames(),
			iterated->ValueType->DescriptiveName());
	}
	else
	{
		loop->ScriptPosition.Message(SevError, "%s - %s foreach loops not supported", form.syntax, form.kind);
	}
	return loop->Fail();
}

}

FxForEachLoop::FxForEachLoop(FName vn, FxExpression* arrayvar, FxExpression* arrayvar2, FxExpression* arrayvar3,
	FxExpression* arrayvar4, FxExpression* code, const FScriptPosition& pos)
	: FxLoopStatement(EFX_ForEachLoop, pos), loopVarName(vn), Array(arrayvar), Array2(arrayvar2), Array3(arrayvar3),
	  Array4(arrayvar4), Code(code)
{
	ClearNeedResult({Array, Array2, Array3, Array4, Code});
}

FxForEachLoop::~FxForEachLoop()
{
	delete Array;
	delete Array2;
	delete Array3;
	delete Array4;
	delete Code;
}

FxExpression* FxForEachLoop::DoResolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	bool fail = false;
	for (FxExpression** copy : {&Array, &Array2, &Array3, &Array4})
	{
		if (!ResolveOperand(*copy, ctx))
		{
			fail = true;
		}
	}
	if (fail)
	{
		return Fail();
	}
	PType* iterated = Array->ValueType;
	if (iterated->TypeTableKind == NAME_Map || iterated->TypeTableKind == NAME_MapIterator)
	{
		auto* pairs = new FxTwoArgForEachLoop(NAME_None, loopVarName, Array, Array2, Array3, Array4, Code, ScriptPosition);
		Array = Array2 = Array3 = Array4 = Code = nullptr;
		return ReplaceWith(pairs, ctx);
	}
	if (IsGameSpecificForEachLoop(this))
	{
		// The replacement has taken what it needs and deleted this node.
		return ResolveGameSpecificForEachLoop(this)->Resolve(ctx);
	}

	const FScriptPosition& pos = ScriptPosition;
	auto* block = new FxCompoundStatement(pos);
	TDeletingArray<FxExpression*> noArgs;
	block->Add(new FxLocalVariableDeclaration(BuiltinInt32, "@size",
		new FxMemberFunctionCall(Array, NAME_Size, std::move(noArgs), pos), 0, pos));
	block->Add(new FxLocalVariableDeclaration(BuiltinInt32, "@i", new FxConstant(0, pos), 0, pos));
	auto* body = new FxCompoundStatement(pos);
	// The element read keeps its bounds check: a body that shrinks the
	// array would otherwise read past its end, the size being read once.
	body->Add(new FxLocalVariableDeclaration(BuiltinAuto, loopVarName,
		new FxArrayElement(Array2, new FxIdentifier("@i", pos), false), 0, pos));
	body->Add(Code);
	block->Add(new FxForLoop(nullptr,
		new FxCompareRel('<', new FxIdentifier("@i", pos), new FxIdentifier("@size", pos)),
		new FxPreIncrDecr(new FxIdentifier("@i", pos), TK_Incr), body, pos));
	Array = nullptr;
	Array2 = nullptr;
	Code = nullptr;
	return ReplaceWith(block, ctx);
}

//==========================================================================
// Key and value
//==========================================================================

FxTwoArgForEachLoop::FxTwoArgForEachLoop(FName kv, FName vv, FxExpression* mapexpr, FxExpression* mapexpr2,
	FxExpression* mapexpr3, FxExpression* mapexpr4, FxExpression* code, const FScriptPosition& pos)
	: FxExpression(EFX_TwoArgForEachLoop, pos), keyVarName(kv), valueVarName(vv), MapExpr(mapexpr),
	  MapExpr2(mapexpr2), MapExpr3(mapexpr3), MapExpr4(mapexpr4), Code(code)
{
	ValueType = BuiltinVoid;
	ClearNeedResult({MapExpr, MapExpr2, MapExpr3, MapExpr4, Code});
}

FxTwoArgForEachLoop::~FxTwoArgForEachLoop()
{
	delete MapExpr;
	delete MapExpr2;
	delete MapExpr3;
	delete MapExpr4;
	delete Code;
}

FxExpression* FxTwoArgForEachLoop::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveAll({&MapExpr, &MapExpr2, &MapExpr3, &MapExpr4}, ctx))
	{
		return Fail();
	}
	if (IsGameSpecificTwoArgForEachLoop(this))
	{
		return ResolveGameSpecificTwoArgForEachLoop(this)->Resolve(ctx);
	}
	PType* type = MapExpr->ValueType;
	const bool isMap = type->TypeTableKind == NAME_Map;
	if (!isMap && type->TypeTableKind != NAME_MapIterator)
	{
		if (HasGameSpecificTwoArgForEachLoopTypeNames())
		{
			ScriptPosition.Message(SevError, "foreach( k, v : m ) - 'm' must be %s a map, or a map iterator, but is a %s",
				GetGameSpecificTwoArgForEachLoopTypeNames(), type->DescriptiveName());
		}
		else
		{
			ScriptPosition.Message(SevError, "foreach( k, v : m ) - 'm' must be a map or a map iterator, but is a %s",
				type->DescriptiveName());
		}
		return Fail();
	}
	if (valueVarName == NAME_None)
	{
		ScriptPosition.Message(SevError, "missing value for foreach( k, v : m )");
		return Fail();
	}

	const FScriptPosition& pos = ScriptPosition;
	auto* mapType = static_cast<PMapContainerType*>(type);
	const bool hasKey = keyVarName != NAME_None;
	auto* block = new FxCompoundStatement(pos);
	block->Add(new FxLocalVariableDeclaration(mapType->MapValueType, valueVarName, nullptr, 0, pos));
	if (hasKey)
	{
		block->Add(new FxLocalVariableDeclaration(mapType->MapKeyType, keyVarName, nullptr, 0, pos));
	}
	auto* body = new FxCompoundStatement(pos);
	if (isMap)
	{
		block->Add(new FxLocalVariableDeclaration(NewMapIterator(mapType->MapKeyType, mapType->MapValueType), "@it",
			nullptr, 0, pos));
		block->Add(MethodCall(Variable("@it", pos), "Init", MapExpr, pos));
		MapExpr = nullptr;
		if (hasKey)
		{
			body->Add(new FxAssign(Variable(keyVarName, pos), MethodCall(Variable("@it", pos), "GetKey", nullptr, pos)));
		}
		body->Add(new FxAssign(Variable(valueVarName, pos), MethodCall(Variable("@it", pos), "GetValue", nullptr, pos)));
		body->Add(Code);
		block->Add(new FxWhileLoop(MethodCall(Variable("@it", pos), "Next", nullptr, pos), body, pos));
	}
	else
	{
		// The iterator itself walks: it is restarted, then advanced in place.
		if (hasKey)
		{
			body->Add(new FxAssign(Variable(keyVarName, pos), MethodCall(MapExpr, "GetKey", nullptr, pos)));
			MapExpr = nullptr;
		}
		body->Add(new FxAssign(Variable(valueVarName, pos), MethodCall(MapExpr2, "GetValue", nullptr, pos)));
		MapExpr2 = nullptr;
		body->Add(Code);
		block->Add(new FxIfStatement(MethodCall(MapExpr3, "ReInit", nullptr, pos),
			new FxWhileLoop(MethodCall(MapExpr4, "Next", nullptr, pos), body, pos), nullptr, pos));
		MapExpr3 = MapExpr4 = nullptr;
	}
	Code = nullptr;
	return ReplaceWith(block, ctx);
}

//==========================================================================
// Three variables and typed variables: only the game's iterators
//==========================================================================

FxThreeArgForEachLoop::FxThreeArgForEachLoop(FName vv, FName pv, FName fv, FxExpression* blockIterator,
	FxExpression* code, const FScriptPosition& pos)
	: FxExpression(EFX_ThreeArgForEachLoop, pos), varVarName(vv), posVarName(pv), flagsVarName(fv),
	  BlockIteratorExpr(blockIterator), Code(code)
{
	ValueType = BuiltinVoid;
	ClearNeedResult({BlockIteratorExpr, Code});
}

FxThreeArgForEachLoop::~FxThreeArgForEachLoop()
{
	delete BlockIteratorExpr;
	delete Code;
}

FxExpression* FxThreeArgForEachLoop::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	static const GameOnlyForEachForm<FxThreeArgForEachLoop> form = {"foreach( a, b, c : it )", "three-arg",
		IsGameSpecificThreeArgForEachLoop, ResolveGameSpecificThreeArgForEachLoop,
		HasGameSpecificThreeArgForEachLoopTypeNames, GetGameSpecificThreeArgForEachLoopTypeNames};
	return ResolveGameOnlyForEachLoop(this, BlockIteratorExpr, ctx, form);
}

FxTypedForEachLoop::FxTypedForEachLoop(FName cv, FName vv, FxExpression* iterator, FxExpression* code,
	const FScriptPosition& pos)
	: FxExpression(EFX_TypedForEachLoop, pos), className(cv), varName(vv), Expr(iterator), Code(code)
{
	ValueType = BuiltinVoid;
	ClearNeedResult({Expr, Code});
}

FxTypedForEachLoop::~FxTypedForEachLoop()
{
	delete Expr;
	delete Code;
}

FxExpression* FxTypedForEachLoop::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	static const GameOnlyForEachForm<FxTypedForEachLoop> form = {"foreach(Type var : it )", "typed",
		IsGameSpecificTypedForEachLoop, ResolveGameSpecificTypedForEachLoop, HasGameSpecificTypedForEachLoopTypeNames,
		GetGameSpecificTypedForEachLoopTypeNames};
	return ResolveGameOnlyForEachLoop(this, Expr, ctx, form);
}
