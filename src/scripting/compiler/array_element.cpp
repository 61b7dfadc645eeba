#include "scripting/compiler/array_element.h"

#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/variables.h"

namespace
{

bool IsFieldNode(const FxExpression* node)
{
	const EFxType kind = node->ExprType;
	return kind == EFX_ClassMember || kind == EFX_StructMember || kind == EFX_GlobalVariable ||
		kind == EFX_StackVariable;
}

bool Releasable(const ExpEmit& emit)
{
	return !emit.Fixed && !emit.Konst;
}

}

FxArrayElement::FxArrayElement(FxExpression* base, FxExpression* index, bool nobound)
	: FxExpression(EFX_ArrayElement, base->ScriptPosition), Array(base), index(index), noboundscheck(nobound)
{
}

FxArrayElement::~FxArrayElement()
{
	delete Array;
	delete index;
}

FxExpression* FxArrayElement::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	Array = Array->Resolve(ctx);
	if (Array == nullptr)
	{
		delete this;
		return nullptr;
	}
	index = index->Resolve(ctx);
	if (index == nullptr)
	{
		delete this;
		return nullptr;
	}
	if (index->IsFloat())
	{
		index = (new FxIntCast(index, ctx.FromDecorate))->Resolve(ctx);
		if (index == nullptr)
		{
			delete this;
			return nullptr;
		}
	}
	if (!index->ValueType->isIntCompatible())
	{
		ScriptPosition.Message(SevError, "Array index must be integer");
		delete this;
		return nullptr;
	}

	PType* arraytype = Array->ValueType;
	if (arraytype->isPointer())
	{
		arraytype = static_cast<PPointer*>(arraytype)->PointeeType;
		arrayispointer = true;
	}
	if (arraytype == nullptr || arraytype->TypeTableKind != NAME_Array)
	{
		ScriptPosition.Message(SevError, "'[]' can only be used with arrays.");
		delete this;
		return nullptr;
	}
	auto* fixed = static_cast<PArray*>(arraytype);
	PType* elementtype = fixed->Element;

	if (index->isConstant() && !arrayispointer)
	{
		const unsigned indexval = unsigned(static_cast<FxConstant*>(index)->GetValue().GetInt());
		if (indexval >= fixed->Count)
		{
			ScriptPosition.Message(SevError, "Array index out of bounds");
			delete this;
			return nullptr;
		}
		if (IsFieldNode(Array))
		{
			// A constant element of an array field is a field of its own: the
			// index is checked now, so no bound is emitted.
			auto* holder = static_cast<FxMemberBase*>(Array);
			auto* element = new PField(NAME_None, elementtype, holder->membervar->Flags,
				holder->membervar->Offset + size_t(indexval) * fixed->Stride);
			if (Array->ExprType == EFX_StackVariable)
			{
				static_cast<FxStackVariable*>(holder)->ReplaceField(element);
			}
			else
			{
				holder->membervar = element;
			}
			holder->isresolved = false;
			Array = nullptr;
			delete this;
			return holder->Resolve(ctx);
		}
	}

	ValueType = elementtype;
	if (!Array->RequestAddress(ctx, &AddressWritable))
	{
		ScriptPosition.Message(SevError, "Unable to dereference array.");
		delete this;
		return nullptr;
	}
	return this;
}

bool FxArrayElement::RequestAddress(FCompileContext&, bool* writable)
{
	AddressRequested = true;
	if (writable != nullptr)
	{
		*writable = AddressWritable;
	}
	return true;
}

ExpEmit FxArrayElement::Emit(VMFunctionBuilder* build)
{
	PType* arraytype = Array->ValueType;
	if (arrayispointer)
	{
		if (!arraytype->isPointer())
		{
			ScriptPosition.Message(SevError, "Internal error when generating code for array access");
			return ExpEmit();
		}
		arraytype = static_cast<PPointer*>(arraytype)->PointeeType;
	}
	auto* fixed = static_cast<PArray*>(arraytype);
	const unsigned elementSize = fixed->Stride;
	ExpEmit start = Array->Emit(build);

	if (index->isConstant())
	{
		const int offset = static_cast<FxConstant*>(index)->GetValue().GetInt() * int(elementSize);
		if (AddressRequested)
		{
			if (offset == 0)
			{
				return start;
			}
			ExpEmit address = start.Fixed ? ExpEmit(build, REGT_POINTER) : start;
			build->Emit(OP_ADDA_RK, address.RegNum, start.RegNum, int(build->GetConstantInt(offset)));
			return address;
		}
		ExpEmit value(build, ValueType->RegType, ValueType->RegCount);
		build->Emit(ValueType->LoadOp, value.RegNum, start.RegNum, int(build->GetConstantInt(offset)));
		if (Releasable(start))
		{
			start.Free(build);
		}
		return value;
	}

	ExpEmit indexv = index->Emit(build);
	if (!noboundscheck)
	{
		if (fixed->Count < 65536)
		{
			build->Emit(OP_BOUND, indexv.RegNum, int(fixed->Count));
		}
		else
		{
			build->Emit(OP_BOUND_K, indexv.RegNum, int(build->GetConstantInt(int(fixed->Count))));
		}
	}
	ExpEmit offset = indexv;
	if (elementSize > 1)
	{
		if (indexv.Fixed)
		{
			offset = ExpEmit(build, REGT_INT);
		}
		if ((elementSize & (elementSize - 1)) == 0)
		{
			int shift = 0;
			while ((1u << shift) < elementSize)
			{
				shift++;
			}
			build->Emit(OP_SLL_RI, offset.RegNum, indexv.RegNum, shift);
		}
		else
		{
			build->Emit(OP_MUL_RK, offset.RegNum, indexv.RegNum, int(build->GetConstantInt(int(elementSize))));
		}
	}

	ExpEmit result;
	if (AddressRequested)
	{
		result = ExpEmit(build, REGT_POINTER);
		build->Emit(OP_ADDA_RR, result.RegNum, start.RegNum, offset.RegNum);
	}
	else
	{
		result = ExpEmit(build, ValueType->RegType, ValueType->RegCount);
		// The register-offset form of each load follows its constant-offset form.
		build->Emit(ValueType->LoadOp + 1, result.RegNum, start.RegNum, offset.RegNum);
	}
	if (Releasable(offset))
	{
		offset.Free(build);
	}
	else if (Releasable(indexv))
	{
		indexv.Free(build);
	}
	if (Releasable(start))
	{
		start.Free(build);
	}
	return result;
}
