// FNXCompiler: named constants and enum members, static constant arrays,
// array sizes, and the evaluation of one expression to a constant.

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/frontend/declaration_compiler.h"
#include "scripting/vm/functions.h"
#include "utility/engine_errors.h"

namespace
{

// String elements of static constant arrays: the class-data arena is freed
// without running destructors, so constructed strings live here instead,
// as long as the program.
std::vector<std::unique_ptr<FString[]>> StringArrayBlocks;

// Integer types that hold numbers: bool, names, sounds, colours and ids are
// stored as integers but are no integer constants.
bool IsIntegerProper(const PType* type)
{
	return type != nullptr && type->isInt() && (type->Flags & TYPEF_IntLike) == 0;
}

// Resolves with every error raised instead of printed, so that a constant
// that refers to one not yet computed just waits for the next pass.
FxExpression* ResolveQuietly(FxExpression* ex, FCompileContext& ctx)
{
	const bool saved = FScriptPosition::ErrorsAreFatal;
	FScriptPosition::ErrorsAreFatal = true;
	try
	{
		ex = ex->Resolve(ctx);
	}
	catch (const CRecoverableError&)
	{
		ex = nullptr;
	}
	FScriptPosition::ErrorsAreFatal = saved;
	return ex;
}

}

void FNXCompiler::CopyConstants(TArray<FNX_ConstantWork>& dest, TArray<FNX_ConstantDef*>& constants,
	PContainerType* cls, PSymbolTable* ot)
{
	for (FNX_ConstantDef* constant : constants)
	{
		FNX_ConstantWork work;
		work.node = constant;
		work.Outer = cls;
		work.Outputtable = ot;
		work.constval.Type = BuiltinInt32;
		work.constval.Int = 0;
		dest.Push(work);
	}
}

void FNXCompiler::CompileAllConstants()
{
	TArray<FNX_ConstantWork> constantwork;
	CopyConstants(constantwork, Constants, nullptr, OutNamespace);
	for (FNX_ClassWorkItem* c : Classes)
	{
		CopyConstants(constantwork, c->Constants, c->Type(), &c->Type()->MemberSymbols);
	}
	for (FNX_StructWork* s : Structs)
	{
		if (s->Type() != nullptr)
		{
			CopyConstants(constantwork, s->Constants, s->Type(), &s->Type()->MemberSymbols);
		}
	}

	for (unsigned i = 0; i < constantwork.Size(); i++)
	{
		FNX_Expression* value = constantwork[i].node->Value;
		if (value != nullptr && value->NodeType == NT_ExprConstant)
		{
			AddConstant(constantwork[i]);
			constantwork.Delete(i--);
		}
	}

	bool progress = true;
	while (progress && constantwork.Size() > 0)
	{
		progress = false;
		for (unsigned i = 0; i < constantwork.Size(); i++)
		{
			if (CompileConstant(&constantwork[i]))
			{
				AddConstant(constantwork[i]);
				constantwork.Delete(i--);
				progress = true;
			}
		}
	}
	for (FNX_ConstantWork& work : constantwork)
	{
		Error(work.node, "%s is not a constant", work.node->NodeName.GetChars());
	}

	for (FNX_StructWork* s : Structs)
	{
		CompileArrays(s);
	}
	for (FNX_ClassWorkItem* c : Classes)
	{
		CompileArrays(c);
	}
}

bool FNXCompiler::CompileConstant(FNX_ConstantWork* def)
{
	if (def->node->Value == nullptr)
	{
		return false;
	}
	FCompileContext ctx(OutNamespace, def->Outer, false, mVersion);
	const unsigned refusals = NestingRefusals;
	FxExpression* ex = ConvertNode(def->node->Value);
	if (NestingRefusals != refusals)
	{
		// Reported already: waiting for a later pass would convert the
		// value again and report it on every pass.
		delete ex;
		def->constval.Type = BuiltinError;
		return true;
	}
	ex = ResolveQuietly(ex, ctx);
	if (ex == nullptr)
	{
		return false;
	}
	if (!ex->isConstant())
	{
		delete ex;
		return false;
	}
	const ExpVal& value = static_cast<FxConstant*>(ex)->GetValue();
	def->constval.Type = value.Type;
	def->constval.Float = 0;
	switch (value.Type != nullptr ? int(value.Type->RegType) : int(REGT_NIL))
	{
	case REGT_INT:
		def->constval.Int = value.Int;
		break;
	case REGT_FLOAT:
		def->constval.Float = value.Float;
		break;
	case REGT_STRING:
		def->constval.String = value.String;
		break;
	default:
		def->constval.pointer = value.pointer;
		break;
	}
	delete ex;
	return true;
}

void FNXCompiler::AddConstant(FNX_ConstantWork& constant)
{
	FNX_ConstantDef* def = constant.node;
	FNX_Expression* val = def->Value;
	PSymbolConst* sym = nullptr;
	if (val->NodeType == NT_ExprConstant)
	{
		auto* cval = static_cast<FNX_ExprConstant*>(val);
		if (cval->Type == BuiltinString)
		{
			sym = new PSymbolConstString(def->NodeName, *cval->StringVal);
		}
		else if (IsIntegerProper(cval->Type))
		{
			sym = new PSymbolConstNumeric(def->NodeName, cval->Type, cval->IntVal);
		}
		else if (cval->Type != nullptr && cval->Type->isFloat())
		{
			if (def->EnumType != nullptr)
			{
				Error(def, "Enum members must be integer values");
			}
			sym = new PSymbolConstNumeric(def->NodeName, cval->Type, cval->DoubleVal);
		}
		else
		{
			Error(def->Value, "Bad type for constant definiton");
		}
	}
	else
	{
		const ExpVal& c = constant.constval;
		if (c.Type == BuiltinString)
		{
			sym = new PSymbolConstString(def->NodeName, c.GetString());
		}
		else if (IsIntegerProper(c.Type))
		{
			sym = new PSymbolConstNumeric(def->NodeName, c.Type, c.GetInt());
		}
		else if (c.Type != nullptr && c.Type->isFloat())
		{
			if (def->EnumType != nullptr)
			{
				Error(def, "Enum members must be integer values");
			}
			sym = new PSymbolConstNumeric(def->NodeName, c.Type, c.GetFloat());
		}
		else if (c.Type != BuiltinError)
		{
			Error(def->Value, "Bad type for constant definiton");
		}
	}
	if (sym == nullptr)
	{
		// A symbol all the same, so that later references do not report it
		// as unknown as well.
		sym = new PSymbolConstNumeric(def->NodeName, BuiltinError, 0);
	}
	def->Symbol = sym;
	def->ConstSymbol = sym;
	constant.Outputtable->ReplaceSymbol(sym);
}

void FNXCompiler::CompileArrays(FNX_StructWork* work)
{
	PContainerType* owner = work->Type();
	if (owner == nullptr)
	{
		return;
	}
	for (FNX_StaticArrayStatement* sas : work->Arrays)
	{
		PType* ztype = DetermineType(owner, sas, sas->Id, sas->Type, false, true);
		PType* ctype = ztype;
		if (IsIntegerProper(ztype))
		{
			auto* intType = dynamic_cast<PInt*>(ztype);
			ctype = intType != nullptr && intType->IsUnsigned ? static_cast<PType*>(BuiltinUInt32) : BuiltinInt32;
		}
		else if (ztype == BuiltinFloat32)
		{
			ctype = BuiltinFloat64;
		}

		FCompileContext ctx(OutNamespace, owner, false, mVersion);
		TArray<FxExpression*> values;
		if (sas->Values != nullptr)
		{
			FNX_Expression* node = sas->Values;
			do
			{
				FxExpression* ex = new FxTypeCast(ConvertNode(node), ctype, false, false);
				values.Push(ex->Resolve(ctx));
				node = static_cast<FNX_Expression*>(node->SiblingNext);
			} while (node != sas->Values);
		}

		PArray* arrayType = NewArray(ztype, values.Size());
		const size_t stride = arrayType->Stride;
		const size_t bytes = values.Size() * stride;
		uint8_t* destmem;
		if (ztype->RegType == REGT_STRING && stride == sizeof(FString))
		{
			StringArrayBlocks.push_back(std::make_unique<FString[]>(values.Size() > 0 ? values.Size() : 1));
			destmem = reinterpret_cast<uint8_t*>(StringArrayBlocks.back().get());
		}
		else
		{
			destmem = static_cast<uint8_t*>(ClassDataAllocator.Alloc(bytes > 0 ? bytes : 1));
			memset(destmem, 0, bytes > 0 ? bytes : 1);
		}

		size_t position = 0;
		for (FxExpression* value : values)
		{
			if (value == nullptr)
			{
				continue;
			}
			if (!value->isConstant())
			{
				Error(sas, "Initializer must be constant");
				delete value;
				continue;
			}
			const ExpVal& c = static_cast<FxConstant*>(value)->GetValue();
			uint8_t* destination = destmem + position * stride;
			switch (ztype->RegType)
			{
			case REGT_INT:
				ztype->SetValue(destination, c.GetInt());
				break;
			case REGT_FLOAT:
				ztype->SetValue(destination, c.GetFloat());
				break;
			case REGT_STRING:
				*reinterpret_cast<FString*>(destination) = c.GetString();
				break;
			case REGT_POINTER:
			{
				void* pointer = c.Type != nullptr && c.Type->isPointer() ? c.pointer : nullptr;
				memcpy(destination, &pointer, sizeof(pointer));
				break;
			}
			default:
				Error(sas, "Non-integral type in constant array");
				for (unsigned rest = values.Find(value); rest < values.Size(); rest++)
				{
					delete values[rest];
				}
				return;
			}
			delete value;
			position++;
		}
		owner->MemberSymbols.AddSymbol(
			new PField(sas->Id, arrayType, VARF_Static | VARF_ReadOnly, reinterpret_cast<size_t>(destmem)));
	}
}

PType* FNXCompiler::ResolveArraySize(PType* baseType, FNX_Expression* arraysize, PContainerType* cls, bool* nosize)
{
	TArray<FNX_Expression*> indices;
	FNX_Expression* node = arraysize;
	do
	{
		indices.Push(node);
		node = static_cast<FNX_Expression*>(node->SiblingNext);
	} while (node != arraysize);

	if (indices.Size() == 1 && indices[0]->NodeType == NT_Expression && indices[0]->Operation == PEX_Nil)
	{
		*nosize = true;
		return baseType;
	}

	// Newer scripts read int a[2][3] as two arrays of three: the last
	// dimension written is the innermost.
	if (mVersion > MakeVersion(3, 7, 1))
	{
		for (unsigned i = 0; i < indices.Size() / 2; i++)
		{
			std::swap(indices[i], indices[indices.Size() - 1 - i]);
		}
	}

	FCompileContext ctx(OutNamespace, cls, false, mVersion);
	for (FNX_Expression* index : indices)
	{
		FxExpression* ex = ConvertNode(index);
		ex = ex->Resolve(ctx);
		if (ex == nullptr)
		{
			return BuiltinError;
		}
		if (!ex->isConstant() || !IsIntegerProper(ex->ValueType))
		{
			Error(arraysize, "Array index must be an integer constant");
			delete ex;
			return BuiltinError;
		}
		const int size = static_cast<FxConstant*>(ex)->GetValue().GetInt();
		delete ex;
		if (size < 1)
		{
			Error(arraysize, "Array size must be positive");
			return BuiltinError;
		}
		if (uint64_t(size) * baseType->Size >= 0x80000000u)
		{
			Error(arraysize, "Array size overflow. Total size must be less than 2GB");
			return BuiltinError;
		}
		baseType = NewArray(baseType, unsigned(size));
	}
	*nosize = false;
	return baseType;
}

int FNXCompiler::IntConstFromNode(FNX_TreeNode* node, PContainerType* cls)
{
	FCompileContext ctx(OutNamespace, cls, false, mVersion);
	FxExpression* ex = new FxIntCast(ConvertNode(node), false);
	ex = ex->Resolve(ctx);
	if (ex == nullptr)
	{
		return 0;
	}
	if (!ex->isConstant())
	{
		ex->ScriptPosition.Message(SevError, "Expression is not constant");
		delete ex;
		return 0;
	}
	const int value = static_cast<FxConstant*>(ex)->GetValue().GetInt();
	delete ex;
	return value;
}

FString FNXCompiler::StringConstFromNode(FNX_TreeNode* node, PContainerType* cls)
{
	FCompileContext ctx(OutNamespace, cls, false, mVersion);
	FxExpression* ex = new FxStringCast(ConvertNode(node));
	ex = ex->Resolve(ctx);
	if (ex == nullptr)
	{
		return FString();
	}
	if (!ex->isConstant())
	{
		ex->ScriptPosition.Message(SevError, "Expression is not constant");
		delete ex;
		return FString();
	}
	FString value = static_cast<FxConstant*>(ex)->GetValue().GetString();
	delete ex;
	return value;
}

namespace
{

// The resolved value of a cast the caller has checked to be constant; the
// node goes afterwards. A failed resolve has reported its error and gives
// no value.
bool ResolvedConstant(FxExpression* ex, FCompileContext& ctx, ExpVal& value)
{
	ex = ex->Resolve(ctx);
	if (ex == nullptr)
	{
		return false;
	}
	const bool constant = ex->isConstant();
	if (constant)
	{
		value = static_cast<FxConstant*>(ex)->GetValue();
	}
	delete ex;
	return constant;
}

}

int GetIntConst(FxExpression* ex, FCompileContext& ctx)
{
	ExpVal value;
	return ResolvedConstant(new FxIntCast(ex, false), ctx, value) ? value.GetInt() : 0;
}

double GetFloatConst(FxExpression* ex, FCompileContext& ctx)
{
	ExpVal value;
	return ResolvedConstant(new FxFloatCast(ex), ctx, value) ? value.GetFloat() : 0;
}

VMFunction* GetFuncConst(FxExpression* ex, FCompileContext& ctx)
{
	ExpVal value;
	if (!ResolvedConstant(new FxTypeCast(ex, BuiltinVMFunctionPointer, false), ctx, value))
	{
		return nullptr;
	}
	return value.Type != nullptr && value.Type->RegType == REGT_POINTER ? static_cast<VMFunction*>(value.pointer) : nullptr;
}

const char* FNXCompiler::GetStringConst(FxExpression* ex, FCompileContext& ctx)
{
	ExpVal value;
	if (!ResolvedConstant(new FxStringCast(ex), ctx, value))
	{
		return "";
	}
	// Kept in the tree's arena: callers hold the characters as long as the
	// tree lives.
	return AST->Strings.Alloc(value.GetString())->GetChars();
}
