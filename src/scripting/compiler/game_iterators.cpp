// For-each over the game's iterator classes. The common for-each nodes know
// only arrays and maps; these functions recognise the iterator classes by
// name and rewrite the loop over their Next method and fields.

#include "objects/class_registry.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/control_flow.h"
#include "scripting/compiler/for_each.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/logical_operators.h"
#include "scripting/compiler/statements.h"
#include "scripting/vm/symbols.h"

namespace
{

// The name of the class an object pointer type points at, None for any
// other type.
FName IteratorClassName(PType* type)
{
	if (type == nullptr || !type->isObjectPointer())
	{
		return NAME_None;
	}
	PClass* cls = static_cast<PObjectPointer*>(type)->PointedClass();
	return cls != nullptr ? cls->ClassName : FName(NAME_None);
}

bool IsBlockIterator(PType* type)
{
	const FName name = IteratorClassName(type);
	return name == FName("BlockThingsIterator") || name == FName("BlockLinesIterator");
}

bool IsObjectIterator(PType* type)
{
	const FName name = IteratorClassName(type);
	return name == FName("ActorIterator") || name == FName("ThinkerIterator");
}

FxExpression* NextCall(const FScriptPosition& pos)
{
	TDeletingArray<FxExpression*> noArgs;
	return new FxMemberFunctionCall(new FxIdentifier("@it", pos), FName("Next"), std::move(noArgs), pos);
}

FxExpression* IteratorField(const char* field, const FScriptPosition& pos)
{
	return new FxMemberIdentifier(new FxIdentifier("@it", pos), FName(field), pos);
}

}

bool IsGameSpecificForEachLoop(FxForEachLoop* loop)
{
	PType* type = loop->Array->ValueType;
	return IsBlockIterator(type) || IsObjectIterator(type);
}

FxExpression* ResolveGameSpecificForEachLoop(FxForEachLoop* loop)
{
	FxExpression* replacement;
	if (IsObjectIterator(loop->Array->ValueType))
	{
		replacement = new FxCastForEachLoop(NAME_None, loop->loopVarName, loop->Array, loop->Code, loop->ScriptPosition);
	}
	else
	{
		replacement = new FxBlockIteratorForEachLoop(loop->loopVarName, NAME_None, NAME_None, loop->Array, loop->Code,
			loop->ScriptPosition);
	}
	loop->Array = nullptr;
	loop->Code = nullptr;
	delete loop;
	return replacement;
}

bool HasGameSpecificTwoArgForEachLoopTypeNames()
{
	return true;
}

const char* GetGameSpecificTwoArgForEachLoopTypeNames()
{
	return "a BlockLinesIterator, a BlockThingsIterator,";
}

bool IsGameSpecificTwoArgForEachLoop(FxTwoArgForEachLoop* loop)
{
	return IsBlockIterator(loop->MapExpr->ValueType);
}

FxExpression* ResolveGameSpecificTwoArgForEachLoop(FxTwoArgForEachLoop* loop)
{
	auto* replacement = new FxBlockIteratorForEachLoop(loop->keyVarName, loop->valueVarName, NAME_None, loop->MapExpr,
		loop->Code, loop->ScriptPosition);
	loop->MapExpr = nullptr;
	loop->Code = nullptr;
	delete loop;
	return replacement;
}

bool HasGameSpecificThreeArgForEachLoopTypeNames()
{
	return true;
}

const char* GetGameSpecificThreeArgForEachLoopTypeNames()
{
	return "a BlockLinesIterator or a BlockThingsIterator";
}

bool IsGameSpecificThreeArgForEachLoop(FxThreeArgForEachLoop* loop)
{
	return IsBlockIterator(loop->BlockIteratorExpr->ValueType);
}

FxExpression* ResolveGameSpecificThreeArgForEachLoop(FxThreeArgForEachLoop* loop)
{
	auto* replacement = new FxBlockIteratorForEachLoop(loop->varVarName, loop->posVarName, loop->flagsVarName,
		loop->BlockIteratorExpr, loop->Code, loop->ScriptPosition);
	loop->BlockIteratorExpr = nullptr;
	loop->Code = nullptr;
	delete loop;
	return replacement;
}

bool HasGameSpecificTypedForEachLoopTypeNames()
{
	return true;
}

const char* GetGameSpecificTypedForEachLoopTypeNames()
{
	return "an ActorIterator or a ThinkerIterator";
}

bool IsGameSpecificTypedForEachLoop(FxTypedForEachLoop* loop)
{
	return IsObjectIterator(loop->Expr->ValueType);
}

FxExpression* ResolveGameSpecificTypedForEachLoop(FxTypedForEachLoop* loop)
{
	auto* replacement =
		new FxCastForEachLoop(loop->className, loop->varName, loop->Expr, loop->Code, loop->ScriptPosition);
	loop->Expr = nullptr;
	loop->Code = nullptr;
	delete loop;
	return replacement;
}

//==========================================================================
// Block iterators: the thing or line, the position and the portal flags
//==========================================================================

FxExpression* FxBlockIteratorForEachLoop::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(BlockIteratorExpr, ctx))
	{
		return Fail();
	}
	PType* type = BlockIteratorExpr->ValueType;
	if (!type->isObjectPointer())
	{
		ScriptPosition.Message(SevError,
			"foreach( v, p, f : b ) - 'b' must be a block things or block lines iterator, but is a %s",
			type->DescriptiveName());
		return Fail();
	}
	if (varVarName == NAME_None)
	{
		ScriptPosition.Message(SevError, "missing var for foreach( v, p, f : b )");
		return Fail();
	}
	const FName iteratorName = IteratorClassName(type);
	const char* member = iteratorName == FName("BlockThingsIterator") ? "Thing"
		: iteratorName == FName("BlockLinesIterator")				  ? "CurLine"
																	  : nullptr;
	PSymbol* field = member != nullptr ? static_cast<PObjectPointer*>(type)->PointedClass()->FindSymbol(member, true)
									   : nullptr;
	if (member == nullptr || field == nullptr || !field->IsKindOf(RUNTIME_CLASS(PField)))
	{
		ScriptPosition.Message(SevError,
			"foreach( t, p, f : b ) - 'b' must be a block things or block lines iterator, but is a %s",
			type->DescriptiveName());
		return Fail();
	}

	const FScriptPosition& pos = ScriptPosition;
	auto* block = new FxCompoundStatement(pos);
	block->Add(new FxLocalVariableDeclaration(static_cast<PField*>(field)->Type, varVarName, nullptr, 0, pos));
	if (posVarName != NAME_None)
	{
		block->Add(new FxLocalVariableDeclaration(BuiltinVector3, posVarName, nullptr, 0, pos));
	}
	if (flagsVarName != NAME_None)
	{
		block->Add(new FxLocalVariableDeclaration(BuiltinInt32, flagsVarName, nullptr, 0, pos));
	}
	block->Add(new FxLocalVariableDeclaration(type, "@it", BlockIteratorExpr, 0, pos));
	BlockIteratorExpr = nullptr;
	auto* body = new FxCompoundStatement(pos);
	body->Add(new FxAssign(new FxIdentifier(varVarName, pos), IteratorField(member, pos), true));
	if (posVarName != NAME_None)
	{
		body->Add(new FxAssign(new FxIdentifier(posVarName, pos), IteratorField("position", pos), true));
	}
	if (flagsVarName != NAME_None)
	{
		body->Add(new FxAssign(new FxIdentifier(flagsVarName, pos), IteratorField("portalflags", pos), true));
	}
	body->Add(Code);
	Code = nullptr;
	block->Add(new FxWhileLoop(NextCall(pos), body, pos));
	return ReplaceWith(block, ctx);
}

//==========================================================================
// Actor and thinker iterators
//==========================================================================

FxExpression* FxCastForEachLoop::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Expr, ctx))
	{
		return Fail();
	}
	if (varName == NAME_None)
	{
		ScriptPosition.Message(SevError, "missing var for foreach(Type var : it )");
		return Fail();
	}
	PType* type = Expr->ValueType;
	const FName iteratorName = IteratorClassName(type);
	const char* baseName = iteratorName == FName("ActorIterator") ? "Actor"
		: iteratorName == FName("ThinkerIterator")				  ? "Thinker"
																  : nullptr;
	if (baseName == nullptr)
	{
		ScriptPosition.Message(SevError, "foreach(Type var : it ) - 'it' must be an actor or thinker iterator, but is a %s",
			type->DescriptiveName());
		return Fail();
	}
	const FName wanted = className != NAME_None ? className : FName(baseName);
	PClass* cls = PClass::FindClass(wanted);
	if (cls == nullptr || cls->ScriptType == nullptr)
	{
		ScriptPosition.Message(SevError, "foreach(Type var : it ) - could not find class '%s'", wanted.GetChars());
		return Fail();
	}

	const FScriptPosition& pos = ScriptPosition;
	auto* block = new FxCompoundStatement(pos);
	block->Add(new FxLocalVariableDeclaration(NewPointer(cls, false), varName, nullptr, 0, pos));
	block->Add(new FxLocalVariableDeclaration(type, "@it", Expr, 0, pos));
	Expr = nullptr;
	// With a class given, the first object that is not of it ends the loop
	// as the end of the iteration does.
	FxExpression* next = NextCall(pos);
	if (className != NAME_None)
	{
		next = new FxDynamicCast(cls, next);
	}
	block->Add(new FxWhileLoop(new FxAssign(new FxIdentifier(varName, pos), next, false), Code, pos));
	Code = nullptr;
	return ReplaceWith(block, ctx);
}
