#pragma once
// FNXCompiler: turns the syntax tree of one Fennic translation unit into
// classes, structs, enums, constants, fields and function declarations, and
// queues every function body with the function build list. The game's
// compiler derives from it for actor defaults, properties, flags and states.

#include <cstdint>
#include <span>

#include "scripting/compiler/expression.h"
#include "scripting/frontend/syntax_tree.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "utility/tarray.h"

class DObject;
class PClass;
class FCompileContext;
class FxCompoundStatement;
struct FNX_FunctionWork;

// One struct declaration (or, as the base of FNX_ClassWorkItem, one class
// declaration) with its members sorted by kind, in source order.
struct FNX_StructWork
{
	FNX_StructWork() = default;
	FNX_StructWork(FNX_Struct* strct, FNX_Class* outerDef, PSymbolTreeNode* symbol)
		: strct(strct), OuterDef(outerDef), node(symbol)
	{
	}
	virtual ~FNX_StructWork() = default;
	FNX_StructWork(const FNX_StructWork&) = delete;
	FNX_StructWork& operator=(const FNX_StructWork&) = delete;

	FName NodeName() const { return strct->NodeName; }
	PContainerType* Type() const { return strct->Type; }

	// The names declared here, for redefinition checks.
	PSymbolTable TreeNodes;
	FNX_Struct* strct = nullptr;
	FNX_Class* OuterDef = nullptr;
	PClass* Outer = nullptr;
	PSymbolTreeNode* node = nullptr;
	TArray<FNX_Enum*> Enums;
	TArray<FNX_ConstantDef*> Constants;
	TArray<FNX_VarDeclarator*> Fields;
	TArray<FNX_FuncDeclarator*> Functions;
	TArray<FNX_StaticArrayStatement*> Arrays;
	TArray<FNX_FlagDef*> FlagDefs;
};

struct FNX_ClassWorkItem : public FNX_StructWork
{
	FNX_ClassWorkItem(FNX_Class* cls, PSymbolTreeNode* symbol)
		: FNX_StructWork(reinterpret_cast<FNX_Struct*>(cls), nullptr, symbol), cls(cls)
	{
	}

	PClassType* ClassType() const { return static_cast<PClassType*>(cls->Type); }

	FNX_Class* cls;
	TArray<FNX_Default*> Defaults;
	TArray<FNX_States*> States;
	TArray<FNX_Property*> Properties;
	// A class's flag definitions: the struct list of the base stays empty.
	TArray<FNX_FlagDef*> ClassFlagDefs;
};

struct FNX_MixinWorkItem
{
	FNX_MixinWorkItem(FNX_MixinDef* mixin, PSymbolTreeNode* symbol) : mixin(mixin), node(symbol) {}

	PSymbolTable TreeNodes;
	FNX_MixinDef* mixin;
	PSymbolTreeNode* node;
};

// One constant waiting for its value.
struct FNX_ConstantWork
{
	FNX_ConstantDef* node = nullptr;
	PContainerType* Outer = nullptr;
	PSymbolTable* Outputtable = nullptr;
	ExpVal constval;
};

// A declaration qualifier and the variable flag it gives.
struct FNX_QualifierFlag
{
	uint32_t qualifier;
	uint32_t varflag;
};

// The variable flags that the qualifiers of a declaration give by table.
inline uint32_t QualifierFlags(uint32_t qualifiers, std::span<const FNX_QualifierFlag> table)
{
	uint32_t varflags = 0;
	for (const FNX_QualifierFlag& entry : table)
	{
		if ((qualifiers & entry.qualifier) != 0)
		{
			varflags |= entry.varflag;
		}
	}
	return varflags;
}

// The vector and quaternion types, which are structs but live in registers.
inline bool IsVectorLike(const PType* type)
{
	return type == BuiltinVector2 || type == BuiltinVector3 || type == BuiltinVector4 || type == BuiltinQuat
		|| type == BuiltinFVector2 || type == BuiltinFVector3 || type == BuiltinFVector4 || type == BuiltinFQuat;
}

// A parameter of this type is passed as a pointer to it (VARF_Ref): structs
// other than the vectors, maps, their iterators and dynamic arrays.
inline bool PassedByReference(const PType* type)
{
	const FName kind = type->TypeTableKind;
	return (kind == NAME_Struct && !IsVectorLike(type)) || kind == NAME_Map || kind == NAME_MapIterator
		|| kind == NAME_DynArray;
}

// Readers of an already converted expression for the property handlers;
// each wraps the expression in a cast and resolves it.
int GetIntConst(FxExpression* ex, FCompileContext& ctx);
double GetFloatConst(FxExpression* ex, FCompileContext& ctx);
VMFunction* GetFuncConst(FxExpression* ex, FCompileContext& ctx);

class FNXCompiler
{
public:
	FNXCompiler(FNX_AST& tree, DObject* outer, PSymbolTable& symbols, PNamespace* outnamespace, int lumpnum,
		const VersionInfo& ver);
	virtual ~FNXCompiler();
	FNXCompiler(const FNXCompiler&) = delete;
	FNXCompiler& operator=(const FNXCompiler&) = delete;

	// Runs every phase and answers the number of errors counted since the
	// compiler was made.
	virtual int Compile();

	// Bits 0 to 20 of a declaration flag word by name, joined by ", ".
	static FString FlagsToString(uint32_t flags);

protected:
	virtual int CheckActionKeyword(FNX_FuncDeclarator* func, uint32_t& varflags, int useflags, FNX_StructWork* work);
	virtual bool PrepareMetaData(PClass* type);
	virtual void SetImplicitArgs(TArray<PType*>* args, TArray<uint32_t>* argflags, TArray<FName>* argnames,
		PContainerType* cls, uint32_t funcflags, int useflags);
	virtual void InitDefaults();

	// Messages at a node: "file, line N: text", counted.
	void MessageV(FNX_TreeNode* node, const char* prefix, const char* msg, va_list ap);
	void Error(FNX_TreeNode* node, const char* msg, ...) __attribute__((format(printf, 3, 4)));
	void Warn(FNX_TreeNode* node, const char* msg, ...) __attribute__((format(printf, 3, 4)));

	PSymbolTreeNode* AddTreeNode(FName name, FNX_TreeNode* node, PSymbolTable* treenodes, bool searchparents = false);
	bool FileInRootArchive() const;

	// Sorting of the tree's declarations into work records.
	void ProcessClass(FNX_Class* node, PSymbolTreeNode* tnode);
	void ProcessStruct(FNX_Struct* node, PSymbolTreeNode* tnode, FNX_Class* outer);
	// The members a class body and a struct body share: constants, enums,
	// fields, functions and static arrays. Other kinds are left alone.
	void ProcessStructMember(FNX_StructWork* work, FNX_TreeNode* node, FNX_Enum*& currentEnum);
	void ProcessMixin(FNX_MixinDef* node, PSymbolTreeNode* tnode);
	FNX_MixinWorkItem* ResolveMixinStmt(FNX_MixinStmt* mixinStmt, EFNXMixinType type);

	// Types.
	void CreateClassTypes();
	// The steps of CreateClassTypes for one class, and the tables linked
	// once all are made.
	PClass* WrittenParentClass(FNX_ClassWorkItem* c);
	void CreateClassType(FNX_ClassWorkItem* c, PClass* parent);
	void BindNativeClass(FNX_ClassWorkItem* c, PClass* parent);
	void DeriveScriptClass(FNX_ClassWorkItem* c, PClass* parent);
	void ApplyClassQualifiers(FNX_ClassWorkItem* c, PClass* me);
	void SetClassScope(FNX_ClassWorkItem* c, PClass* parent, PClass* me);
	void PublishClass(FNX_ClassWorkItem* c);
	void LinkClassTables();
	void CreateStructTypes();
	TArray<FNX_StructWork*> OrderStructs();
	void AddStruct(TArray<FNX_StructWork*>& new_order, FNX_StructWork* struct_def);
	FNX_StructWork* StructTypeToWork(const PStruct* type) const;
	PType* DetermineType(PType* outertype, FNX_TreeNode* field, FName name, FNX_Type* ztype, bool allowarraytypes,
		bool formember);
	// The kinds of type DetermineType tells apart; each answers the error
	// type after its message.
	PType* BasicTypeOf(PType* outertype, FNX_TreeNode* field, FName name, FNX_BasicType* btype, bool formember);
	PType* MapTypeOf(PType* outertype, FNX_TreeNode* field, FName name, FNX_Type* ztype);
	PType* DynArrayTypeOf(PType* outertype, FNX_TreeNode* field, FName name, FNX_DynArrayType* ztype);
	PType* FunctionPointerTypeOf(PType* outertype, FNX_TreeNode* field, FName name, FNX_FuncPtrType* fn);
	PType* ClassPointerTypeOf(PType* outertype, FNX_TreeNode* field, FNX_ClassType* ctype);
	PType* ResolveUserType(PType* outertype, FNX_BasicType* type, FNX_Identifier* id, PSymbolTable* sym, bool nativetype);
	static FString UserTypeName(FNX_BasicType* type);

	// Constants, enums and array sizes.
	void CompileAllConstants();
	void CopyConstants(TArray<FNX_ConstantWork>& dest, TArray<FNX_ConstantDef*>& Constants, PContainerType* cls,
		PSymbolTable* ot);
	bool CompileConstant(FNX_ConstantWork* def);
	void AddConstant(FNX_ConstantWork& constant);
	void CompileArrays(FNX_StructWork* work);
	PType* ResolveArraySize(PType* baseType, FNX_Expression* arraysize, PContainerType* cls, bool* nosize);
	int IntConstFromNode(FNX_TreeNode* node, PContainerType* cls);
	FString StringConstFromNode(FNX_TreeNode* node, PContainerType* cls);
	const char* GetStringConst(FxExpression* ex, FCompileContext& ctx);

	// Fields.
	void CompileAllFields();
	bool CompileFields(PContainerType* type, TArray<FNX_VarDeclarator*>& Fields, PClass* Outer,
		PSymbolTable* TreeNodes, bool forstruct, bool hasnativechildren = false);
	// The steps of CompileFields for one declaration and each of its names;
	// the two adders answer false when the compile of the fields must stop.
	uint32_t FieldVarFlags(PContainerType* type, FNX_VarDeclarator* field, FName firstName, bool forstruct);
	bool AddFieldName(PContainerType* type, FNX_VarDeclarator* field, FNX_VarName* name, PType* fieldtype,
		uint32_t varflags, bool hasnativechildren);
	bool AddNativeFieldName(PContainerType* type, FNX_VarDeclarator* field, FNX_VarName* name, PType* fieldtype,
		uint32_t varflags, PField*& created);

	// Functions.
	void InitFunctions();
	void CompileFunction(FNX_StructWork* c, FNX_FuncDeclarator* f, bool forclass);
	// The steps of CompileFunction, in the order it takes them.
	void CompileReturnTypes(FNX_FunctionWork& fw);
	int ActionUseFlags(FNX_FuncDeclarator* f);
	uint32_t DeclaredFunctionFlags(PContainerType* owner, uint32_t declared) const;
	void CheckFunctionQualifiers(FNX_FunctionWork& fw);
	// False when the declaration is dropped.
	bool BindNativeFunction(FNX_FunctionWork& fw);
	void CompileParameters(FNX_FunctionWork& fw);
	void CompileDefaultValue(FNX_FunctionWork& fw, FNX_FuncParamDecl* p, PType* type, unsigned firstSlot,
		int elementcount);
	// False when the declaration is dropped.
	bool QueueFunctionBody(FNX_FunctionWork& fw, PFunction* sym);
	// virtualParent: the parent class's function of the same name, if any.
	void AddVirtualFunction(FNX_FunctionWork& fw, PFunction::Variant& variant, PFunction* virtualParent,
		bool exactReturn, bool relaxedPointers);
	void OverrideVirtualFunction(FNX_FunctionWork& fw, PFunction::Variant& variant, int vindex,
		PFunction* virtualParent);

	// Conversion of statements and expressions into expression nodes.
	FxCompoundStatement* ConvertAST(PContainerType* cclass, FNX_TreeNode* ast);
	FxExpression* ConvertImplicitScopeNode(FNX_TreeNode* node, FNX_Statement* nested);
	FxExpression* ConvertNode(FNX_TreeNode* node, bool substitute = false);
	// The table from node kind to expression node, one level of ConvertNode.
	FxExpression* ConvertNodeOfKind(FNX_TreeNode* node, bool substitute);
	TDeletingArray<FxExpression*>& ConvertNodeList(TDeletingArray<FxExpression*>& args, FNX_TreeNode* head);
	FxExpression* ConvertLocalVariables(FNX_LocalVarStmt* loc);
	FxExpression* ConvertConstant(FNX_ExprConstant* cnst);
	FxExpression* ConvertFunctionCall(FNX_ExprFuncCall* fcall);
	FxExpression* ConvertUnary(FNX_ExprUnary* unary);
	FxExpression* ConvertBinary(FNX_ExprBinary* binary);
	FxExpression* ConvertLoop(FNX_IterationStmt* iter);
	FxExpression* ConvertForEach(FNX_TreeNode* ast);
	FxExpression* ConvertMultiAssignment(FNX_TreeNode* ast);
	FxExpression* ConvertClassCast(FNX_ClassCast* cast);
	FxExpression* ErrorPlaceholder(FNX_TreeNode* node);
	// A node past the nesting limit: reported once for the tree being
	// converted, which is then dropped whole.
	FxExpression* RefuseTooDeep(FNX_TreeNode* node);
	VersionInfo ScriptVersion() const { return mVersion; }

	FNXParseState* AST;
	DObject* Outer;
	PSymbolTable* GlobalTreeNodes;
	PNamespace* OutNamespace;
	int Lump;
	VersionInfo mVersion;
	PContainerType* ConvertClass = nullptr;
	// Nodes being converted, one inside the other; whether the tree now
	// being converted was refused; how many trees were refused in all.
	int ConvertDepth = 0;
	bool ConvertRefused = false;
	unsigned NestingRefusals = 0;

	TArray<FNX_ConstantDef*> Constants;
	TArray<FNX_StructWork*> Structs;
	TArray<FNX_ClassWorkItem*> Classes;
	TArray<FNX_MixinWorkItem*> Mixins;
	// Classes looked at while their types were made, parents first: what
	// that sorting cost, countable.
	unsigned ClassVisits = 0;
};
