#include "scripting/compiler/for_each.h"

#include "scripting/compiler/array_element.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/unary_operators.h"

FxForEachLoop::FxForEachLoop(FName vn, FxExpression* arrayvar, FxExpression* arrayvar2, FxExpression* arrayvar3,
	FxExpression* arrayvar4, FxExpression* code, const FScriptPosition& pos)
	: FxLoopStatement(EFX_ForEachLoop, pos), loopVarName(vn), Array(arrayvar), Array2(arrayvar2), Array3(arrayvar3),
	  Array4(arrayvar4), Code(code)
{
	for (FxExpression* child : {Array, Array2, Array3, Array4, Code})
	{
		if (child != nullptr)
		{
			child->NeedResult = false;
		}
	}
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
	if (iterated->TypeTableKind == NAME_Map || iterated->TypeTableKind == NAME_MapIterator ||
		iterated->isObjectPointer())
	{
		ScriptPosition.Message(SevError, "foreach over a %s is not supported", iterated->DescriptiveName());
		return Fail();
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
