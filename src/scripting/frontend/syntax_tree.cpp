// Node allocation, sibling rings and the deep copy of the Fennic syntax tree.

#include "scripting/frontend/syntax_tree.h"

#include <cstring>

#include "scripting/compiler/nesting_limit.h"
#include "utility/checks.h"
#include "utility/engine_errors.h"
#include "utility/tarray.h"

const char* GetMixinTypeString(int mixinType)
{
	return mixinType == FNX_Mixin_Class ? "class" : "invalid type";
}

FScriptPosition FNX_TreeNode::Position() const
{
	return FScriptPosition(SourceName != nullptr ? *SourceName : FString(), SourceLoc);
}

void AppendTreeNodeSibling(FNX_TreeNode* list, FNX_TreeNode* node)
{
	if (list == nullptr)
	{
		I_FatalError("Internal script compiler error. Execution aborted.");
	}
	if (node == nullptr)
	{
		return;
	}
	FNX_TreeNode* listLast = list->SiblingPrev;
	FNX_TreeNode* nodeLast = node->SiblingPrev;
	listLast->SiblingNext = node;
	node->SiblingPrev = listLast;
	nodeLast->SiblingNext = list;
	list->SiblingPrev = nodeLast;
}

//==========================================================================
// Allocation
//==========================================================================

FNX_TreeNode* FNX_AST::InitNode(size_t recordSize, int type, const FNX_TreeNode* basis)
{
	VELMOR_CHECK(recordSize >= sizeof(FNX_TreeNode));
	auto* node = static_cast<FNX_TreeNode*>(SyntaxArena.Alloc(recordSize));
	// The arena hands out uncleared memory, and the rules that fill a node
	// leave fields of other alternatives untouched.
	memset(static_cast<void*>(node), 0, recordSize);
	node->ResetSiblings();
	node->NodeType = type;
	if (basis != nullptr)
	{
		node->SourceName = basis->SourceName;
		node->SourceLump = basis->SourceLump;
		node->SourceLoc = basis->SourceLoc;
	}
	return node;
}

FNX_TreeNode* FNXParseState::InitNode(size_t recordSize, int type)
{
	FNX_TreeNode* node = FNX_AST::InitNode(recordSize, type, nullptr);
	if (sc != nullptr)
	{
		node->SourceName = ScriptName != nullptr ? ScriptName : Strings.Alloc(sc->SourceName);
		node->SourceLump = sc->ScriptLump;
		node->SourceLoc = sc->Line;
	}
	return node;
}

//==========================================================================
// Record sizes
//==========================================================================

namespace
{

const size_t RecordSizes[NUM_NT_TYPES] = {
	sizeof(FNX_Identifier),
	sizeof(FNX_Class),
	sizeof(FNX_Struct),
	sizeof(FNX_Enum),
	sizeof(FNX_EnumTerminator),
	sizeof(FNX_States),
	sizeof(FNX_StatePart),
	sizeof(FNX_StateLabel),
	sizeof(FNX_StateStop),
	sizeof(FNX_StateWait),
	sizeof(FNX_StateFail),
	sizeof(FNX_StateLoop),
	sizeof(FNX_StateGoto),
	sizeof(FNX_StateLine),
	sizeof(FNX_VarName),
	sizeof(FNX_VarInit),
	sizeof(FNX_Type),
	sizeof(FNX_BasicType),
	sizeof(FNX_MapType),
	sizeof(FNX_MapIteratorType),
	sizeof(FNX_DynArrayType),
	sizeof(FNX_FuncPtrParamDecl),
	sizeof(FNX_FuncPtrType),
	sizeof(FNX_ClassType),
	sizeof(FNX_Expression),
	sizeof(FNX_ExprID),
	sizeof(FNX_ExprTypeRef),
	sizeof(FNX_ExprConstant),
	sizeof(FNX_ExprFuncCall),
	sizeof(FNX_ExprMemberAccess),
	sizeof(FNX_ExprUnary),
	sizeof(FNX_ExprBinary),
	sizeof(FNX_ExprTrinary),
	sizeof(FNX_FuncParm),
	sizeof(FNX_Statement),
	sizeof(FNX_CompoundStmt),
	sizeof(FNX_ContinueStmt),
	sizeof(FNX_BreakStmt),
	sizeof(FNX_ReturnStmt),
	sizeof(FNX_ExpressionStmt),
	sizeof(FNX_IterationStmt),
	sizeof(FNX_IfStmt),
	sizeof(FNX_SwitchStmt),
	sizeof(FNX_CaseStmt),
	sizeof(FNX_AssignStmt),
	sizeof(FNX_AssignDeclStmt),
	sizeof(FNX_LocalVarStmt),
	sizeof(FNX_FuncParamDecl),
	sizeof(FNX_ConstantDef),
	sizeof(FNX_Declarator),
	sizeof(FNX_VarDeclarator),
	sizeof(FNX_FuncDeclarator),
	sizeof(FNX_Default),
	sizeof(FNX_FlagStmt),
	sizeof(FNX_PropertyStmt),
	sizeof(FNX_VectorValue),
	sizeof(FNX_DeclFlags),
	sizeof(FNX_ClassCast),
	sizeof(FNX_FunctionPtrCast),
	sizeof(FNX_StaticArrayStatement),
	sizeof(FNX_Property),
	sizeof(FNX_FlagDef),
	sizeof(FNX_MixinDef),
	sizeof(FNX_MixinStmt),
	sizeof(FNX_ArrayIterationStmt),
	sizeof(FNX_MapIterationStmt),
	sizeof(FNX_BlockIterationStmt),
	sizeof(FNX_CastIterationStmt),
};

}

size_t TreeNodeRecordSize(int nodeType)
{
	return nodeType >= 0 && nodeType < NUM_NT_TYPES ? RecordSizes[nodeType] : 0;
}

//==========================================================================
// Deep copy
//==========================================================================

namespace
{

class TreeCopier
{
public:
	explicit TreeCopier(FNX_AST* tree) : Tree(tree) {}

	FNX_TreeNode* CopyList(FNX_TreeNode* node, bool copySiblings)
	{
		if (node == nullptr)
		{
			return nullptr;
		}
		FNX_TreeNode* first = Copy(node);
		if (copySiblings)
		{
			for (FNX_TreeNode* sibling = node->SiblingNext; sibling != node; sibling = sibling->SiblingNext)
			{
				AppendTreeNodeSibling(first, Copy(sibling));
			}
		}
		return first;
	}

private:
	template<class T> void Field(T*& field)
	{
		field = static_cast<T*>(CopyList(field, true));
	}

	// One node without its siblings.
	FNX_TreeNode* Copy(FNX_TreeNode* source)
	{
		if (FNX_TreeNode** done = Copies.CheckKey(source))
		{
			return *done;
		}
		const size_t size = TreeNodeRecordSize(source->NodeType);
		if (size == 0)
		{
			I_FatalError("Internal script compiler error. Execution aborted.");
		}
		FNX_TreeNode* copy = Tree->InitNode(size, source->NodeType, source);
		Copies.Insert(source, copy);
		// Scalars, compiler-owned pointers, string pointers and the whole
		// value word of constants are copied as they stand (integer constants
		// have a zero upper half from InitNode); the node fields are
		// replaced below.
		memcpy(static_cast<void*>(copy), source, size);
		copy->ResetSiblings();
		// Past the nesting limit the copy shares the source's subtrees
		// instead of recursing into them: they are only read from here on,
		// and the conversion refuses what is too deep to compile.
		const FNestingGuard nesting(Depth);
		if (!nesting.TooDeep())
		{
			CopyNodeFields(copy);
		}
		copy->SourceName = source->SourceName;
		copy->SourceLump = source->SourceLump;
		copy->SourceLoc = source->SourceLoc;
		copy->NodeType = source->NodeType;
		return copy;
	}

	void CopyNodeFields(FNX_TreeNode* node)
	{
		switch (node->NodeType)
		{
		case NT_Class:
		{
			auto* n = static_cast<FNX_Class*>(node);
			Field(n->Body);
			Field(n->ParentName);
			Field(n->Replaces);
			Field(n->Sealed);
			break;
		}
		case NT_Struct:
			Field(static_cast<FNX_Struct*>(node)->Body);
			break;
		case NT_Enum:
		{
			// The constants are siblings of the enum in its member list and
			// come with that list.
			auto* n = static_cast<FNX_Enum*>(node);
			n->Elements = static_cast<FNX_ConstantDef*>(CopyList(n->Elements, false));
			break;
		}
		case NT_States:
		{
			auto* n = static_cast<FNX_States*>(node);
			Field(n->Body);
			Field(n->Flags);
			break;
		}
		case NT_StateGoto:
		{
			auto* n = static_cast<FNX_StateGoto*>(node);
			Field(n->Qualifier);
			Field(n->Label);
			Field(n->Offset);
			break;
		}
		case NT_StateLine:
		{
			auto* n = static_cast<FNX_StateLine*>(node);
			Field(n->Duration);
			Field(n->Offset);
			Field(n->Lights);
			Field(n->Action);
			break;
		}
		case NT_VarName:
			Field(static_cast<FNX_VarName*>(node)->ArraySize);
			break;
		case NT_VarInit:
		{
			auto* n = static_cast<FNX_VarInit*>(node);
			Field(n->ArraySize);
			Field(n->Init);
			break;
		}
		case NT_Type:
			Field(static_cast<FNX_Type*>(node)->ArraySize);
			break;
		case NT_BasicType:
		{
			auto* n = static_cast<FNX_BasicType*>(node);
			Field(n->ArraySize);
			Field(n->UserType);
			break;
		}
		case NT_MapType:
		{
			auto* n = static_cast<FNX_MapType*>(node);
			Field(n->ArraySize);
			Field(n->KeyType);
			Field(n->ValueType);
			break;
		}
		case NT_MapIteratorType:
		{
			auto* n = static_cast<FNX_MapIteratorType*>(node);
			Field(n->ArraySize);
			Field(n->KeyType);
			Field(n->ValueType);
			break;
		}
		case NT_DynArrayType:
		{
			auto* n = static_cast<FNX_DynArrayType*>(node);
			Field(n->ArraySize);
			Field(n->ElementType);
			break;
		}
		case NT_FuncPtrParamDecl:
			Field(static_cast<FNX_FuncPtrParamDecl*>(node)->Type);
			break;
		case NT_FuncPtrType:
		{
			auto* n = static_cast<FNX_FuncPtrType*>(node);
			Field(n->ArraySize);
			Field(n->RetType);
			Field(n->Params);
			break;
		}
		case NT_ClassType:
		{
			auto* n = static_cast<FNX_ClassType*>(node);
			Field(n->ArraySize);
			Field(n->Restriction);
			break;
		}
		case NT_ExprFuncCall:
		{
			auto* n = static_cast<FNX_ExprFuncCall*>(node);
			Field(n->Function);
			Field(n->Parameters);
			break;
		}
		case NT_ExprMemberAccess:
			Field(static_cast<FNX_ExprMemberAccess*>(node)->Left);
			break;
		case NT_ExprUnary:
			Field(static_cast<FNX_ExprUnary*>(node)->Operand);
			break;
		case NT_ExprBinary:
		{
			auto* n = static_cast<FNX_ExprBinary*>(node);
			Field(n->Left);
			Field(n->Right);
			break;
		}
		case NT_ExprTrinary:
		{
			auto* n = static_cast<FNX_ExprTrinary*>(node);
			Field(n->Test);
			Field(n->Left);
			Field(n->Right);
			break;
		}
		case NT_FuncParm:
			Field(static_cast<FNX_FuncParm*>(node)->Value);
			break;
		case NT_CompoundStmt:
			Field(static_cast<FNX_CompoundStmt*>(node)->Content);
			break;
		case NT_ReturnStmt:
			Field(static_cast<FNX_ReturnStmt*>(node)->Values);
			break;
		case NT_ExpressionStmt:
			Field(static_cast<FNX_ExpressionStmt*>(node)->Expression);
			break;
		case NT_IterationStmt:
		{
			auto* n = static_cast<FNX_IterationStmt*>(node);
			Field(n->LoopCondition);
			Field(n->LoopStatement);
			Field(n->LoopBumper);
			break;
		}
		case NT_IfStmt:
		{
			auto* n = static_cast<FNX_IfStmt*>(node);
			Field(n->Condition);
			Field(n->TruePath);
			Field(n->FalsePath);
			break;
		}
		case NT_SwitchStmt:
		{
			auto* n = static_cast<FNX_SwitchStmt*>(node);
			Field(n->Condition);
			Field(n->Content);
			break;
		}
		case NT_CaseStmt:
			Field(static_cast<FNX_CaseStmt*>(node)->Condition);
			break;
		case NT_AssignStmt:
		{
			auto* n = static_cast<FNX_AssignStmt*>(node);
			Field(n->Dests);
			Field(n->Sources);
			break;
		}
		case NT_AssignDeclStmt:
		{
			auto* n = static_cast<FNX_AssignDeclStmt*>(node);
			Field(n->Dests);
			Field(n->Sources);
			break;
		}
		case NT_LocalVarStmt:
		{
			auto* n = static_cast<FNX_LocalVarStmt*>(node);
			Field(n->Type);
			Field(n->Vars);
			break;
		}
		case NT_FuncParamDecl:
		{
			auto* n = static_cast<FNX_FuncParamDecl*>(node);
			Field(n->Type);
			Field(n->Default);
			break;
		}
		case NT_ConstantDef:
		{
			auto* n = static_cast<FNX_ConstantDef*>(node);
			Field(n->Value);
			Field(n->EnumType);
			break;
		}
		case NT_Declarator:
			Field(static_cast<FNX_Declarator*>(node)->Type);
			break;
		case NT_VarDeclarator:
		{
			auto* n = static_cast<FNX_VarDeclarator*>(node);
			Field(n->Type);
			Field(n->Names);
			break;
		}
		case NT_FuncDeclarator:
		{
			auto* n = static_cast<FNX_FuncDeclarator*>(node);
			Field(n->Type);
			Field(n->Params);
			Field(n->Body);
			Field(n->UseFlags);
			break;
		}
		case NT_Default:
			Field(static_cast<FNX_Default*>(node)->Content);
			break;
		case NT_FlagStmt:
			Field(static_cast<FNX_FlagStmt*>(node)->name);
			break;
		case NT_PropertyStmt:
		{
			auto* n = static_cast<FNX_PropertyStmt*>(node);
			Field(n->Prop);
			Field(n->Values);
			break;
		}
		case NT_VectorValue:
		{
			auto* n = static_cast<FNX_VectorValue*>(node);
			Field(n->X);
			Field(n->Y);
			Field(n->Z);
			Field(n->W);
			break;
		}
		case NT_DeclFlags:
			Field(static_cast<FNX_DeclFlags*>(node)->Id);
			break;
		case NT_ClassCast:
			Field(static_cast<FNX_ClassCast*>(node)->Parameters);
			break;
		case NT_FunctionPtrCast:
		{
			auto* n = static_cast<FNX_FunctionPtrCast*>(node);
			Field(n->PtrType);
			Field(n->Expr);
			break;
		}
		case NT_StaticArrayStatement:
		{
			auto* n = static_cast<FNX_StaticArrayStatement*>(node);
			Field(n->Type);
			Field(n->Values);
			break;
		}
		case NT_Property:
			Field(static_cast<FNX_Property*>(node)->Body);
			break;
		case NT_MixinDef:
			Field(static_cast<FNX_MixinDef*>(node)->Body);
			break;
		case NT_ArrayIterationStmt:
		{
			auto* n = static_cast<FNX_ArrayIterationStmt*>(node);
			Field(n->ItName);
			Field(n->ItArray);
			Field(n->LoopStatement);
			break;
		}
		case NT_MapIterationStmt:
		{
			auto* n = static_cast<FNX_MapIterationStmt*>(node);
			Field(n->ItKey);
			Field(n->ItValue);
			Field(n->ItMap);
			Field(n->LoopStatement);
			break;
		}
		case NT_BlockIterationStmt:
		{
			auto* n = static_cast<FNX_BlockIterationStmt*>(node);
			Field(n->ItBlock);
			Field(n->ItPos);
			Field(n->ItFlags);
			Field(n->BlockIteratorCall);
			Field(n->LoopStatement);
			break;
		}
		case NT_CastIterationStmt:
		{
			auto* n = static_cast<FNX_CastIterationStmt*>(node);
			Field(n->ItType);
			Field(n->ItVar);
			Field(n->ItIterator);
			Field(n->LoopStatement);
			break;
		}
		default:
			// The remaining kinds hold no nodes.
			break;
		}
	}

	FNX_AST* Tree;
	TMap<FNX_TreeNode*, FNX_TreeNode*> Copies;
	// The nodes being copied, one inside the other.
	int Depth = 0;
};

}

FNX_TreeNode* TreeNodeDeepCopy(FNX_AST* tree, FNX_TreeNode* node, bool copySiblings)
{
	TreeCopier copier(tree);
	return copier.CopyList(node, copySiblings);
}
