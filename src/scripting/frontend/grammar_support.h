#pragma once
// What the actions of the generated Fennic parser build nodes with. Included
// only by the parser that lemon generates from fennic_grammar.y.

#include <cstdint>

#include "scripting/frontend/syntax_tree.h"
#include "scripting/vm/types.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/tarray.h"

// A version string of a class, struct or declaration flag, kept in a form the
// parser's value union can hold.
struct PlainVersion
{
	uint16_t major;
	uint16_t minor;
	uint32_t revision;

	void Set(const FNXToken& text);
	VersionInfo Get() const { return VersionInfo(major, minor, revision); }
};

struct ClassFlagsBlock
{
	uint32_t Flags;
	FNX_Identifier* Replaces;
	FNX_Identifier* Sealed;
	PlainVersion Version;
};

struct StateOptionsBlock
{
	uint8_t Flags;
	FNX_Expression* Offset;
	FNX_ExprConstant* Lights;
};

// What follows the return types of a declaration: variable names or a
// function (neither after an error).
struct DeclaratorRest
{
	FNX_VarName* VarNames;
	FNX_FuncDeclarator* FuncDecl;
	int SourceLoc;
};

template<class T> T* NewNode(FNXParseState* stat, int type, const FNXToken& token)
{
	T* node = stat->NewNode<T>(type);
	node->SourceLoc = token.SourceLoc;
	return node;
}

template<class T> T* NewNode(FNXParseState* stat, int type, const FNX_TreeNode* position)
{
	T* node = stat->NewNode<T>(type);
	node->SourceLoc = position->SourceLoc;
	return node;
}

// The list with node appended, or node when there is no list yet.
template<class T, class U> T* AppendOrStart(T* list, U* node)
{
	if (list == nullptr)
	{
		return node;
	}
	AppendTreeNodeSibling(list, node);
	return list;
}

// A node that an error alternative left out is required here.
template<class T> T* Need(T* node)
{
	if (node == nullptr)
	{
		I_Error("Fatal parse error");
	}
	return node;
}

inline FNXToken BuiltinToken(const FNXToken& token, int builtinType)
{
	FNXToken result = token;
	result.Int = builtinType;
	return result;
}

inline FNXToken FlagToken(const FNXToken& token, uint32_t flag)
{
	FNXToken result = token;
	result.Int = int(flag);
	return result;
}

VersionInfo ParseVersionText(const char* text);

FNX_Identifier* NewIdentifier(FNXParseState* stat, const FNXToken& position, FName name);
FNX_ExprID* NewExprID(FNXParseState* stat, const FNXToken& identifier);
FNX_ExprConstant* NewStringConstant(FNXParseState* stat, const FNXToken& text);
FNX_ExprConstant* NewIntConstant(FNXParseState* stat, const FNXToken& position, PType* type, int value);
FNX_Type* NewBasicType(FNXParseState* stat, const FNXToken& position, int builtinType, FNX_Identifier* userType, bool isConst);
FNX_Expression* NewBinary(FNXParseState* stat, int operation, FNX_Expression* left, FNX_Expression* right);
FNX_Expression* NewUnary(FNXParseState* stat, int operation, FNX_Expression* operand, const FNX_TreeNode* position);
FNX_Expression* NewUnary(FNXParseState* stat, int operation, FNX_Expression* operand, const FNXToken& position);
FNX_Expression* NegateOrWrap(FNXParseState* stat, const FNXToken& position, FNX_Expression* operand);
FNX_Expression* PlusOrWrap(FNXParseState* stat, const FNXToken& position, FNX_Expression* operand);
FNX_Expression* NewVector(FNXParseState* stat, const FNXToken& position, FNX_Expression* x, FNX_Expression* y,
	FNX_Expression* z, FNX_Expression* w);
FNX_ExpressionStmt* NewExpressionStatement(FNXParseState* stat, FNX_Expression* expression);
FNX_Expression* LoopCondition(FNXParseState* stat, const FNXToken& whileOrUntil, FNX_Expression* condition);
FNX_VarInit* NewVarInit(FNXParseState* stat, const FNXToken& name, FNX_Expression* arraySize, FNX_Expression* init,
	bool initIsArray);
FNX_FuncParamDecl* NewParam(FNXParseState* stat, int flags, FNX_Type* type, const FNXToken& name,
	FNX_Expression* defaultValue);
FNX_StaticArrayStatement* NewStaticArrayStatement(FNXParseState* stat, const FNXToken& position, FNX_Type* type,
	FName name, FNX_Expression* values);
FNX_DeclFlags* AddDeclFlag(FNXParseState* stat, FNX_DeclFlags* flags, const FNXToken& position, uint32_t flag);
FNX_Declarator* FinishDeclarator(FNXParseState* stat, FNX_DeclFlags* flags, FNX_Type* types, const DeclaratorRest& rest);
FNX_Enum* FinishEnum(FNXParseState* stat, const FNXToken& position, FName name, int enumType,
	FNX_ConstantDef* constants, const FNXToken& closing);
void CheckDoubleClose(FNXParseState* stat, const FNXToken& closing);

// Resolves and queues the file an include statement names.
void AddInclude(FNX_ExprConstant* path);

void ReportSyntaxError(FNXParseState* stat, int terminal, const TArray<int>& expected);
void ReportStackOverflow(FNXParseState* stat);
