// Node building for the actions of the generated Fennic parser, and its
// syntax-error and stack-overflow reports.

#include "scripting/frontend/grammar_support.h"

#include <cstring>

#include "scripting/frontend/parser.h"
#include "utility/scanner.h"

void PlainVersion::Set(const FNXToken& text)
{
	VersionInfo version = ParseVersionText(text.String->GetChars());
	major = version.major;
	minor = version.minor;
	revision = version.revision;
}

VersionInfo ParseVersionText(const char* text)
{
	VersionInfo version;
	version = text;
	return version;
}

FNX_Identifier* NewIdentifier(FNXParseState* stat, const FNXToken& position, FName name)
{
	auto* id = NewNode<FNX_Identifier>(stat, NT_Identifier, position);
	id->Id = name;
	return id;
}

FNX_ExprID* NewExprID(FNXParseState* stat, const FNXToken& identifier)
{
	auto* expr = NewNode<FNX_ExprID>(stat, NT_ExprID, identifier);
	expr->Operation = PEX_ID;
	expr->Identifier = identifier.Name();
	return expr;
}

FNX_ExprConstant* NewStringConstant(FNXParseState* stat, const FNXToken& text)
{
	auto* value = NewNode<FNX_ExprConstant>(stat, NT_ExprConstant, text);
	value->Operation = PEX_ConstValue;
	value->Type = BuiltinString;
	value->StringVal = text.String;
	return value;
}

FNX_ExprConstant* NewIntConstant(FNXParseState* stat, const FNXToken& position, PType* type, int number)
{
	auto* value = NewNode<FNX_ExprConstant>(stat, NT_ExprConstant, position);
	value->Operation = PEX_ConstValue;
	value->Type = type;
	value->IntVal = number;
	return value;
}

FNX_Type* NewBasicType(FNXParseState* stat, const FNXToken& position, int builtinType, FNX_Identifier* userType, bool isConst)
{
	auto* type = NewNode<FNX_BasicType>(stat, NT_BasicType, position);
	type->BasicType = builtinType;
	type->UserType = userType;
	type->IsConst = isConst;
	return type;
}

FNX_Expression* NewBinary(FNXParseState* stat, int operation, FNX_Expression* left, FNX_Expression* right)
{
	auto* expr = NewNode<FNX_ExprBinary>(stat, NT_ExprBinary, Need(left));
	expr->Operation = operation;
	expr->Left = left;
	expr->Right = Need(right);
	return expr;
}

FNX_Expression* NewUnary(FNXParseState* stat, int operation, FNX_Expression* operand, const FNX_TreeNode* position)
{
	auto* expr = NewNode<FNX_ExprUnary>(stat, NT_ExprUnary, Need(position));
	expr->Operation = operation;
	expr->Operand = Need(operand);
	return expr;
}

FNX_Expression* NewUnary(FNXParseState* stat, int operation, FNX_Expression* operand, const FNXToken& position)
{
	auto* expr = NewNode<FNX_ExprUnary>(stat, NT_ExprUnary, position);
	expr->Operation = operation;
	expr->Operand = Need(operand);
	return expr;
}

namespace
{

bool IsNumericConstant(const FNX_Expression* expr)
{
	if (expr->NodeType != NT_ExprConstant)
	{
		return false;
	}
	return expr->Type == BuiltinInt32 || expr->Type == BuiltinUInt32 || expr->Type == BuiltinFloat64;
}

}

FNX_Expression* NegateOrWrap(FNXParseState* stat, const FNXToken& position, FNX_Expression* operand)
{
	Need(operand);
	if (!IsNumericConstant(operand))
	{
		return NewUnary(stat, PEX_Negate, operand, position);
	}
	auto* value = static_cast<FNX_ExprConstant*>(operand);
	if (value->Type == BuiltinFloat64)
	{
		// Flipping the sign bit keeps -0.0 and the sign of NaN as written.
		uint64_t bits;
		memcpy(&bits, &value->DoubleVal, sizeof(bits));
		bits ^= uint64_t(1) << 63;
		memcpy(&value->DoubleVal, &bits, sizeof(bits));
	}
	else
	{
		// Two's complement wrap: negating the smallest integer keeps it.
		value->IntVal = int(0u - unsigned(value->IntVal));
	}
	value->SourceLoc = position.SourceLoc;
	return value;
}

FNX_Expression* PlusOrWrap(FNXParseState* stat, const FNXToken& position, FNX_Expression* operand)
{
	Need(operand);
	if (IsNumericConstant(operand))
	{
		return operand;
	}
	return NewUnary(stat, PEX_AntiNegate, operand, position);
}

FNX_Expression* NewVector(FNXParseState* stat, const FNXToken& position, FNX_Expression* x, FNX_Expression* y,
	FNX_Expression* z, FNX_Expression* w)
{
	auto* vector = NewNode<FNX_VectorValue>(stat, NT_VectorValue, position);
	vector->Operation = PEX_Vector;
	vector->X = Need(x);
	vector->Y = Need(y);
	vector->Z = z;
	vector->W = w;
	if (w != nullptr)
	{
		Need(z);
		vector->Type = BuiltinVector4;
	}
	else if (z != nullptr)
	{
		vector->Type = BuiltinVector3;
	}
	else
	{
		vector->Type = BuiltinVector2;
	}
	return vector;
}

FNX_ExpressionStmt* NewExpressionStatement(FNXParseState* stat, FNX_Expression* expression)
{
	auto* statement = NewNode<FNX_ExpressionStmt>(stat, NT_ExpressionStmt, Need(expression));
	statement->Expression = expression;
	return statement;
}

FNX_Expression* LoopCondition(FNXParseState* stat, const FNXToken& whileOrUntil, FNX_Expression* condition)
{
	if (whileOrUntil.Int == 0)
	{
		return condition;
	}
	// "until" runs while the condition does not hold.
	return NewUnary(stat, PEX_BoolNot, condition, Need(condition));
}

FNX_VarInit* NewVarInit(FNXParseState* stat, const FNXToken& name, FNX_Expression* arraySize, FNX_Expression* init,
	bool initIsArray)
{
	auto* var = NewNode<FNX_VarInit>(stat, NT_VarInit, name);
	var->Name = name.Name();
	var->ArraySize = arraySize;
	var->Init = init;
	var->InitIsArray = initIsArray;
	return var;
}

FNX_FuncParamDecl* NewParam(FNXParseState* stat, int flags, FNX_Type* type, const FNXToken& name,
	FNX_Expression* defaultValue)
{
	auto* param = NewNode<FNX_FuncParamDecl>(stat, NT_FuncParamDecl, type);
	param->Type = type;
	param->Default = defaultValue;
	param->Name = name.Name();
	param->Flags = flags;
	return param;
}

FNX_StaticArrayStatement* NewStaticArrayStatement(FNXParseState* stat, const FNXToken& position, FNX_Type* type,
	FName name, FNX_Expression* values)
{
	auto* array = NewNode<FNX_StaticArrayStatement>(stat, NT_StaticArrayStatement, position);
	array->Type = type;
	array->Id = name;
	array->Values = values;
	return array;
}

FNX_DeclFlags* AddDeclFlag(FNXParseState* stat, FNX_DeclFlags* flags, const FNXToken& position, uint32_t flag)
{
	if (flags == nullptr)
	{
		flags = NewNode<FNX_DeclFlags>(stat, NT_DeclFlags, position);
	}
	flags->Flags |= int32_t(flag);
	return flags;
}

namespace
{

// A message at the scanner's position; the input's final end marker comes
// after the last scanner is gone.
void ParserMessage(FNXParseState* stat, const char* text)
{
	if (stat->sc != nullptr)
	{
		stat->sc->ScriptMessage("%s", text);
	}
	else
	{
		Printf("\x1cGScript error:\n\x1cG%s\n", text);
	}
}

}

FNX_Declarator* FinishDeclarator(FNXParseState* stat, FNX_DeclFlags* flags, FNX_Type* types, const DeclaratorRest& rest)
{
	const int32_t flagBits = flags != nullptr ? flags->Flags : 0;
	const VersionInfo version = flags != nullptr ? flags->Version : VersionInfo();
	const int line = flags != nullptr ? flags->SourceLoc : types != nullptr ? types->SourceLoc : rest.SourceLoc;
	if (rest.FuncDecl != nullptr)
	{
		FNX_FuncDeclarator* decl = rest.FuncDecl;
		decl->Type = types;
		decl->Flags |= flagBits;
		decl->Version = version;
		decl->UseFlags = flags != nullptr ? flags->Id : nullptr;
		decl->DeprecationMessage = flags != nullptr ? flags->DeprecationMessage : nullptr;
		decl->SourceLoc = line;
		return decl;
	}
	if (rest.VarNames == nullptr)
	{
		return nullptr;
	}
	if (types == nullptr)
	{
		ParserMessage(stat, "Variables may not be of type void.\n");
		return nullptr;
	}
	if (types->SiblingNext != types)
	{
		ParserMessage(stat, "Variables may be of only one type.\n");
		return nullptr;
	}
	auto* decl = NewNode<FNX_VarDeclarator>(stat, NT_VarDeclarator, rest.VarNames);
	decl->Type = types;
	decl->Flags = flagBits;
	decl->Version = version;
	decl->Names = rest.VarNames;
	decl->DeprecationMessage = flags != nullptr ? flags->DeprecationMessage : nullptr;
	decl->SourceLoc = line;
	return decl;
}

FNX_Enum* FinishEnum(FNXParseState* stat, const FNXToken& position, FName name, int enumType,
	FNX_ConstantDef* constants, const FNXToken& closing)
{
	auto* def = NewNode<FNX_Enum>(stat, NT_Enum, position);
	def->NodeName = name;
	def->EnumType = enumType;
	def->Elements = constants;
	if (constants != nullptr)
	{
		if (constants->Value == nullptr)
		{
			constants->Value = NewIntConstant(stat, FNXToken{{0}, constants->SourceLoc}, BuiltinInt32, 0);
		}
		FNX_ConstantDef* previous = constants;
		for (auto* node = static_cast<FNX_ConstantDef*>(constants->SiblingNext); node != constants;
			 previous = node, node = static_cast<FNX_ConstantDef*>(node->SiblingNext))
		{
			if (node->Value != nullptr)
			{
				continue;
			}
			const FNXToken here{{0}, node->SourceLoc};
			FNX_Expression* before = previous->Value;
			if (before != nullptr && before->NodeType == NT_ExprConstant &&
				(before->Type == BuiltinInt32 || before->Type == BuiltinUInt32))
			{
				auto* last = static_cast<FNX_ExprConstant*>(before);
				node->Value = NewIntConstant(stat, here, last->Type, int(unsigned(last->IntVal) + 1u));
			}
			else
			{
				// Not known before compilation: the previous constant plus one.
				auto* id = NewNode<FNX_ExprID>(stat, NT_ExprID, here);
				id->Operation = PEX_ID;
				id->Identifier = previous->NodeName;
				node->Value = NewBinary(stat, PEX_Add, id, NewIntConstant(stat, here, BuiltinInt32, 1));
			}
		}
		AppendTreeNodeSibling(constants, NewNode<FNX_EnumTerminator>(stat, NT_EnumTerminator, closing));
		AppendTreeNodeSibling(def, constants);
	}
	else
	{
		AppendTreeNodeSibling(def, NewNode<FNX_EnumTerminator>(stat, NT_EnumTerminator, closing));
	}
	return def;
}

void CheckDoubleClose(FNXParseState* stat, const FNXToken& closing)
{
	if (stat->ParseVersion < MakeVersion(4, 15, 1))
	{
		FScriptPosition position(stat->ScriptName != nullptr ? *stat->ScriptName : FString(), closing.SourceLoc);
		position.Message(SevError, ">> without space in parametrized types only supported for fennic >= 4.15.1");
	}
}

void ReportSyntaxError(FNXParseState* stat, int terminal, const TArray<int>& expected)
{
	FString unexpected = "Unexpected ";
	unexpected += TerminalName(terminal);
	FString expecting;
	for (unsigned i = 0; i < expected.Size(); i++)
	{
		expecting += i == 0 ? "Expecting " : " or ";
		expecting += TerminalName(expected[i]);
	}
	unexpected += '\n';
	unexpected += expecting;
	unexpected += '\n';
	ParserMessage(stat, unexpected.GetChars());
	FScriptPosition::ErrorCount++;
}

void ReportStackOverflow(FNXParseState* stat)
{
	ParserMessage(stat, "Parser stack overflow");
	FScriptPosition::ErrorCount++;
	stat->InputDropped = true;
}
