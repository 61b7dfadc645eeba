#pragma once
// The Fennic syntax tree: plain node records carved from one arena per tree,
// linked into circular sibling rings, shared by the parser, the dump and the
// compiler. Nodes have no virtual functions and no destructors; the tree dies
// with its arena.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "utility/fstring.h"
#include "utility/memory_arena.h"
#include "utility/name.h"
#include "utility/scanner.h"

class PType;
class PSymbol;
class PContainerType;
class PSymbolConst;
class FScanner;

enum EFNXTreeNodeType
{
	NT_Identifier,
	NT_Class,
	NT_Struct,
	NT_Enum,
	NT_EnumTerminator,
	NT_States,
	NT_StatePart,
	NT_StateLabel,
	NT_StateStop,
	NT_StateWait,
	NT_StateFail,
	NT_StateLoop,
	NT_StateGoto,
	NT_StateLine,
	NT_VarName,
	NT_VarInit,
	NT_Type,
	NT_BasicType,
	NT_MapType,
	NT_MapIteratorType,
	NT_DynArrayType,
	NT_FuncPtrParamDecl,
	NT_FuncPtrType,
	NT_ClassType,
	NT_Expression,
	NT_ExprID,
	NT_ExprTypeRef,
	NT_ExprConstant,
	NT_ExprFuncCall,
	NT_ExprMemberAccess,
	NT_ExprUnary,
	NT_ExprBinary,
	NT_ExprTrinary,
	NT_FuncParm,
	NT_Statement,
	NT_CompoundStmt,
	NT_ContinueStmt,
	NT_BreakStmt,
	NT_ReturnStmt,
	NT_ExpressionStmt,
	NT_IterationStmt,
	NT_IfStmt,
	NT_SwitchStmt,
	NT_CaseStmt,
	NT_AssignStmt,
	NT_AssignDeclStmt,
	NT_LocalVarStmt,
	NT_FuncParamDecl,
	NT_ConstantDef,
	NT_Declarator,
	NT_VarDeclarator,
	NT_FuncDeclarator,
	NT_Default,
	NT_FlagStmt,
	NT_PropertyStmt,
	NT_VectorValue,
	NT_DeclFlags,
	NT_ClassCast,
	NT_FunctionPtrCast,
	NT_StaticArrayStatement,
	NT_Property,
	NT_FlagDef,
	NT_MixinDef,
	NT_MixinStmt,
	NT_ArrayIterationStmt,
	NT_MapIterationStmt,
	NT_BlockIterationStmt,
	NT_CastIterationStmt,

	NUM_NT_TYPES
};

// Operation codes of expression nodes; 3, 10 and 62 are reserved.
enum EFNXExprType
{
	PEX_Nil = 0,
	PEX_ID = 1,
	PEX_Super = 2,
	PEX_ConstValue = 4,
	PEX_FuncCall = 5,
	PEX_ArrayAccess = 6,
	PEX_MemberAccess = 7,
	PEX_ClassCast = 8,
	PEX_FunctionPtrCast = 9,
	PEX_Vector = 11,
	PEX_PostInc = 12,
	PEX_PostDec = 13,
	PEX_PreInc = 14,
	PEX_PreDec = 15,
	PEX_Negate = 16,
	PEX_AntiNegate = 17,
	PEX_BitNot = 18,
	PEX_BoolNot = 19,
	PEX_SizeOf = 20,
	PEX_AlignOf = 21,
	PEX_Add = 22,
	PEX_Sub = 23,
	PEX_Mul = 24,
	PEX_Div = 25,
	PEX_Mod = 26,
	PEX_Pow = 27,
	PEX_CrossProduct = 28,
	PEX_DotProduct = 29,
	PEX_LeftShift = 30,
	PEX_RightShift = 31,
	PEX_URightShift = 32,
	PEX_Concat = 33,
	PEX_LT = 34,
	PEX_LTEQ = 35,
	PEX_GT = 36,
	PEX_GTEQ = 37,
	PEX_LTGTEQ = 38,
	PEX_Is = 39,
	PEX_EQEQ = 40,
	PEX_NEQ = 41,
	PEX_APREQ = 42,
	PEX_BitAnd = 43,
	PEX_BitOr = 44,
	PEX_BitXor = 45,
	PEX_BoolAnd = 46,
	PEX_BoolOr = 47,
	PEX_Assign = 48,
	PEX_AddAssign = 49,
	PEX_SubAssign = 50,
	PEX_MulAssign = 51,
	PEX_DivAssign = 52,
	PEX_ModAssign = 53,
	PEX_LshAssign = 54,
	PEX_RshAssign = 55,
	PEX_URshAssign = 56,
	PEX_AndAssign = 57,
	PEX_OrAssign = 58,
	PEX_XorAssign = 59,
	PEX_Scope = 60,
	PEX_Trinary = 61,

	PEX_COUNT_OF = 63
};

enum EFNXBuiltinType
{
	FNX_SInt8,
	FNX_UInt8,
	FNX_SInt16,
	FNX_UInt16,
	FNX_SInt32,
	FNX_UInt32,
	FNX_IntAuto,
	FNX_Bool,
	FNX_Float64,
	FNX_FloatAuto,
	FNX_String,
	FNX_Vector2,
	FNX_Vector3,
	FNX_Vector4,
	FNX_Name,
	FNX_Color,
	FNX_State,
	FNX_Sound,
	FNX_UserType,
	FNX_NativeType,
	FNX_Let,

	FNX_BuiltinTypeCount
};

enum EFNXFlags : uint32_t
{
	FNX_Native = 0x1,
	FNX_Static = 0x2,
	FNX_Private = 0x4,
	FNX_Protected = 0x8,
	FNX_Latent = 0x10,
	FNX_Final = 0x20,
	FNX_Meta = 0x40,
	FNX_Action = 0x80,
	FNX_Deprecated = 0x100,
	FNX_ReadOnly = 0x200,
	FNX_FuncConst = 0x400,
	FNX_Abstract = 0x800,
	FNX_Extension = 0x1000,
	FNX_Virtual = 0x2000,
	FNX_Override = 0x4000,
	FNX_Transient = 0x8000,
	FNX_VarArg = 0x10000,
	FNX_UIFlag = 0x20000,
	FNX_Play = 0x40000,
	FNX_ClearScope = 0x80000,
	FNX_VirtualScope = 0x100000,
	FNX_Version = 0x200000,
	FNX_Internal = 0x400000,
	FNX_Sealed = 0x800000,
	FNX_Unsafe = 0x1000000,
};

enum EFNXMixinType
{
	FNX_Mixin_Class = 0,
};

const char* GetMixinTypeString(int mixinType);

// Flag bits of state lines.
enum EFNXStateFlags : uint8_t
{
	STATE_Bright = 0x01,
	STATE_Fast = 0x02,
	STATE_Slow = 0x04,
	STATE_NoDelay = 0x08,
	STATE_CanRaise = 0x10,
};

// Flag bits of parameters.
enum EFNXParamFlags
{
	FNX_ParamIn = 0x1,
	FNX_ParamOut = 0x2,
	FNX_ParamOptional = 0x4,
};

// The name at a table index that a token or a constant carries. Names made
// after the predefined ones lie outside ENamedName's range, so the index is
// copied in rather than converted.
inline FName NameAtIndex(int index)
{
	static_assert(sizeof(FName) == sizeof(int) && std::is_trivially_copyable_v<FName>, "FName is one index");
	FName name;
	memcpy(static_cast<void*>(&name), &index, sizeof(index));
	return name;
}

// The value the scanner glue hands the parser with each token.
struct FNXToken
{
	union
	{
		int Int;
		double Float;
		FString* String;
	};
	int SourceLoc;

	FName Name() const { return NameAtIndex(Int); }
};

struct FNX_TreeNode
{
	FNX_TreeNode* SiblingNext;
	FNX_TreeNode* SiblingPrev;
	FString* SourceName;
	int32_t SourceLump;
	int32_t SourceLoc;
	int32_t NodeType;

	// A ring of one.
	void ResetSiblings() { SiblingNext = SiblingPrev = this; }
	FScriptPosition Position() const;
};

struct FNX_NamedNode : FNX_TreeNode
{
	FName NodeName;
	PSymbol* Symbol;
};

struct FNX_Expression;
struct FNX_ExprConstant;

struct FNX_TypeNode : FNX_TreeNode
{
	FNX_Expression* ArraySize;
};

struct FNX_Expression : FNX_TreeNode
{
	int32_t Operation;
	PType* Type;

	bool IsConstant() const { return Operation == PEX_ConstValue; }
};

struct FNX_Identifier : FNX_TreeNode
{
	FName Id;
};

struct FNX_Class : FNX_NamedNode
{
	uint32_t Flags;
	FNX_TreeNode* Body;
	PContainerType* Type;
	VersionInfo Version;
	FNX_Identifier* ParentName;
	FNX_Identifier* Replaces;
	FNX_Identifier* Sealed;
};

struct FNX_Struct : FNX_NamedNode
{
	uint32_t Flags;
	FNX_TreeNode* Body;
	PContainerType* Type;
	VersionInfo Version;
};

struct FNX_ConstantDef;

struct FNX_Enum : FNX_NamedNode
{
	int32_t EnumType;
	FNX_ConstantDef* Elements;
};

struct FNX_EnumTerminator : FNX_TreeNode
{
};

struct FNX_States : FNX_TreeNode
{
	FNX_TreeNode* Body;
	FNX_Identifier* Flags;
};

struct FNX_StatePart : FNX_TreeNode
{
};

struct FNX_StateLabel : FNX_StatePart
{
	FName Label;
};

struct FNX_StateStop : FNX_StatePart
{
};

struct FNX_StateWait : FNX_StatePart
{
};

struct FNX_StateFail : FNX_StatePart
{
};

struct FNX_StateLoop : FNX_StatePart
{
};

struct FNX_StateGoto : FNX_StatePart
{
	FNX_Identifier* Qualifier;
	FNX_Identifier* Label;
	FNX_Expression* Offset;
};

struct FNX_StateLine : FNX_StatePart
{
	FString* Sprite;
	uint8_t StateFlags;
	FString* Frames;
	FNX_Expression* Duration;
	FNX_Expression* Offset;
	FNX_ExprConstant* Lights;
	FNX_TreeNode* Action;
};

struct FNX_VarName : FNX_TreeNode
{
	FName Name;
	FNX_Expression* ArraySize;
};

struct FNX_VarInit : FNX_VarName
{
	FNX_Expression* Init;
	bool InitIsArray;
};

struct FNX_Type : FNX_TypeNode
{
};

struct FNX_BasicType : FNX_Type
{
	int32_t BasicType;
	FNX_Identifier* UserType;
	bool IsConst;
};

struct FNX_MapType : FNX_Type
{
	FNX_Type* KeyType;
	FNX_Type* ValueType;
};

struct FNX_MapIteratorType : FNX_Type
{
	FNX_Type* KeyType;
	FNX_Type* ValueType;
};

struct FNX_DynArrayType : FNX_Type
{
	FNX_Type* ElementType;
};

struct FNX_FuncPtrParamDecl : FNX_TreeNode
{
	FNX_Type* Type;
	int32_t Flags;
};

struct FNX_FuncPtrType : FNX_Type
{
	FNX_Type* RetType;
	FNX_FuncPtrParamDecl* Params;
	int32_t Scope;
};

struct FNX_ClassType : FNX_Type
{
	FNX_Identifier* Restriction;
};

struct FNX_ExprID : FNX_Expression
{
	FName Identifier;
};

struct FNX_ExprTypeRef : FNX_Expression
{
	PType* RefType;
};

struct FNX_ExprConstant : FNX_Expression
{
	union
	{
		FString* StringVal;
		int IntVal;
		unsigned UIntVal;
		double DoubleVal;
	};
};

struct FNX_FuncParm;

struct FNX_ExprFuncCall : FNX_Expression
{
	FNX_Expression* Function;
	FNX_FuncParm* Parameters;
};

struct FNX_ExprMemberAccess : FNX_Expression
{
	FNX_Expression* Left;
	FName Right;
};

struct FNX_ExprUnary : FNX_Expression
{
	FNX_Expression* Operand;
};

struct FNX_ExprBinary : FNX_Expression
{
	FNX_Expression* Left;
	FNX_Expression* Right;
};

struct FNX_ExprTrinary : FNX_Expression
{
	FNX_Expression* Test;
	FNX_Expression* Left;
	FNX_Expression* Right;
};

struct FNX_FuncParm : FNX_TreeNode
{
	FNX_Expression* Value;
	FName Label;
};

struct FNX_Statement : FNX_TreeNode
{
};

struct FNX_CompoundStmt : FNX_Statement
{
	FNX_Statement* Content;
};

struct FNX_ContinueStmt : FNX_Statement
{
};

struct FNX_BreakStmt : FNX_Statement
{
};

struct FNX_ReturnStmt : FNX_Statement
{
	FNX_Expression* Values;
};

struct FNX_ExpressionStmt : FNX_Statement
{
	FNX_Expression* Expression;
};

struct FNX_IterationStmt : FNX_Statement
{
	FNX_Expression* LoopCondition;
	FNX_Statement* LoopStatement;
	FNX_Statement* LoopBumper;
	int32_t CheckAt; // 0 before each pass, 1 after
};

struct FNX_IfStmt : FNX_Statement
{
	FNX_Expression* Condition;
	FNX_Statement* TruePath;
	FNX_Statement* FalsePath;
};

struct FNX_SwitchStmt : FNX_Statement
{
	FNX_Expression* Condition;
	FNX_Statement* Content;
};

struct FNX_CaseStmt : FNX_Statement
{
	FNX_Expression* Condition;
};

struct FNX_AssignStmt : FNX_Statement
{
	FNX_Expression* Dests;
	FNX_Expression* Sources;
	int32_t AssignOp;
};

struct FNX_AssignDeclStmt : FNX_Statement
{
	FNX_Identifier* Dests;
	FNX_Expression* Sources;
	int32_t AssignOp;
};

struct FNX_LocalVarStmt : FNX_Statement
{
	FNX_Type* Type;
	FNX_VarInit* Vars;
};

struct FNX_FuncParamDecl : FNX_TreeNode
{
	FNX_Type* Type;
	FNX_Expression* Default;
	FName Name;
	int32_t Flags;
};

struct FNX_ConstantDef : FNX_NamedNode
{
	FNX_Expression* Value;
	PSymbolConst* ConstSymbol;
	FNX_Enum* EnumType;
};

struct FNX_Declarator : FNX_TreeNode
{
	FNX_Type* Type;
	int32_t Flags;
	VersionInfo Version;
};

struct FNX_VarDeclarator : FNX_Declarator
{
	FNX_VarName* Names;
	FString* DeprecationMessage;
};

struct FNX_FuncDeclarator : FNX_Declarator
{
	FNX_FuncParamDecl* Params;
	FName Name;
	FNX_CompoundStmt* Body;
	FNX_Identifier* UseFlags;
	FString* DeprecationMessage;
};

struct FNX_Default : FNX_TreeNode
{
	FNX_TreeNode* Content;
};

struct FNX_FlagStmt : FNX_TreeNode
{
	FNX_Identifier* name;
	bool set;
};

struct FNX_PropertyStmt : FNX_TreeNode
{
	FNX_Identifier* Prop;
	FNX_Expression* Values;
};

struct FNX_VectorValue : FNX_Expression
{
	FNX_Expression* X;
	FNX_Expression* Y;
	FNX_Expression* Z;
	FNX_Expression* W;
};

struct FNX_DeclFlags : FNX_TreeNode
{
	FNX_Identifier* Id;
	FString* DeprecationMessage;
	VersionInfo Version;
	int32_t Flags;
};

struct FNX_ClassCast : FNX_Expression
{
	FName ClassName;
	FNX_FuncParm* Parameters;
};

struct FNX_FunctionPtrCast : FNX_Expression
{
	FNX_FuncPtrType* PtrType;
	FNX_Expression* Expr;
};

struct FNX_StaticArrayStatement : FNX_Statement
{
	FNX_Type* Type;
	FName Id;
	FNX_Expression* Values;
};

struct FNX_Property : FNX_NamedNode
{
	FNX_Identifier* Body;
};

struct FNX_FlagDef : FNX_NamedNode
{
	FName RefName;
	int32_t BitValue;
};

struct FNX_MixinDef : FNX_NamedNode
{
	FNX_TreeNode* Body;
	int32_t MixinType;
};

struct FNX_MixinStmt : FNX_TreeNode
{
	FName MixinName;
};

struct FNX_ArrayIterationStmt : FNX_Statement
{
	FNX_VarName* ItName;
	FNX_Expression* ItArray;
	FNX_Statement* LoopStatement;
};

struct FNX_MapIterationStmt : FNX_Statement
{
	FNX_VarName* ItKey;
	FNX_VarName* ItValue;
	FNX_Expression* ItMap;
	FNX_Statement* LoopStatement;
};

struct FNX_BlockIterationStmt : FNX_Statement
{
	FNX_VarName* ItBlock;
	FNX_VarName* ItPos;
	FNX_VarName* ItFlags;
	FNX_Expression* BlockIteratorCall;
	FNX_Statement* LoopStatement;
};

struct FNX_CastIterationStmt : FNX_Statement
{
	FNX_VarName* ItType;
	FNX_VarName* ItVar;
	FNX_Expression* ItIterator;
	FNX_Statement* LoopStatement;
};

// Splices the whole ring of node in at the end of list. A null node does
// nothing; a null list is a fault of the caller and ends the program.
void AppendTreeNodeSibling(FNX_TreeNode* list, FNX_TreeNode* node);

// The owner of a tree: its nodes and strings live in its arenas.
struct FNX_AST
{
	FSharedStringArena Strings;
	FMemArena SyntaxArena;
	FNX_TreeNode* TopNode = nullptr;
	VersionInfo ParseVersion;

	// A zeroed node of recordSize bytes, a ring of one; with a basis, placed
	// at the basis's source position.
	FNX_TreeNode* InitNode(size_t recordSize, int type, const FNX_TreeNode* basis);

	template<class T> T* NewNode(int type, const FNX_TreeNode* basis)
	{
		static_assert(std::is_trivially_copyable_v<T>, "tree nodes are copied as plain memory");
		return static_cast<T*>(InitNode(sizeof(T), type, basis));
	}
};

struct FNXParseState : FNX_AST
{
	int32_t FileNo = 0;
	FScanner* sc = nullptr;
	// The scanner's script name in the string arena, shared by its nodes.
	FString* ScriptName = nullptr;
	// Set when the parser gave up (no recovery point, or its stack hit the
	// cap): the rest of the input is dropped.
	bool InputDropped = false;

	// Positioned at the scanner's script and current line.
	FNX_TreeNode* InitNode(size_t recordSize, int type);

	template<class T> T* NewNode(int type)
	{
		static_assert(std::is_trivially_copyable_v<T>, "tree nodes are copied as plain memory");
		return static_cast<T*>(InitNode(sizeof(T), type));
	}
};

// A copy of node allocated in tree, with its whole sibling ring when
// copySiblings is set; shared sub-nodes stay shared. Null for null.
FNX_TreeNode* TreeNodeDeepCopy(FNX_AST* tree, FNX_TreeNode* node, bool copySiblings);

// Record size of a node type; 0 for a number outside the table.
size_t TreeNodeRecordSize(int nodeType);
