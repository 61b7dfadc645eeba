#include "scripting/compiler/type_casts.h"

#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"

FxFloatCast::FxFloatCast(FxExpression* x) : FxExpression(EFX_FloatCast, x->ScriptPosition), basex(x)
{
	ValueType = BuiltinFloat64;
}

FxFloatCast::~FxFloatCast()
{
	delete basex;
}

FxExpression* FxFloatCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	basex = basex->Resolve(ctx);
	if (basex == nullptr)
	{
		delete this;
		return nullptr;
	}
	if (basex->IsFloat() && basex->ValueType->RegCount == 1)
	{
		FxExpression* x = basex;
		x->ValueType = ValueType;
		basex = nullptr;
		delete this;
		return x;
	}
	if (!basex->IsNumeric())
	{
		ScriptPosition.Message(SevError, "Numeric type expected");
		delete this;
		return nullptr;
	}
	if (basex->isConstant())
	{
		FxExpression* x = new FxConstant(static_cast<FxConstant*>(basex)->GetValue().GetFloat(), ScriptPosition);
		delete this;
		return x;
	}
	return this;
}

ExpEmit FxFloatCast::Emit(VMFunctionBuilder* build)
{
	ExpEmit from = basex->Emit(build);
	from.Free(build);
	ExpEmit to(build, REGT_FLOAT);
	const bool isUnsigned = basex->ValueType->isInt() && static_cast<PInt*>(basex->ValueType)->IsUnsigned;
	build->Emit(OP_CAST, to.RegNum, from.RegNum, isUnsigned ? CAST_U2F : CAST_I2F);
	return to;
}
