#pragma once
// Conversions of one value to one basic type: Bool, the 32-bit integers,
// Float64, Name, String, Color, Sound, TranslationID and the font pointer.
// Each folds constant operands, steps aside when the operand already fits and
// otherwise emits one conversion instruction.

#include "scripting/compiler/expression.h"

// A plain integer type: one of the sized integers, not Bool, Name, Color,
// Sound or an id type.
bool IsPlainIntType(PType* type);
// Any of the six vector types, of either precision.
bool IsAnyVectorType(PType* type);
// Any of the three quaternion types.
bool IsQuaternionType(PType* type);

// Puts a constant operand into a new register of its kind, for
// instructions that read registers only.
void LoadIfConstant(VMFunctionBuilder* build, ExpEmit& emit);

// Gives an operand's registers back unless they are a constant, a variable's
// own registers or nothing at all.
void ReleaseOperand(VMFunctionBuilder* build, ExpEmit& emit);

class FxBoolCast : public FxExpression
{
public:
	FxBoolCast(FxExpression* x, bool needvalue = true);
	~FxBoolCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	void EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>& patchspots_yes,
		TArray<size_t>& patchspots_no) override;

	FxExpression* basex;
	bool NeedValue;
};

class FxIntCast : public FxExpression
{
public:
	FxIntCast(FxExpression* x, bool nowarn, bool explicitly = false, bool isunsigned = false);
	~FxIntCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
	bool NoWarn;
	bool Explicit;
};

// A value read at its own width and used as a wider type of the same
// register kind (a 16-bit field as an int, a single-precision field as a
// double): the register already holds the widened value.
class FxWidened : public FxExpression
{
public:
	FxWidened(FxExpression* operand, PType* type);
	~FxWidened() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Operand;
};

// Any numeric value to Float64; constants fold.
class FxFloatCast : public FxExpression
{
public:
	explicit FxFloatCast(FxExpression* x);
	~FxFloatCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
};

class FxNameCast : public FxExpression
{
public:
	FxNameCast(FxExpression* x, bool explicitly = false);
	~FxNameCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
	bool Explicit;
};

class FxStringCast : public FxExpression
{
public:
	explicit FxStringCast(FxExpression* x);
	~FxStringCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
};

class FxColorCast : public FxExpression
{
public:
	explicit FxColorCast(FxExpression* x);
	~FxColorCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
};

class FxSoundCast : public FxExpression
{
public:
	explicit FxSoundCast(FxExpression* x);
	~FxSoundCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
};

class FxTranslationCast : public FxExpression
{
public:
	explicit FxTranslationCast(FxExpression* x);
	~FxTranslationCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
};

// Always replaces itself: fonts are only known by constant names.
class FxFontCast : public FxExpression
{
public:
	explicit FxFontCast(FxExpression* x);
	~FxFontCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;

	FxExpression* basex;
};
