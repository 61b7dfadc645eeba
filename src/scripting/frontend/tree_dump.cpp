// The syntax-tree dump: one S-expression list per node, lines wrapped at 200
// columns with pending list openings carried to the new line.

#include "scripting/frontend/tree_dump.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "scripting/compiler/nesting_limit.h"
#include "scripting/vm/types.h"

namespace
{

class TreePrinter
{
public:
	std::string Text;
	// The nodes being printed, one inside the other.
	int NodeDepth = 0;

	void Open(const char* keyword)
	{
		const size_t length = keyword != nullptr ? strlen(keyword) : 0;
		CheckWrap(length + 1 + (NeedSpace ? 1 : 0));
		if (NeedSpace)
		{
			Text += ' ';
			OpenCount = 0;
		}
		Text += '(';
		OpenCount++;
		if (keyword != nullptr)
		{
			Text += keyword;
		}
		Column += length + 1 + (NeedSpace ? 1 : 0);
		Depth++;
		NeedSpace = keyword != nullptr;
	}

	void Close()
	{
		Text += ')';
		Column++;
		Depth--;
		NeedSpace = true;
	}

	void Add(const char* word, size_t length)
	{
		const size_t blank = NeedSpace ? 1 : 0;
		CheckWrap(length + blank);
		if (NeedSpace)
		{
			Text += ' ';
		}
		Text.append(word, length);
		Column += length + blank;
		NeedSpace = true;
	}

	void Add(const char* word) { Add(word, strlen(word)); }
	void Add(const FString& word) { Add(word.GetChars(), word.Len()); }

	void AddName(FName name)
	{
		const char* text = name.GetChars();
		const size_t length = strlen(text);
		CheckWrap(length + 2 + (NeedSpace ? 1 : 0));
		if (NeedSpace)
		{
			Text += ' ';
		}
		Text += '\'';
		Text += text;
		Text += '\'';
		// The blank before a name is not counted: dumps have always wrapped
		// at these columns.
		Column += length + 2;
		NeedSpace = true;
	}

	void AddInt(int value, bool isUnsigned = false)
	{
		FString word;
		if (isUnsigned)
		{
			word.Format("%uu", unsigned(value));
		}
		else
		{
			word.Format("%d", value);
		}
		Add(word);
	}

	void AddHex(unsigned value)
	{
		FString word;
		word.Format("%08x", value);
		Add(word);
	}

	void AddFloat(double value, bool single)
	{
		FString word;
		word.Format("%.4f", value);
		if (single)
		{
			word += 'f';
		}
		Add(word);
	}

	void Break()
	{
		// A line that holds only its indentation is not broken again.
		if (Column == Indentation())
		{
			return;
		}
		size_t carried = 0;
		if (NeedSpace)
		{
			OpenCount = 0;
		}
		else
		{
			carried = OpenCount;
			Text.resize(Text.size() - carried);
			Depth -= carried;
		}
		Text += '\n';
		Column = Indentation();
		NeedSpace = false;
		Text.append(Column, ' ');
		Text.append(carried, '(');
		Depth += carried;
	}

private:
	void CheckWrap(size_t length)
	{
		if (Column + length > WrapWidth)
		{
			Break();
		}
	}

	// Lines are indented by the nesting depth up to half the wrap width.
	// Deeper lists stay at that column: indented further, every item of a
	// deep tree would break its line and write a whole indentation, and the
	// dump grew with the square of the depth.
	size_t Indentation() const { return Depth < MaxIndentation ? Depth : MaxIndentation; }

	static constexpr size_t WrapWidth = 200;
	static constexpr size_t MaxIndentation = WrapWidth / 2;
	size_t Depth = 0;
	size_t Column = 0;
	size_t OpenCount = 0;
	bool NeedSpace = false;
};

const char* const BuiltinTypeNames[FNX_BuiltinTypeCount] = {
	"sint8", "uint8", "sint16", "uint16", "sint32", "uint32_t", "intauto", "bool", "float64", "floatauto", "string",
	"vector2", "vector3", "vector4", "name", "color", "state", "sound", "usertype", "nativetype", "let",
};

void PrintNodes(TreePrinter& out, FNX_TreeNode* node, bool newList = true, bool addBreaks = false);
void PrintNode(TreePrinter& out, FNX_TreeNode* node);

void PrintBuiltinType(TreePrinter& out, int type)
{
	if (type >= 0 && type < FNX_BuiltinTypeCount)
	{
		out.Add(BuiltinTypeNames[type]);
	}
	else
	{
		FString word;
		word.Format("bad-type-%u", unsigned(type));
		out.Add(word);
	}
}

void OpenExpression(TreePrinter& out, int operation)
{
	if (operation >= 0 && operation < PEX_COUNT_OF)
	{
		out.Open("expr");
		out.AddInt(operation);
	}
	else
	{
		FString keyword;
		keyword.Format("bad-pex-%u", unsigned(operation));
		out.Open(keyword.GetChars());
	}
}

const char* TypeRefName(PType* type)
{
	if (type == BuiltinInt8) return "sint8";
	if (type == BuiltinUInt8) return "uint8";
	if (type == BuiltinInt16) return "sint16";
	if (type == BuiltinInt32) return "sint32";
	if (type == BuiltinFloat32) return "float32";
	if (type == BuiltinFloat64) return "float64";
	if (type == BuiltinString) return "string";
	if (type == BuiltinName) return "name";
	if (type == BuiltinColor) return "color";
	if (type == BuiltinSound) return "sound";
	return "other";
}

void PrintStringConstant(TreePrinter& out, const FString& text)
{
	FString quoted = "\"";
	for (size_t i = 0; i < text.Len(); i++)
	{
		const unsigned char c = static_cast<unsigned char>(text[i]);
		if (c == '\\' || c == '"')
		{
			quoted += '\\';
			quoted += char(c);
		}
		else if (c < 32)
		{
			quoted.AppendFormat("\\x%02X", c);
		}
		else
		{
			quoted += char(c);
		}
	}
	quoted += '"';
	out.Add(quoted);
}

void PrintConstantValue(TreePrinter& out, FNX_ExprConstant* node)
{
	PType* type = node->Type;
	if (type == nullptr)
	{
		return;
	}
	if (type == BuiltinString)
	{
		if (node->StringVal != nullptr)
		{
			PrintStringConstant(out, *node->StringVal);
		}
	}
	else if (type == BuiltinFloat64)
	{
		out.AddFloat(node->DoubleVal, false);
	}
	else if (type == BuiltinFloat32)
	{
		out.AddFloat(node->DoubleVal, true);
	}
	else if (type == BuiltinName)
	{
		out.AddName(NameAtIndex(node->IntVal));
	}
	else if (type->isIntCompatible() && type != BuiltinNullPointer)
	{
		const bool isUnsigned = type->isInt() && static_cast<PInt*>(type)->IsUnsigned;
		out.AddInt(node->IntVal, isUnsigned);
	}
}

// "(var-name list ArraySize 'Name')" for the variables of a loop.
void PrintVarName(TreePrinter& out, FNX_VarName* node)
{
	if (node == nullptr)
	{
		out.Add("nil");
		return;
	}
	out.Open("var-name");
	PrintNodes(out, node->ArraySize);
	out.AddName(node->Name);
	out.Close();
}

// Classes, structs and mixins and their members other than declarations:
// enums, default blocks, properties, flags and static arrays.
bool PrintMemberNode(TreePrinter& out, FNX_TreeNode* node)
{
	switch (node->NodeType)
	{
	case NT_Class:
	{
		auto* n = static_cast<FNX_Class*>(node);
		out.Break();
		out.Open("class");
		out.AddName(n->NodeName);
		PrintNodes(out, n->ParentName);
		PrintNodes(out, n->Replaces);
		out.AddHex(n->Flags);
		PrintNodes(out, n->Body, false, true);
		break;
	}

	case NT_Struct:
	{
		auto* n = static_cast<FNX_Struct*>(node);
		out.Break();
		out.Open("struct");
		out.AddName(n->NodeName);
		PrintNodes(out, n->Body, false, true);
		break;
	}

	case NT_Enum:
	{
		auto* n = static_cast<FNX_Enum*>(node);
		out.Break();
		out.Open("enum");
		out.AddName(n->NodeName);
		PrintBuiltinType(out, n->EnumType);
		out.Add(n->Elements != nullptr ? "..." : "nil");
		break;
	}

	case NT_EnumTerminator:
		out.Open("enum-term");
		break;

	case NT_Default:
		out.Break();
		out.Open("default");
		PrintNodes(out, static_cast<FNX_Default*>(node)->Content, false, true);
		break;

	case NT_FlagStmt:
	{
		auto* n = static_cast<FNX_FlagStmt*>(node);
		out.Break();
		out.Open("flag-stmt");
		PrintNodes(out, n->name, false);
		out.AddInt(n->set ? 1 : 0);
		break;
	}

	case NT_PropertyStmt:
	{
		auto* n = static_cast<FNX_PropertyStmt*>(node);
		out.Break();
		out.Open("property-stmt");
		PrintNodes(out, n->Prop, false);
		PrintNodes(out, n->Values, false);
		break;
	}

	case NT_StaticArrayStatement:
	{
		auto* n = static_cast<FNX_StaticArrayStatement*>(node);
		out.Break();
		out.Open("static-array");
		out.AddName(n->Id);
		PrintNodes(out, n->Values, false, true);
		break;
	}

	case NT_Property:
	{
		auto* n = static_cast<FNX_Property*>(node);
		out.Break();
		out.Open("property");
		out.AddName(n->NodeName);
		PrintNodes(out, n->Body, false, true);
		break;
	}

	case NT_FlagDef:
	{
		auto* n = static_cast<FNX_FlagDef*>(node);
		out.Break();
		out.Open("flagdef");
		out.AddName(n->NodeName);
		out.AddName(n->RefName);
		out.AddInt(n->BitValue);
		break;
	}

	case NT_MixinDef:
	{
		auto* n = static_cast<FNX_MixinDef*>(node);
		out.Break();
		out.Open("mixin-def");
		out.AddName(n->NodeName);
		PrintNodes(out, n->Body);
		break;
	}

	case NT_MixinStmt:
		out.Break();
		out.Open("mixin-stmt");
		out.AddName(static_cast<FNX_MixinStmt*>(node)->MixinName);
		break;

	default:
		return false;
	}
	return true;
}

// Declarations of constants, variables, functions and their parameters.
bool PrintDeclarationNode(TreePrinter& out, FNX_TreeNode* node)
{
	switch (node->NodeType)
	{
	case NT_Identifier:
		out.Open("identifier");
		out.AddName(static_cast<FNX_Identifier*>(node)->Id);
		break;

	case NT_VarName:
	{
		auto* n = static_cast<FNX_VarName*>(node);
		out.Open("var-name");
		PrintNodes(out, n->ArraySize);
		out.AddName(n->Name);
		break;
	}

	case NT_VarInit:
	{
		auto* n = static_cast<FNX_VarInit*>(node);
		out.Open("var-init");
		PrintNodes(out, n->ArraySize);
		PrintNodes(out, n->Init);
		if (n->InitIsArray) out.Add("array");
		out.AddName(n->Name);
		break;
	}

	case NT_FuncParamDecl:
	{
		auto* n = static_cast<FNX_FuncParamDecl*>(node);
		out.Break();
		out.Open("func-param-decl");
		PrintNodes(out, n->Type);
		out.AddName(n->Name);
		out.AddHex(unsigned(n->Flags));
		PrintNodes(out, n->Default);
		break;
	}

	case NT_ConstantDef:
	{
		auto* n = static_cast<FNX_ConstantDef*>(node);
		out.Break();
		out.Open("constant-def");
		out.AddName(n->NodeName);
		PrintNodes(out, n->Value, false);
		break;
	}

	case NT_Declarator:
	{
		auto* n = static_cast<FNX_Declarator*>(node);
		out.Break();
		out.Open("declarator");
		out.AddHex(unsigned(n->Flags));
		PrintNodes(out, n->Type);
		break;
	}

	case NT_VarDeclarator:
	{
		auto* n = static_cast<FNX_VarDeclarator*>(node);
		out.Break();
		out.Open("var-declarator");
		out.AddHex(unsigned(n->Flags));
		PrintNodes(out, n->Type);
		PrintNodes(out, n->Names);
		break;
	}

	case NT_FuncDeclarator:
	{
		auto* n = static_cast<FNX_FuncDeclarator*>(node);
		out.Break();
		out.Open("func-declarator");
		out.AddHex(unsigned(n->Flags));
		PrintNodes(out, n->UseFlags);
		PrintNodes(out, n->Type);
		out.AddName(n->Name);
		PrintNodes(out, n->Params);
		PrintNodes(out, n->Body, false);
		break;
	}

	case NT_DeclFlags:
	{
		auto* n = static_cast<FNX_DeclFlags*>(node);
		out.Break();
		out.Open("decl-flags");
		out.AddHex(unsigned(n->Flags));
		PrintNodes(out, n->Id);
		break;
	}

	default:
		return false;
	}
	return true;
}

// A states block and its labels, lines and flow statements.
bool PrintStatesNode(TreePrinter& out, FNX_TreeNode* node)
{
	switch (node->NodeType)
	{
	case NT_States:
	{
		auto* n = static_cast<FNX_States*>(node);
		out.Break();
		out.Open("states");
		PrintNodes(out, n->Flags, false, true);
		PrintNodes(out, n->Body, false, true);
		break;
	}

	case NT_StatePart:
		out.Open("state-part");
		break;

	case NT_StateStop:
		out.Open("state-stop");
		break;

	case NT_StateWait:
		out.Open("state-wait");
		break;

	case NT_StateFail:
		out.Open("state-fail");
		break;

	case NT_StateLoop:
		out.Open("state-loop");
		break;

	case NT_StateLabel:
		out.Open("state-label");
		out.AddName(static_cast<FNX_StateLabel*>(node)->Label);
		break;

	case NT_StateGoto:
	{
		auto* n = static_cast<FNX_StateGoto*>(node);
		out.Open("state-goto");
		PrintNodes(out, n->Qualifier);
		PrintNodes(out, n->Label);
		PrintNodes(out, n->Offset);
		break;
	}

	case NT_StateLine:
	{
		auto* n = static_cast<FNX_StateLine*>(node);
		out.Open("state-line");
		out.Add(n->Sprite != nullptr ? *n->Sprite : FString("nil"));
		PrintNodes(out, n->Duration);
		if (n->StateFlags & STATE_NoDelay) out.Add("nodelay");
		if (n->StateFlags & STATE_Bright) out.Add("bright");
		if (n->StateFlags & STATE_Fast) out.Add("fast");
		if (n->StateFlags & STATE_Slow) out.Add("slow");
		if (n->StateFlags & STATE_CanRaise) out.Add("canraise");
		out.Add(n->Frames != nullptr ? *n->Frames : FString("nil"));
		PrintNodes(out, n->Offset);
		PrintNodes(out, n->Action, false);
		break;
	}

	default:
		return false;
	}
	return true;
}

// Type nodes.
bool PrintTypeNode(TreePrinter& out, FNX_TreeNode* node)
{
	switch (node->NodeType)
	{
	case NT_Type:
		out.Open("bad-type");
		PrintNodes(out, static_cast<FNX_Type*>(node)->ArraySize);
		break;

	case NT_BasicType:
	{
		auto* n = static_cast<FNX_BasicType*>(node);
		out.Open("basic-type");
		PrintNodes(out, n->ArraySize);
		PrintBuiltinType(out, n->BasicType);
		if (n->BasicType == FNX_UserType || n->BasicType == FNX_NativeType)
		{
			if (n->BasicType == FNX_NativeType) out.Add("@");
			PrintNodes(out, n->UserType, false);
		}
		break;
	}

	case NT_MapType:
	case NT_MapIteratorType:
	{
		// Both records hold the same fields in the same places.
		auto* n = static_cast<FNX_MapType*>(node);
		out.Open(node->NodeType == NT_MapType ? "map-type" : "map-iterator-type");
		PrintNodes(out, n->ArraySize);
		PrintNodes(out, n->KeyType);
		PrintNodes(out, n->ValueType);
		break;
	}

	case NT_DynArrayType:
	{
		auto* n = static_cast<FNX_DynArrayType*>(node);
		out.Open("dyn-array-type");
		PrintNodes(out, n->ArraySize);
		PrintNodes(out, n->ElementType);
		break;
	}

	case NT_FuncPtrParamDecl:
	{
		auto* n = static_cast<FNX_FuncPtrParamDecl*>(node);
		out.Break();
		out.Open("func-ptr-param-decl");
		PrintNodes(out, n->Type);
		out.AddHex(unsigned(n->Flags));
		break;
	}

	case NT_FuncPtrType:
	{
		auto* n = static_cast<FNX_FuncPtrType*>(node);
		out.Break();
		out.Open("func-ptr-type");
		PrintNodes(out, n->RetType);
		PrintNodes(out, n->Params);
		out.AddHex(unsigned(n->Scope));
		break;
	}

	case NT_ClassType:
	{
		auto* n = static_cast<FNX_ClassType*>(node);
		out.Open("class-type");
		PrintNodes(out, n->ArraySize);
		PrintNodes(out, n->Restriction);
		break;
	}

	default:
		return false;
	}
	return true;
}

// Expressions and call arguments.
bool PrintExpressionNode(TreePrinter& out, FNX_TreeNode* node)
{
	switch (node->NodeType)
	{
	case NT_Expression:
		OpenExpression(out, static_cast<FNX_Expression*>(node)->Operation);
		break;

	case NT_ExprID:
		out.Open("expr-id");
		out.AddName(static_cast<FNX_ExprID*>(node)->Identifier);
		break;

	case NT_ExprTypeRef:
		out.Open("expr-type-ref");
		out.Add(TypeRefName(static_cast<FNX_ExprTypeRef*>(node)->RefType));
		break;

	case NT_ExprConstant:
		out.Open("expr-const");
		PrintConstantValue(out, static_cast<FNX_ExprConstant*>(node));
		break;

	case NT_ExprFuncCall:
	{
		auto* n = static_cast<FNX_ExprFuncCall*>(node);
		out.Open("expr-func-call");
		PrintNodes(out, n->Function);
		PrintNodes(out, n->Parameters, false);
		break;
	}

	case NT_ExprMemberAccess:
	{
		auto* n = static_cast<FNX_ExprMemberAccess*>(node);
		out.Open("expr-member-access");
		PrintNodes(out, n->Left);
		out.AddName(n->Right);
		break;
	}

	case NT_ExprUnary:
	{
		auto* n = static_cast<FNX_ExprUnary*>(node);
		OpenExpression(out, n->Operation);
		PrintNodes(out, n->Operand, false);
		break;
	}

	case NT_ExprBinary:
	{
		auto* n = static_cast<FNX_ExprBinary*>(node);
		OpenExpression(out, n->Operation);
		PrintNodes(out, n->Left);
		PrintNodes(out, n->Right);
		break;
	}

	case NT_ExprTrinary:
	{
		auto* n = static_cast<FNX_ExprTrinary*>(node);
		OpenExpression(out, n->Operation);
		PrintNodes(out, n->Test);
		PrintNodes(out, n->Left);
		PrintNodes(out, n->Right);
		break;
	}

	case NT_VectorValue:
	{
		auto* n = static_cast<FNX_VectorValue*>(node);
		OpenExpression(out, n->Operation);
		PrintNodes(out, n->X);
		PrintNodes(out, n->Y);
		PrintNodes(out, n->Z);
		PrintNodes(out, n->W);
		break;
	}

	case NT_FuncParm:
	{
		auto* n = static_cast<FNX_FuncParm*>(node);
		out.Break();
		out.Open("func-parm");
		out.AddName(n->Label);
		PrintNodes(out, n->Value, false);
		break;
	}

	case NT_ClassCast:
	{
		auto* n = static_cast<FNX_ClassCast*>(node);
		out.Open("expr-class-cast");
		out.AddName(n->ClassName);
		PrintNodes(out, n->Parameters, false);
		break;
	}

	case NT_FunctionPtrCast:
	{
		auto* n = static_cast<FNX_FunctionPtrCast*>(node);
		out.Open("expr-func-ptr-cast");
		PrintNodes(out, n->PtrType, false);
		PrintNodes(out, n->Expr, false);
		break;
	}

	default:
		return false;
	}
	return true;
}

// Statements other than the for-each loops.
bool PrintStatementNode(TreePrinter& out, FNX_TreeNode* node)
{
	switch (node->NodeType)
	{
	case NT_Statement:
		out.Open("statement");
		break;

	case NT_CompoundStmt:
		out.Break();
		out.Open("compound-stmt");
		PrintNodes(out, static_cast<FNX_CompoundStmt*>(node)->Content, false, true);
		break;

	case NT_ContinueStmt:
		out.Break();
		out.Open("continue-stmt");
		break;

	case NT_BreakStmt:
		out.Break();
		out.Open("break-stmt");
		break;

	case NT_ReturnStmt:
		out.Break();
		out.Open("return-stmt");
		PrintNodes(out, static_cast<FNX_ReturnStmt*>(node)->Values, false);
		break;

	case NT_ExpressionStmt:
		out.Break();
		out.Open("expression-stmt");
		PrintNodes(out, static_cast<FNX_ExpressionStmt*>(node)->Expression, false);
		break;

	case NT_IterationStmt:
	{
		auto* n = static_cast<FNX_IterationStmt*>(node);
		out.Break();
		out.Open("iteration-stmt");
		out.Add(n->CheckAt == 0 ? "start" : "end");
		out.Break();
		PrintNodes(out, n->LoopCondition);
		out.Break();
		PrintNodes(out, n->LoopBumper);
		out.Break();
		PrintNodes(out, n->LoopStatement);
		break;
	}

	case NT_IfStmt:
	{
		auto* n = static_cast<FNX_IfStmt*>(node);
		out.Break();
		out.Open("if-stmt");
		PrintNodes(out, n->Condition);
		out.Break();
		PrintNodes(out, n->TruePath);
		out.Break();
		PrintNodes(out, n->FalsePath);
		break;
	}

	case NT_SwitchStmt:
	{
		auto* n = static_cast<FNX_SwitchStmt*>(node);
		out.Break();
		out.Open("switch-stmt");
		PrintNodes(out, n->Condition);
		out.Break();
		PrintNodes(out, n->Content, false);
		break;
	}

	case NT_CaseStmt:
		out.Break();
		out.Open("case-stmt");
		PrintNodes(out, static_cast<FNX_CaseStmt*>(node)->Condition, false);
		break;

	case NT_AssignStmt:
	{
		auto* n = static_cast<FNX_AssignStmt*>(node);
		out.Open("assign-stmt");
		PrintNodes(out, n->Dests);
		PrintNodes(out, n->Sources);
		break;
	}

	case NT_AssignDeclStmt:
	{
		auto* n = static_cast<FNX_AssignDeclStmt*>(node);
		out.Open("assign-stmt-decl");
		PrintNodes(out, n->Dests);
		PrintNodes(out, n->Sources);
		break;
	}

	case NT_LocalVarStmt:
	{
		auto* n = static_cast<FNX_LocalVarStmt*>(node);
		out.Open("local-var-stmt");
		PrintNodes(out, n->Type);
		PrintNodes(out, n->Vars);
		break;
	}

	default:
		return false;
	}
	return true;
}

// A for-each loop: its variables' names, the iterated expression, the body.
void PrintIteration(TreePrinter& out, const char* tag, std::initializer_list<FNX_VarName*> names,
	FNX_TreeNode* iterated, FNX_TreeNode* body)
{
	out.Break();
	out.Open(tag);
	for (FNX_VarName* name : names)
	{
		PrintVarName(out, name);
		out.Break();
	}
	PrintNodes(out, iterated);
	out.Break();
	PrintNodes(out, body);
}

// The four for-each loops.
bool PrintIterationNode(TreePrinter& out, FNX_TreeNode* node)
{
	switch (node->NodeType)
	{
	case NT_ArrayIterationStmt:
	{
		auto* n = static_cast<FNX_ArrayIterationStmt*>(node);
		PrintIteration(out, "array-iteration-stmt", {n->ItName}, n->ItArray, n->LoopStatement);
		break;
	}

	case NT_MapIterationStmt:
	{
		auto* n = static_cast<FNX_MapIterationStmt*>(node);
		PrintIteration(out, "map-iteration-stmt", {n->ItKey, n->ItValue}, n->ItMap, n->LoopStatement);
		break;
	}

	case NT_BlockIterationStmt:
	{
		auto* n = static_cast<FNX_BlockIterationStmt*>(node);
		PrintIteration(out, "block-iteration-stmt", {n->ItBlock, n->ItPos, n->ItFlags}, n->BlockIteratorCall,
			n->LoopStatement);
		break;
	}

	case NT_CastIterationStmt:
	{
		auto* n = static_cast<FNX_CastIterationStmt*>(node);
		PrintIteration(out, "cast-iteration-stmt", {n->ItType, n->ItVar}, n->ItIterator, n->LoopStatement);
		break;
	}

	default:
		return false;
	}
	return true;
}

void PrintNode(TreePrinter& out, FNX_TreeNode* node)
{
	// A tree too deep to walk is cut: the conversion refuses it with its
	// error, and the dump, a reader's aid, shows where it stops.
	const FNestingGuard nesting(out.NodeDepth);
	if (nesting.TooDeep())
	{
		out.Add("...");
		return;
	}
	if (!PrintMemberNode(out, node) && !PrintDeclarationNode(out, node) && !PrintStatesNode(out, node)
		&& !PrintTypeNode(out, node) && !PrintExpressionNode(out, node) && !PrintStatementNode(out, node)
		&& !PrintIterationNode(out, node))
	{
		out.Open("unknown-node-type");
		out.AddInt(node->NodeType);
	}
	out.Close();
}

void PrintNodes(TreePrinter& out, FNX_TreeNode* node, bool newList, bool addBreaks)
{
	if (node == nullptr)
	{
		out.Add("nil");
		return;
	}
	if (newList)
	{
		out.Open(nullptr);
	}
	FNX_TreeNode* p = node;
	do
	{
		if (addBreaks)
		{
			out.Break();
		}
		PrintNode(out, p);
		p = p->SiblingNext;
	} while (p != node);
	if (newList)
	{
		out.Close();
	}
}

}

FString FNX_PrintAST(FNX_TreeNode* root)
{
	TreePrinter out;
	PrintNodes(out, root);
	return FString(out.Text.c_str(), out.Text.size());
}
