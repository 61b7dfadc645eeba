#pragma once
// The expression tree of the script compiler: the node base FxExpression and
// its kinds, the node arena, the emit result ExpEmit, constants, vector and
// quaternion literals, and the lookup of the compiler's built-in natives.
//
// Every function body is a tree of nodes. Resolve checks and folds a node
// against an FCompileContext and answers the node to use in its place:
// itself, a replacement (the node deletes itself after detaching what it
// hands on), or null after reporting an error (the node deletes itself and
// its children). Emit then writes the node's code through a
// VMFunctionBuilder.

#include <cstddef>
#include <cstdint>

#include "utility/fstring.h"
#include "utility/memory_arena.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "utility/tarray.h"
#include "scripting/vm/compiler_hooks.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"

class FCompileContext;
class VMFunction;
class VMFunctionBuilder;

// Node kinds: nodes test each other's kind through this code instead of
// run-time type queries. Several classes share a code; the codes marked
// unused have no class.
enum EFxType : int32_t
{
	EFX_Expression = 0,
	EFX_Identifier = 1,
	EFX_MemberIdentifier = 2,
	EFX_ClassDefaults = 3,
	EFX_Constant = 4,
	EFX_BoolCast = 5,
	EFX_IntCast = 6,
	EFX_FloatCast = 7,
	EFX_NameCast = 8,
	EFX_StringCast = 9,
	EFX_ColorCast = 10,
	EFX_SoundCast = 11,
	EFX_TranslationCast = 12,
	EFX_TypeCast = 13,
	EFX_PlusSign = 14,
	EFX_MinusSign = 15,
	EFX_UnaryNotBitwise = 16,
	EFX_UnaryNotBoolean = 17,
	EFX_SizeAlign = 18,
	EFX_PreIncrDecr = 19,
	EFX_PostIncrDecr = 20,
	EFX_Assign = 21,
	EFX_AssignSelf = 22,
	EFX_Binary = 23,
	EFX_BinaryLogical = 24,
	EFX_DotCross = 25,
	EFX_Conditional = 26,
	EFX_Abs = 27,
	EFX_ATan2 = 28,
	EFX_ATan2Vec = 29,
	EFX_New = 30,
	EFX_MinMax = 31,
	EFX_Random = 32,
	EFX_RandomPick = 33,
	EFX_Unused34 = 34,
	EFX_Random2 = 35,
	EFX_ClassMember = 36,
	EFX_StructMember = 37,
	EFX_LocalVariable = 38,
	EFX_Self = 39,
	EFX_ArrayElement = 40,
	EFX_FunctionCall = 41,
	EFX_MemberFunctionCall = 42,
	EFX_ActionSpecialCall = 43,
	EFX_FlopFunctionCall = 44,
	EFX_VMFunctionCall = 45,
	EFX_Sequence = 46,
	EFX_Unused47 = 47,
	EFX_IfStatement = 48,
	EFX_Unused49 = 49,
	EFX_WhileLoop = 50,
	EFX_DoWhileLoop = 51,
	EFX_ForLoop = 52,
	EFX_ForEachLoop = 53,
	EFX_TwoArgForEachLoop = 54,
	EFX_ThreeArgForEachLoop = 55,
	EFX_TypedForEachLoop = 56,
	EFX_JumpStatement = 57,
	EFX_ReturnStatement = 58,
	EFX_ClassTypeCast = 59,
	EFX_ClassPtrCast = 60,
	EFX_FunctionPtrCast = 61,
	EFX_StateByIndex = 62,
	EFX_RuntimeStateIndex = 63,
	EFX_MultiNameState = 64,
	EFX_Unused65 = 65,
	EFX_Nop = 66,
	EFX_LocalVariableDeclaration = 67,
	EFX_SwitchStatement = 68,
	EFX_CaseStatement = 69,
	EFX_VectorValue = 70,
	EFX_Unused71 = 71,
	EFX_VectorBuiltin = 72,
	EFX_TypeCheck = 73,
	EFX_DynamicCast = 74,
	EFX_GlobalVariable = 75,
	EFX_Super = 76,
	EFX_StackVariable = 77,
	EFX_MultiAssign = 78,
	EFX_MultiAssignDecl = 79,
	EFX_StaticArray = 80,
	EFX_StaticArrayVariable = 81,
	EFX_CVar = 82,
	EFX_NamedNode = 83,
	EFX_GetClass = 84,
	EFX_GetParentClass = 85,
	EFX_GetClassName = 86,
	EFX_IsAbstract = 87,
	EFX_StrLen = 88,
	EFX_ColorLiteral = 89,
	EFX_GetDefaultByType = 90,
	EFX_FontCast = 91,
	EFX_LocalArrayDeclaration = 92,
	EFX_OutVarDereference = 93,
	EFX_ToVector = 94,
	EFX_COUNT
};

// Nodes are never freed one by one: they come from this arena, deleting a
// node only runs its destructors, and FFunctionBuildList::Build empties the
// arena after the last function.
class FNodeArena : public FMemArena
{
public:
	static constexpr size_t BlockBytes = 65536;

	FNodeArena() : FMemArena(BlockBytes) {}
	bool HoldsBlocks() const { return TopBlock != nullptr || FreeBlocks != nullptr; }
};
extern FNodeArena FxAlloc;

// Where a value ends up after emission: registers of one kind, or a
// constant-pool index.
struct ExpEmit
{
	ExpEmit() = default;
	ExpEmit(int reg, int type, bool konst = false, bool fixed = false)
		: RegNum(uint16_t(reg)), RegType(uint8_t(type)), Konst(konst), Fixed(fixed)
	{
	}
	// count consecutive registers of the kind from the builder; a failed
	// allocation leaves register 65535, which every emission refuses.
	ExpEmit(VMFunctionBuilder* build, int type, int count = 1);

	void Free(VMFunctionBuilder* build);
	void Reuse(VMFunctionBuilder* build);

	uint16_t RegNum = 0;
	uint8_t RegType = REGT_NIL;
	uint8_t RegCount = 1;
	bool Konst = false;
	bool Fixed = false;
	bool Final = false;
	bool Target = false;
};

// The operand-type code of param, result and ret for a value.
int EncodeRegType(ExpEmit reg);

class FxExpression
{
protected:
	FxExpression(EFxType type, const FScriptPosition& pos) : ScriptPosition(pos), ExprType(type) {}

public:
	static void* operator new(size_t size) { return FxAlloc.Alloc(size); }
	static void operator delete(void*) {}

	virtual ~FxExpression() = default;
	FxExpression(const FxExpression&) = delete;
	FxExpression& operator=(const FxExpression&) = delete;

	virtual FxExpression* Resolve(FCompileContext& ctx);
	virtual bool isConstant() const { return false; }
	virtual bool RequestAddress(FCompileContext& ctx, bool* writable);
	virtual PPrototype* ReturnProto();
	virtual VMFunction* GetDirectFunction(PFunction* callingfunc, const VersionInfo& ver) { return nullptr; }
	virtual bool CheckReturn() { return false; }
	virtual int GetBitValue() { return -1; }
	virtual ExpEmit Emit(VMFunctionBuilder* build);
	// Emits a test that jumps when the value is zero (or, inverted, when it
	// is not); the jumps go onto patchspots_no for the caller to patch.
	virtual void EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>& patchspots_yes,
		TArray<size_t>& patchspots_no);

	void EmitStatement(VMFunctionBuilder* build);

	// Resolves an operand the node owns, in place; false when it failed (it
	// is then gone and null), so that the node fails in turn.
	static bool ResolveOperand(FxExpression*& operand, FCompileContext& ctx);
	// The end of a failed resolve: the node deletes itself with what it owns.
	FxExpression* Fail();
	// The node hands its place to a replacement that no longer depends on
	// it: the node is deleted and the replacement resolved in its stead.
	FxExpression* ReplaceWith(FxExpression* replacement, FCompileContext& ctx);
	// Registers for a result computed over an operand: the operand's own
	// when they are temporary, fresh ones of its kind when the operand is a
	// constant or a variable that must keep its value.
	static ExpEmit ResultRegisterFor(VMFunctionBuilder* build, const ExpEmit& operand);

	bool IsNumeric() const { return ValueType != nullptr && ValueType->RegCount == 1 && ValueType->IsArithmetic(); }
	bool IsFloat() const { return ValueType != nullptr && ValueType->isFloat(); }
	bool IsVector() const;
	bool IsResolved() const { return isresolved; }

	FScriptPosition ScriptPosition;
	PType* ValueType = nullptr;
	bool isresolved = false;
	bool NeedResult = true;
	const EFxType ExprType;
};

class FxNop : public FxExpression
{
public:
	explicit FxNop(const FScriptPosition& pos);
	ExpEmit Emit(VMFunctionBuilder* build) override { return ExpEmit(); }
};

// A constant value and its type. Strings are kept apart from the slot.
struct ExpVal
{
	PType* Type = nullptr;
	union
	{
		int Int;
		double Float;
		void* pointer;
	};
	FString String;

	ExpVal() : pointer(nullptr) {}

	int GetInt() const;
	double GetFloat() const;
	FString GetString() const;
	void* GetPointer() const;
	bool GetBool() const { return Type != nullptr && Type->RegType == REGT_FLOAT ? Float != 0 : GetInt() != 0; }
};

class FxConstant : public FxExpression
{
public:
	FxConstant(bool val, const FScriptPosition& pos);
	FxConstant(int val, const FScriptPosition& pos);
	FxConstant(unsigned val, const FScriptPosition& pos);
	FxConstant(double val, const FScriptPosition& pos);
	FxConstant(FName val, const FScriptPosition& pos);
	FxConstant(const FString& val, const FScriptPosition& pos);
	FxConstant(const char* val, const FScriptPosition& pos);
	FxConstant(const ExpVal& val, const FScriptPosition& pos);
	// A pointer value of the given pointer type (class, font, null...).
	FxConstant(PType* type, void* pointer, const FScriptPosition& pos);

	static FxExpression* MakeConstant(PSymbol* sym, const FScriptPosition& pos);

	bool isConstant() const override { return true; }
	ExpEmit Emit(VMFunctionBuilder* build) override;

	const ExpVal& GetValue() const { return value; }
	// Gives the value a new type (a conversion that keeps the bits).
	void SetType(PType* type)
	{
		value.Type = type;
		ValueType = type;
	}
	void SetPointer(PType* type, void* pointer)
	{
		SetType(type);
		value.pointer = pointer;
	}

private:
	ExpVal value;
};

// The value of a node known to be an FxConstant.
inline const ExpVal& ConstantOf(FxExpression* x)
{
	return static_cast<FxConstant*>(x)->GetValue();
}

// Resolves a conversion wrapped around an operand and stores the result in
// the operand's place; false when the conversion failed (and freed itself).
inline bool ResolveConversion(FxExpression*& operand, FxExpression* conversion, FCompileContext& ctx)
{
	operand = conversion->Resolve(ctx);
	return operand != nullptr;
}

inline bool IsClassType(PType* type)
{
	return type != nullptr && type->TypeTableKind == NAME_Object;
}

// Up to four components; a component that is itself a vector literal is
// spliced into this one while resolving.
class FxVectorValue : public FxExpression
{
public:
	FxVectorValue(FxExpression* x, FxExpression* y, FxExpression* z, FxExpression* w, const FScriptPosition& sc);
	~FxVectorValue() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* xyzw[4];
	bool isConst = false;
};

class FxQuaternionValue : public FxVectorValue
{
public:
	using FxVectorValue::FxVectorValue;
	FxExpression* Resolve(FCompileContext& ctx) override;
};

// The compiler's natives are functions of the root class Object; null when
// the name is absent or names something that is not a function.
PFunction* FindBuiltinFunction(FName funcname);
