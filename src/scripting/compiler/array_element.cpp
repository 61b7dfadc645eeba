#include "scripting/compiler/array_element.h"

#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/variables.h"
#include "scripting/vm/dynamic_array_type.h"

namespace
{

bool IsFieldNode(const FxExpression* node)
{
	const EFxType kind = node->ExprType;
	return kind == EFX_ClassMember || kind == EFX_StructMember || kind == EFX_GlobalVariable ||
		kind == EFX_StackVariable;
}

// Arrays whose address, and so whose count, is known only at run time.
bool CountIsBehindPointer(const FxExpression* node)
{
	return node->ExprType == EFX_ArrayElement || node->ExprType == EFX_OutVarDereference ||
		(node->ExprType == EFX_LocalVariable && static_cast<const FxLocalVariable*>(node)->Variable != nullptr &&
			(static_cast<const FxLocalVariable*>(node)->Variable->VarFlags & VARF_Out));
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
	if (!ResolveOperand(Array, ctx) || !ResolveOperand(index, ctx))
	{
		return Fail();
	}
	if (Array->ValueType->isPointer() &&
		static_cast<PPointer*>(Array->ValueType)->PointeeType->TypeTableKind == NAME_DynArray)
	{
		Array = new FxOutVarDereference(Array, Array->ScriptPosition);
		if (!ResolveOperand(Array, ctx))
		{
			return Fail();
		}
	}
	if (index->IsFloat())
	{
		index = new FxIntCast(index, ctx.FromDecorate);
		if (!ResolveOperand(index, ctx))
		{
			return Fail();
		}
	}
	if (!index->ValueType->isIntCompatible())
	{
		ScriptPosition.Message(SevError, "Array index must be integer");
		return Fail();
	}

	PType* arraytype = Array->ValueType;
	PType* elementtype = nullptr;
	if (arraytype->TypeTableKind == NAME_DynArray)
	{
		// A dynamic array's storage is a native array: data pointer, then
		// the count.
		elementtype = static_cast<PDynArray*>(arraytype)->Element;
		arraytype = NewStaticArray(elementtype);
		Array->ValueType = NewPointer(arraytype);
		arrayispointer = true;
	}
	else
	{
		if (arraytype->isPointer())
		{
			arraytype = static_cast<PPointer*>(arraytype)->PointeeType;
			arrayispointer = true;
		}
		if (arraytype == nullptr ||
			(arraytype->TypeTableKind != NAME_Array && arraytype->TypeTableKind != NAME_StaticArray))
		{
			ScriptPosition.Message(SevError, "'[]' can only be used with arrays.");
			return Fail();
		}
		elementtype = static_cast<PArray*>(arraytype)->Element;
	}
	auto* fixed = static_cast<PArray*>(arraytype);

	if (arraytype->TypeTableKind == NAME_StaticArray)
	{
		if (IsFieldNode(Array))
		{
			SizeAddr = intptr_t(static_cast<FxMemberBase*>(Array)->membervar->Offset + 8);
		}
		else if (!CountIsBehindPointer(Array))
		{
			ScriptPosition.Message(SevError, "Invalid resizable array");
			return Fail();
		}
	}
	else if (index->isConstant() && !arrayispointer)
	{
		const unsigned indexval = unsigned(static_cast<FxConstant*>(index)->GetValue().GetInt());
		if (indexval >= fixed->Count)
		{
			ScriptPosition.Message(SevError, "Array index out of bounds");
			return Fail();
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
		return Fail();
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
	const bool resizable = arraytype->TypeTableKind == NAME_StaticArray;
	ExpEmit start = Array->Emit(build);
	ExpEmit count;

	if (resizable)
	{
		ExpEmit data(build, REGT_POINTER);
		if (SizeAddr < 0)
		{
			count = ExpEmit(build, REGT_INT);
			build->Emit(OP_LW, count.RegNum, start.RegNum, int(build->GetConstantInt(8)));
		}
		else
		{
			// The count is a field of its own beside the data pointer.
			auto* holder = static_cast<FxMemberBase*>(Array);
			PField* arrayField = holder->membervar;
			const bool requested = holder->AddressRequested;
			auto* countField = new PField(NAME_None, BuiltinUInt32, arrayField->Flags & VARF_Meta, size_t(SizeAddr));
			// Swapped in for one read only: a stack variable's replacement
			// would free its own field, which is put back right after.
			holder->membervar = countField;
			holder->AddressRequested = false;
			PType* arrayValueType = Array->ValueType;
			Array->ValueType = BuiltinUInt32;
			count = Array->Emit(build);
			Array->ValueType = arrayValueType;
			holder->AddressRequested = requested;
			holder->membervar = arrayField;
			if (Array->ExprType == EFX_StackVariable)
			{
				static_cast<DObject*>(countField)->Flags |= FlagDeleteOk;
				delete countField;
			}
		}
		build->Emit(OP_LP, data.RegNum, start.RegNum, int(build->GetConstantInt(0)));
		if (Releasable(start))
		{
			start.Free(build);
		}
		start = data;
	}

	if (Array->ExprType == EFX_StaticArrayVariable)
	{
		return EmitConstantElement(build, start, fixed);
	}

	if (index->isConstant())
	{
		const int indexValue = static_cast<FxConstant*>(index)->GetValue().GetInt();
		if (resizable)
		{
			ExpEmit indexReg(build, REGT_INT);
			build->EmitLoadInt(indexReg.RegNum, indexValue);
			build->Emit(OP_BOUND_R, indexReg.RegNum, count.RegNum);
			indexReg.Free(build);
			count.Free(build);
		}
		const int offset = indexValue * int(elementSize);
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
	LoadIfConstant(build, indexv);
	if (resizable)
	{
		if (!noboundscheck)
		{
			build->Emit(OP_BOUND_R, indexv.RegNum, count.RegNum);
		}
		count.Free(build);
	}
	else if (!noboundscheck)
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

ExpEmit FxArrayElement::EmitConstantElement(VMFunctionBuilder* build, ExpEmit first, PArray* array)
{
	ExpEmit value(build, ValueType->RegType);
	if (index->isConstant())
	{
		const int indexValue = static_cast<FxConstant*>(index)->GetValue().GetInt();
		build->Emit(OP_LK + ValueType->RegType, value.RegNum, first.RegNum + indexValue);
		return value;
	}
	ExpEmit indexv = index->Emit(build);
	LoadIfConstant(build, indexv);
	if (!noboundscheck)
	{
		if (array->Count < 65536)
		{
			build->Emit(OP_BOUND, indexv.RegNum, int(array->Count));
		}
		else
		{
			build->Emit(OP_BOUND_K, indexv.RegNum, int(build->GetConstantInt(int(array->Count))));
		}
	}
	int base = first.RegNum;
	if (base > 255)
	{
		// The register-indexed load holds the pool index in 8 bits.
		ExpEmit shifted = indexv.Fixed ? ExpEmit(build, REGT_INT) : indexv;
		build->Emit(OP_ADD_RK, shifted.RegNum, indexv.RegNum, int(build->GetConstantInt(base)));
		indexv = shifted;
		base = 0;
	}
	build->Emit(OP_LK_R + ValueType->RegType, value.RegNum, indexv.RegNum, base);
	if (Releasable(indexv))
	{
		indexv.Free(build);
	}
	return value;
}
