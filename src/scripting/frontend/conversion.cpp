// FNXCompiler::ConvertNode: syntax-tree statements and expressions become
// unresolved expression nodes, by a fixed table from node kind and operation.

#include "objects/class_registry.h"
#include "scripting/compiler/array_element.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/control_flow.h"
#include "scripting/compiler/for_each.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/logical_operators.h"
#include "scripting/compiler/math_builtins.h"
#include "scripting/compiler/nesting_limit.h"
#include "scripting/compiler/multi_assignment.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/unary_operators.h"
#include "scripting/compiler/variables.h"
#include "scripting/frontend/declaration_compiler.h"
#include "utility/engine_errors.h"

namespace
{

// The operator node of a binary operation or of the operation a compound
// assignment applies; null for codes that are neither.
FxExpression* MakeOperator(int operation, FxExpression* left, FxExpression* right)
{
	switch (operation)
	{
	case PEX_Add:
	case PEX_AddAssign:
		return new FxAddSub('+', left, right);
	case PEX_Sub:
	case PEX_SubAssign:
		return new FxAddSub('-', left, right);
	case PEX_Mul:
	case PEX_MulAssign:
		return new FxMulDiv('*', left, right);
	case PEX_Div:
	case PEX_DivAssign:
		return new FxMulDiv('/', left, right);
	case PEX_Mod:
	case PEX_ModAssign:
		return new FxMulDiv('%', left, right);
	case PEX_Pow:
		return new FxPow(left, right);
	case PEX_CrossProduct:
		return new FxDotCross(TK_Cross, left, right);
	case PEX_DotProduct:
		return new FxDotCross(TK_Dot, left, right);
	case PEX_LeftShift:
	case PEX_LshAssign:
		return new FxShift(TK_LShift, left, right);
	case PEX_RightShift:
	case PEX_RshAssign:
		return new FxShift(TK_RShift, left, right);
	case PEX_URightShift:
	case PEX_URshAssign:
		return new FxShift(TK_URShift, left, right);
	case PEX_Concat:
		return new FxConcat(left, right);
	case PEX_LT:
		return new FxCompareRel('<', left, right);
	case PEX_LTEQ:
		return new FxCompareRel(TK_Leq, left, right);
	case PEX_GT:
		return new FxCompareRel('>', left, right);
	case PEX_GTEQ:
		return new FxCompareRel(TK_Geq, left, right);
	case PEX_LTGTEQ:
		return new FxLtGtEq(left, right);
	case PEX_Is:
		return new FxTypeCheck(left, right);
	case PEX_EQEQ:
		return new FxCompareEq(TK_Eq, left, right);
	case PEX_NEQ:
		return new FxCompareEq(TK_Neq, left, right);
	case PEX_APREQ:
		return new FxCompareEq(TK_ApproxEq, left, right);
	case PEX_BitAnd:
	case PEX_AndAssign:
		return new FxBitOp('&', left, right);
	case PEX_BitOr:
	case PEX_OrAssign:
		return new FxBitOp('|', left, right);
	case PEX_BitXor:
	case PEX_XorAssign:
		return new FxBitOp('^', left, right);
	case PEX_BoolAnd:
		return new FxBinaryLogical(TK_AndAnd, left, right);
	case PEX_BoolOr:
		return new FxBinaryLogical(TK_OrOr, left, right);
	default:
		return nullptr;
	}
}

// Stands for a tree refused for its depth, its error reported: it fails to
// resolve without a message of its own, as any node does that has reported
// its error, so that what holds it fails in turn instead of finding fault
// with the type of a placeholder.
class FxRefusedTree : public FxExpression
{
public:
	explicit FxRefusedTree(const FScriptPosition& pos) : FxExpression(EFX_Expression, pos) {}

	FxExpression* Resolve(FCompileContext&) override { return Fail(); }
};

}

FxExpression* FNXCompiler::ErrorPlaceholder(FNX_TreeNode* node)
{
	return new FxNop(node->Position());
}

TDeletingArray<FxExpression*>& FNXCompiler::ConvertNodeList(TDeletingArray<FxExpression*>& args, FNX_TreeNode* head)
{
	if (head == nullptr)
	{
		return args;
	}
	FNX_TreeNode* node = head;
	do
	{
		args.Push(ConvertNode(node));
		node = node->SiblingNext;
	} while (node != head);
	return args;
}

FxExpression* FNXCompiler::ConvertNode(FNX_TreeNode* ast, bool substitute)
{
	if (ast == nullptr)
	{
		return nullptr;
	}
	if (ConvertDepth == 0)
	{
		ConvertRefused = false;
	}
	const FNestingGuard nesting(ConvertDepth);
	if (nesting.TooDeep())
	{
		return RefuseTooDeep(ast);
	}
	FxExpression* converted = ConvertNodeOfKind(ast, substitute);
	if (ConvertDepth == 1 && ConvertRefused)
	{
		// Dropped whole: resolving what lies above the limit would only
		// come to the limit of its own and report the tree again.
		delete converted;
		return new FxRefusedTree(ast->Position());
	}
	return converted;
}

FxExpression* FNXCompiler::ConvertNodeOfKind(FNX_TreeNode* ast, bool substitute)
{
	const FScriptPosition pos = ast->Position();
	switch (ast->NodeType)
	{
	case NT_Expression:
		if (static_cast<FNX_Expression*>(ast)->Operation == PEX_Super)
		{
			return new FxSuper(pos);
		}
		break;

	case NT_ExprID:
	{
		FName name = static_cast<FNX_ExprID*>(ast)->Identifier;
		// The old name of the level's globals, kept working for member calls.
		if (substitute && name == NAME_LevelLocals)
		{
			name = NAME_Level;
		}
		return new FxIdentifier(name, pos);
	}

	case NT_ExprConstant:
		return ConvertConstant(static_cast<FNX_ExprConstant*>(ast));

	case NT_ExprFuncCall:
		return ConvertFunctionCall(static_cast<FNX_ExprFuncCall*>(ast));

	case NT_ExprMemberAccess:
	{
		auto* access = static_cast<FNX_ExprMemberAccess*>(ast);
		return new FxMemberIdentifier(ConvertNode(access->Left), access->Right, pos);
	}

	case NT_ExprUnary:
		return ConvertUnary(static_cast<FNX_ExprUnary*>(ast));

	case NT_ExprBinary:
		return ConvertBinary(static_cast<FNX_ExprBinary*>(ast));

	case NT_ExprTrinary:
	{
		auto* trinary = static_cast<FNX_ExprTrinary*>(ast);
		FxExpression* test = ConvertNode(trinary->Test);
		FxExpression* left = ConvertNode(trinary->Left);
		FxExpression* right = ConvertNode(trinary->Right);
		return new FxConditional(test, left, right);
	}

	case NT_FuncParm:
	{
		auto* parm = static_cast<FNX_FuncParm*>(ast);
		FxExpression* value = ConvertNode(parm->Value);
		if (parm->Label != NAME_None)
		{
			return new FxNamedNode(parm->Label, value, pos);
		}
		return value;
	}

	case NT_CompoundStmt:
	{
		auto* block = new FxCompoundStatement(pos);
		FNX_TreeNode* content = static_cast<FNX_CompoundStmt*>(ast)->Content;
		if (content != nullptr)
		{
			FNX_TreeNode* node = content;
			do
			{
				block->Add(ConvertNode(node));
				node = node->SiblingNext;
			} while (node != content);
		}
		return block;
	}

	case NT_ContinueStmt:
		return new FxJumpStatement(TK_Continue, pos);

	case NT_BreakStmt:
		return new FxJumpStatement(TK_Break, pos);

	case NT_ReturnStmt:
	{
		auto* ret = static_cast<FNX_ReturnStmt*>(ast);
		if (ret->Values == nullptr)
		{
			return new FxReturnStatement(nullptr, pos);
		}
		TDeletingArray<FxExpression*> values;
		ConvertNodeList(values, ret->Values);
		return new FxReturnStatement(values, pos);
	}

	case NT_ExpressionStmt:
		return ConvertNode(static_cast<FNX_ExpressionStmt*>(ast)->Expression);

	case NT_IterationStmt:
		return ConvertLoop(static_cast<FNX_IterationStmt*>(ast));

	case NT_IfStmt:
	{
		auto* ifs = static_cast<FNX_IfStmt*>(ast);
		FxExpression* condition = ConvertNode(ifs->Condition);
		FxExpression* truePath = ConvertImplicitScopeNode(ast, ifs->TruePath);
		FxExpression* falsePath = ConvertImplicitScopeNode(ast, ifs->FalsePath);
		return new FxIfStatement(condition, truePath, falsePath, pos);
	}

	case NT_SwitchStmt:
	{
		auto* swtch = static_cast<FNX_SwitchStmt*>(ast);
		if (swtch->Content == nullptr || swtch->Content->NodeType != NT_CompoundStmt)
		{
			Error(swtch, "Expecting { after 'switch'");
			return ErrorPlaceholder(ast);
		}
		TDeletingArray<FxExpression*> content;
		ConvertNodeList(content, static_cast<FNX_CompoundStmt*>(swtch->Content)->Content);
		return new FxSwitchStatement(ConvertNode(swtch->Condition), content, pos);
	}

	case NT_CaseStmt:
		return new FxCaseStatement(ConvertNode(static_cast<FNX_CaseStmt*>(ast)->Condition), pos);

	case NT_AssignStmt:
	case NT_AssignDeclStmt:
		return ConvertMultiAssignment(ast);

	case NT_LocalVarStmt:
		return ConvertLocalVariables(static_cast<FNX_LocalVarStmt*>(ast));

	case NT_VectorValue:
	{
		auto* vector = static_cast<FNX_VectorValue*>(ast);
		FxExpression* x = ConvertNode(vector->X);
		FxExpression* y = ConvertNode(vector->Y);
		FxExpression* z = ConvertNode(vector->Z);
		FxExpression* w = ConvertNode(vector->W);
		return new FxVectorValue(x, y, z, w, pos);
	}

	case NT_ClassCast:
		return ConvertClassCast(static_cast<FNX_ClassCast*>(ast));

	case NT_FunctionPtrCast:
	{
		auto* cast = static_cast<FNX_FunctionPtrCast*>(ast);
		PType* type = DetermineType(ConvertClass, ast, NAME_None, cast->PtrType, false, false);
		if (!type->isFunctionPointer())
		{
			return ErrorPlaceholder(ast);
		}
		return new FxFunctionPtrCast(static_cast<PFunctionPointer*>(type), ConvertNode(cast->Expr));
	}

	case NT_StaticArrayStatement:
	{
		auto* array = static_cast<FNX_StaticArrayStatement*>(ast);
		PType* type = DetermineType(ConvertClass, ast, array->Id, array->Type, false, false);
		TDeletingArray<FxExpression*> values;
		ConvertNodeList(values, array->Values);
		return new FxStaticArray(type, array->Id, values, pos);
	}

	case NT_ArrayIterationStmt:
	case NT_MapIterationStmt:
	case NT_BlockIterationStmt:
	case NT_CastIterationStmt:
		return ConvertForEach(ast);

	default:
		break;
	}
	I_Error("ConvertNode encountered unsupported node of type %d", int(ast->NodeType));
}

FxExpression* FNXCompiler::RefuseTooDeep(FNX_TreeNode* ast)
{
	// One message for the whole tree: the levels below the limit would
	// each report again, and a chain has as many as it has operators.
	if (!ConvertRefused)
	{
		ConvertRefused = true;
		NestingRefusals++;
		Error(ast, "%s", NestingTooDeepText().GetChars());
	}
	return ErrorPlaceholder(ast);
}

FxExpression* FNXCompiler::ConvertConstant(FNX_ExprConstant* cnst)
{
	const FScriptPosition pos = cnst->Position();
	PType* type = cnst->Type;
	if (type == BuiltinName)
	{
		return new FxConstant(NameAtIndex(cnst->IntVal), pos);
	}
	if (type == BuiltinBool)
	{
		return new FxConstant(cnst->IntVal != 0, pos);
	}
	if (type != nullptr && type->isInt() && (type->Flags & TYPEF_IntLike) == 0)
	{
		if (type == BuiltinUInt32)
		{
			return new FxConstant(cnst->UIntVal, pos);
		}
		return new FxConstant(cnst->IntVal, pos);
	}
	if (type != nullptr && type->isFloat())
	{
		return new FxConstant(cnst->DoubleVal, pos);
	}
	if (type == BuiltinString)
	{
		return new FxConstant(cnst->StringVal != nullptr ? *cnst->StringVal : FString(), pos);
	}
	if (type == BuiltinNullPointer)
	{
		return new FxConstant(BuiltinNullPointer, nullptr, pos);
	}
	Error(cnst, "Unknown constant type %s", type != nullptr ? type->DescriptiveName() : "");
	return new FxConstant(0, pos);
}

FxExpression* FNXCompiler::ConvertFunctionCall(FNX_ExprFuncCall* fcall)
{
	const FScriptPosition pos = fcall->Position();
	FNX_Expression* function = fcall->Function;
	switch (function->NodeType)
	{
	case NT_ExprID:
	{
		TDeletingArray<FxExpression*> args;
		ConvertNodeList(args, fcall->Parameters);
		return new FxFunctionCall(static_cast<FNX_ExprID*>(function)->Identifier, NAME_None, std::move(args), pos);
	}
	case NT_ExprMemberAccess:
	{
		auto* access = static_cast<FNX_ExprMemberAccess*>(function);
		FxExpression* self = ConvertNode(access->Left, true);
		TDeletingArray<FxExpression*> args;
		ConvertNodeList(args, fcall->Parameters);
		return new FxMemberFunctionCall(self, access->Right, std::move(args), pos);
	}
	case NT_ExprBinary:
	{
		// random[Generator](...): the bracket names the generator.
		auto* binary = static_cast<FNX_ExprBinary*>(function);
		if (binary->Operation == PEX_ArrayAccess && binary->Left->NodeType == NT_ExprID
			&& binary->Right->NodeType == NT_ExprID)
		{
			TDeletingArray<FxExpression*> args;
			ConvertNodeList(args, fcall->Parameters);
			return new FxFunctionCall(static_cast<FNX_ExprID*>(binary->Left)->Identifier,
				static_cast<FNX_ExprID*>(binary->Right)->Identifier, std::move(args), pos);
		}
		break;
	}
	default:
		break;
	}
	Error(fcall, "Invalid function identifier");
	return ErrorPlaceholder(fcall);
}

FxExpression* FNXCompiler::ConvertUnary(FNX_ExprUnary* unary)
{
	FxExpression* operand = ConvertNode(unary->Operand);
	switch (unary->Operation)
	{
	case PEX_PostInc:
		return new FxPostIncrDecr(operand, TK_Incr);
	case PEX_PostDec:
		return new FxPostIncrDecr(operand, TK_Decr);
	case PEX_PreInc:
		return new FxPreIncrDecr(operand, TK_Incr);
	case PEX_PreDec:
		return new FxPreIncrDecr(operand, TK_Decr);
	case PEX_Negate:
		return new FxMinusSign(operand);
	case PEX_AntiNegate:
		return new FxPlusSign(operand);
	case PEX_BitNot:
		return new FxUnaryNotBitwise(operand);
	case PEX_BoolNot:
		return new FxUnaryNotBoolean(operand);
	case PEX_SizeOf:
		return new FxSizeAlign(operand, TK_SizeOf);
	case PEX_AlignOf:
		return new FxSizeAlign(operand, TK_AlignOf);
	default:
		Error(unary, "Unknown unary operator ID #%d", int(unary->Operation));
		delete operand;
		return ErrorPlaceholder(unary);
	}
}

FxExpression* FNXCompiler::ConvertBinary(FNX_ExprBinary* binary)
{
	FxExpression* left = ConvertNode(binary->Left);
	FxExpression* right = ConvertNode(binary->Right);
	const int operation = binary->Operation;
	if (operation == PEX_ArrayAccess)
	{
		return new FxArrayElement(left, right, false);
	}
	if (operation == PEX_Assign)
	{
		return new FxAssign(left, right, false);
	}
	if (operation >= PEX_AddAssign && operation <= PEX_XorAssign)
	{
		// The target is computed once: the operator reads it back through
		// the assignment it belongs to.
		auto* self = new FxAssignSelf(binary->Position());
		FxExpression* op = MakeOperator(operation, self, right);
		auto* assign = new FxAssign(left, op, true);
		self->Assignment = assign;
		return assign;
	}
	if (FxExpression* op = MakeOperator(operation, left, right))
	{
		return op;
	}
	I_Error("Binary operator %d not implemented yet", operation);
}

FxExpression* FNXCompiler::ConvertLoop(FNX_IterationStmt* iter)
{
	const FScriptPosition pos = iter->Position();
	if (iter->CheckAt == 1)
	{
		FxExpression* condition = ConvertNode(iter->LoopCondition);
		return new FxDoWhileLoop(condition, ConvertImplicitScopeNode(iter, iter->LoopStatement), pos);
	}
	if (iter->LoopBumper != nullptr)
	{
		FxExpression* condition = ConvertNode(iter->LoopCondition);
		auto* bumper = new FxCompoundStatement(pos);
		FNX_TreeNode* node = iter->LoopBumper;
		do
		{
			bumper->Add(ConvertNode(node));
			node = node->SiblingNext;
		} while (node != iter->LoopBumper);
		return new FxForLoop(nullptr, condition, bumper, ConvertNode(iter->LoopStatement), pos);
	}
	FxExpression* condition = ConvertNode(iter->LoopCondition);
	return new FxWhileLoop(condition, ConvertImplicitScopeNode(iter, iter->LoopStatement), pos);
}

FxExpression* FNXCompiler::ConvertForEach(FNX_TreeNode* ast)
{
	const FScriptPosition pos = ast->Position();
	switch (ast->NodeType)
	{
	case NT_ArrayIterationStmt:
	{
		auto* iter = static_cast<FNX_ArrayIterationStmt*>(ast);
		// Each use of the array in the rewritten loop needs a tree of its own.
		FxExpression* array1 = ConvertNode(iter->ItArray);
		FxExpression* array2 = ConvertNode(iter->ItArray);
		FxExpression* array3 = ConvertNode(iter->ItArray);
		FxExpression* array4 = ConvertNode(iter->ItArray);
		FxExpression* body = ConvertImplicitScopeNode(ast, iter->LoopStatement);
		return new FxForEachLoop(iter->ItName->Name, array1, array2, array3, array4, body, pos);
	}
	case NT_MapIterationStmt:
	{
		auto* iter = static_cast<FNX_MapIterationStmt*>(ast);
		// As for arrays: each use of the map in the rewrite owns its tree.
		FxExpression* map1 = ConvertNode(iter->ItMap);
		FxExpression* map2 = ConvertNode(iter->ItMap);
		FxExpression* map3 = ConvertNode(iter->ItMap);
		FxExpression* map4 = ConvertNode(iter->ItMap);
		FxExpression* body = ConvertImplicitScopeNode(ast, iter->LoopStatement);
		return new FxTwoArgForEachLoop(iter->ItKey->Name, iter->ItValue->Name, map1, map2, map3, map4, body, pos);
	}
	case NT_BlockIterationStmt:
	{
		auto* iter = static_cast<FNX_BlockIterationStmt*>(ast);
		FxExpression* iterator = ConvertNode(iter->BlockIteratorCall);
		FxExpression* body = ConvertImplicitScopeNode(ast, iter->LoopStatement);
		return new FxThreeArgForEachLoop(iter->ItBlock->Name, iter->ItPos->Name, iter->ItFlags->Name, iterator, body,
			pos);
	}
	default:
	{
		auto* iter = static_cast<FNX_CastIterationStmt*>(ast);
		FxExpression* iterator = ConvertNode(iter->ItIterator);
		FxExpression* body = ConvertImplicitScopeNode(ast, iter->LoopStatement);
		return new FxTypedForEachLoop(iter->ItType->Name, iter->ItVar->Name, iterator, body, pos);
	}
	}
}

FxExpression* FNXCompiler::ConvertMultiAssignment(FNX_TreeNode* ast)
{
	const FScriptPosition pos = ast->Position();
	if (ast->NodeType == NT_AssignStmt)
	{
		auto* assign = static_cast<FNX_AssignStmt*>(ast);
		TDeletingArray<FxExpression*> targets;
		ConvertNodeList(targets, assign->Dests);
		if (assign->Sources == nullptr || assign->Sources->NodeType != NT_ExprFuncCall)
		{
			Error(assign, "Right side of multi-assignment must be a function call");
			return ErrorPlaceholder(ast);
		}
		return new FxMultiAssign(targets, ConvertNode(assign->Sources), pos);
	}

	auto* assign = static_cast<FNX_AssignDeclStmt*>(ast);
	TDeletingArray<FxExpression*> targets;
	if (assign->Dests != nullptr)
	{
		FNX_Identifier* id = assign->Dests;
		do
		{
			targets.Push(new FxIdentifier(id->Id, id->Position()));
			id = static_cast<FNX_Identifier*>(id->SiblingNext);
		} while (id != assign->Dests);
	}
	if (assign->Sources == nullptr || assign->Sources->NodeType != NT_ExprFuncCall)
	{
		Error(assign, "Right side of multi-assignment must be a function call");
		return ErrorPlaceholder(ast);
	}
	return new FxMultiAssignDecl(targets, ConvertNode(assign->Sources), pos);
}

FxExpression* FNXCompiler::ConvertClassCast(FNX_ClassCast* cast)
{
	if (cast->Parameters == nullptr || cast->Parameters->SiblingNext != cast->Parameters)
	{
		Error(cast, "Class type cast requires exactly one parameter");
		return ErrorPlaceholder(cast);
	}
	PClass* cls = PClass::FindClass(cast->ClassName);
	if (cls == nullptr || cls->ScriptType == nullptr)
	{
		Error(cast, "Unknown class %s", cast->ClassName.GetChars());
		return ErrorPlaceholder(cast);
	}
	return new FxClassPtrCast(cls, ConvertNode(cast->Parameters));
}

FxExpression* FNXCompiler::ConvertLocalVariables(FNX_LocalVarStmt* loc)
{
	auto* list = new FxSequence(loc->Position());
	FNX_VarInit* node = loc->Vars;
	if (node == nullptr)
	{
		return list;
	}
	PType* ztype = DetermineType(ConvertClass, node, node->Name, loc->Type, true, false);
	if (loc->Type->ArraySize != nullptr)
	{
		bool nosize = false;
		ztype = ResolveArraySize(ztype, loc->Type->ArraySize, ConvertClass, &nosize);
		if (nosize)
		{
			Error(node, "Must specify array size");
		}
	}

	do
	{
		PType* type = ztype;
		bool nosize = false;
		if (node->ArraySize != nullptr)
		{
			type = ResolveArraySize(ztype, node->ArraySize, ConvertClass, &nosize);
			if (nosize && !node->InitIsArray)
			{
				Error(node, "Must specify array size for non-initialized arrays");
			}
		}

		if (node->InitIsArray && (type->isArray() || type->TypeTableKind == NAME_DynArray || nosize))
		{
			if (!nosize && type->isArray())
			{
				PType* element = static_cast<PArray*>(type)->Element;
				if (element->isArray() || element->TypeTableKind == NAME_DynArray)
				{
					Error(node, "Compound initializer not implemented yet for multi-dimensional arrays");
				}
			}
			TDeletingArray<FxExpression*> values;
			ConvertNodeList(values, node->Init);
			if (nosize)
			{
				type = NewArray(type, values.Size());
			}
			list->Add(new FxLocalArrayDeclaration(type, node->Name, values, 0, node->Position()));
		}
		else
		{
			FxExpression* init = node->Init != nullptr ? ConvertNode(node->Init) : nullptr;
			list->Add(new FxLocalVariableDeclaration(type, node->Name, init, 0, node->Position()));
		}
		node = static_cast<FNX_VarInit*>(node->SiblingNext);
	} while (node != loc->Vars);
	return list;
}
