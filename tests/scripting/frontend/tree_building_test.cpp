// The nodes the parser builds for the constructs whose shape is not obvious.

#include "parser_fixture.h"

namespace
{

template<class T> T* As(FNX_TreeNode* node, int type)
{
	EXPECT_NE(node, nullptr);
	if (node == nullptr)
	{
		return nullptr;
	}
	EXPECT_EQ(node->NodeType, type);
	return node->NodeType == type ? static_cast<T*>(node) : nullptr;
}

// The value of "const C = <expression>;" parsed at top level.
FNX_Expression* ConstantValue(const ParseOutcome& outcome)
{
	auto* def = As<FNX_ConstantDef>(outcome.state->TopNode, NT_ConstantDef);
	return def != nullptr ? def->Value : nullptr;
}

// The statements of "class T { void F() { <body> } }".
FNX_TreeNode* FunctionBody(const ParseOutcome& outcome)
{
	auto* cls = As<FNX_Class>(outcome.state->TopNode, NT_Class);
	if (cls == nullptr) return nullptr;
	auto* function = As<FNX_FuncDeclarator>(cls->Body, NT_FuncDeclarator);
	if (function == nullptr || function->Body == nullptr) return nullptr;
	return function->Body->Content;
}

}

TEST_F(FennicParserTest, EnumConstantsAreNumbered)
{
	ParseOutcome outcome = Parse("enum E { A, B = 5, Q, R = X, S }");
	ASSERT_EQ(outcome.error, "") << outcome.printed;
	std::vector<FNX_TreeNode*> members = Ring(outcome.state->TopNode);
	ASSERT_EQ(members.size(), 7u);
	EXPECT_EQ(RingTypes(outcome.state->TopNode),
		(std::vector<int>{NT_Enum, NT_ConstantDef, NT_ConstantDef, NT_ConstantDef, NT_ConstantDef, NT_ConstantDef,
			NT_EnumTerminator}));
	auto* def = static_cast<FNX_Enum*>(members[0]);
	EXPECT_EQ(def->EnumType, FNX_IntAuto);
	EXPECT_EQ(def->Elements, members[1]);

	auto valueOf = [&](size_t index) { return static_cast<FNX_ConstantDef*>(members[index])->Value; };
	auto intOf = [&](size_t index) {
		auto* value = As<FNX_ExprConstant>(valueOf(index), NT_ExprConstant);
		EXPECT_EQ(value->Type, BuiltinInt32);
		return value->IntVal;
	};
	EXPECT_EQ(intOf(1), 0);
	EXPECT_EQ(intOf(2), 5);
	EXPECT_EQ(intOf(3), 6);
	auto* r = As<FNX_ExprID>(valueOf(4), NT_ExprID);
	EXPECT_EQ(r->Identifier, FName("X"));
	// S follows a value not known before compilation: R + 1.
	auto* s = As<FNX_ExprBinary>(valueOf(5), NT_ExprBinary);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->Operation, PEX_Add);
	EXPECT_EQ(As<FNX_ExprID>(s->Left, NT_ExprID)->Identifier, FName("R"));
	auto* one = As<FNX_ExprConstant>(s->Right, NT_ExprConstant);
	EXPECT_EQ(one->IntVal, 1);
	EXPECT_EQ(one->Type, BuiltinInt32);

	ParseOutcome typed = Parse("enum F : uint8 { }");
	auto* empty = As<FNX_Enum>(typed.state->TopNode, NT_Enum);
	EXPECT_EQ(empty->EnumType, FNX_UInt8);
	EXPECT_EQ(empty->Elements, nullptr);
}

TEST_F(FennicParserTest, SignsOfLiteralsFoldIntoTheConstant)
{
	struct Case
	{
		const char* expression;
		int nodeType;
		int operation;
	};
	const Case cases[] = {
		{"-5", NT_ExprConstant, PEX_ConstValue},
		{"-2.5", NT_ExprConstant, PEX_ConstValue},
		{"+7", NT_ExprConstant, PEX_ConstValue},
		{"-x", NT_ExprUnary, PEX_Negate},
		{"+x", NT_ExprUnary, PEX_AntiNegate},
		{"!x", NT_ExprUnary, PEX_BoolNot},
		{"(a, b)", NT_VectorValue, PEX_Vector},
		{"(a, b, c)", NT_VectorValue, PEX_Vector},
		{"(a, b, c, d)", NT_VectorValue, PEX_Vector},
		{"a ? b : c", NT_ExprTrinary, PEX_Trinary},
		{"a[1]", NT_ExprBinary, PEX_ArrayAccess},
		{"a.b", NT_ExprMemberAccess, PEX_MemberAccess},
		{"a ** b", NT_ExprBinary, PEX_Pow},
		{"a >>> b", NT_ExprBinary, PEX_URightShift},
		{"a ~== b", NT_ExprBinary, PEX_APREQ},
		{"a .. b", NT_ExprBinary, PEX_Concat},
		{"a is b", NT_ExprBinary, PEX_Is},
		{"f(1, , x: 2)", NT_ExprFuncCall, PEX_FuncCall},
		{"super", NT_Expression, PEX_Super},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.expression);
		ParseOutcome outcome = Parse(std::string("const C = ") + c.expression + ";");
		ASSERT_EQ(outcome.error, "") << outcome.printed;
		FNX_Expression* value = ConstantValue(outcome);
		ASSERT_NE(value, nullptr);
		EXPECT_EQ(value->NodeType, c.nodeType);
		EXPECT_EQ(value->Operation, c.operation);
		TearDown();
	}

	ParseOutcome negative = Parse("const C = -5; const D = -2.5; const E = (a, b, c);\n"
								  "const F = a + b * c; const G = a = b += c; const H = f(1, , x: 2);\n"
								  "const I = \"ab\" \"cd\";");
	ASSERT_EQ(negative.error, "") << negative.printed;
	std::vector<FNX_TreeNode*> defs = Ring(negative.state->TopNode);
	ASSERT_EQ(defs.size(), 7u);
	auto valueOf = [&](size_t i) { return static_cast<FNX_ConstantDef*>(defs[i])->Value; };
	auto* negativeInt = static_cast<FNX_ExprConstant*>(valueOf(0));
	EXPECT_EQ(negativeInt->Type, BuiltinInt32);
	EXPECT_EQ(negativeInt->IntVal, -5);
	auto* negativeFloat = static_cast<FNX_ExprConstant*>(valueOf(1));
	EXPECT_EQ(negativeFloat->Type, BuiltinFloat64);
	EXPECT_EQ(negativeFloat->DoubleVal, -2.5);
	auto* vector = static_cast<FNX_VectorValue*>(valueOf(2));
	EXPECT_EQ(vector->Type, BuiltinVector3);
	EXPECT_NE(vector->Z, nullptr);
	EXPECT_EQ(vector->W, nullptr);
	// Precedence: a + b * c is a + (b * c); assignment associates right.
	auto* sum = static_cast<FNX_ExprBinary*>(valueOf(3));
	EXPECT_EQ(sum->Operation, PEX_Add);
	EXPECT_EQ(sum->Right->Operation, PEX_Mul);
	auto* assign = static_cast<FNX_ExprBinary*>(valueOf(4));
	EXPECT_EQ(assign->Operation, PEX_Assign);
	EXPECT_EQ(assign->Right->Operation, PEX_AddAssign);
	// An omitted argument keeps its place; a named one carries its label.
	auto* call = static_cast<FNX_ExprFuncCall*>(valueOf(5));
	std::vector<FNX_TreeNode*> params = Ring(call->Parameters);
	ASSERT_EQ(params.size(), 3u);
	EXPECT_NE(static_cast<FNX_FuncParm*>(params[0])->Value, nullptr);
	EXPECT_EQ(static_cast<FNX_FuncParm*>(params[1])->Value, nullptr);
	EXPECT_EQ(static_cast<FNX_FuncParm*>(params[2])->Label, FName("x"));
	auto* joined = static_cast<FNX_ExprConstant*>(valueOf(6));
	EXPECT_STREQ(joined->StringVal->GetChars(), "abcd");
}

TEST_F(FennicParserTest, ClassAndFunctionShapes)
{
	// A head ending in ";" takes every following member of the lump.
	ParseOutcome headed = Parse("class C : Base.Inner;\nint a;\nvoid F(void);\n");
	ASSERT_EQ(headed.error, "") << headed.printed;
	auto* cls = As<FNX_Class>(headed.state->TopNode, NT_Class);
	EXPECT_EQ(Ring(headed.state->TopNode).size(), 1u);
	EXPECT_EQ(RingTypes(cls->Body), (std::vector<int>{NT_VarDeclarator, NT_FuncDeclarator}));
	EXPECT_EQ(Ring(cls->ParentName).size(), 2u);
	auto* function = static_cast<FNX_FuncDeclarator*>(cls->Body->SiblingNext);
	EXPECT_EQ(function->Params, nullptr);
	EXPECT_EQ(function->Body, nullptr);
	EXPECT_EQ(function->Type, nullptr);
	EXPECT_EQ(function->SourceLoc, 3);
	TearDown();

	ParseOutcome flagged = Parse("version \"4.14.2\" class D : Actor abstract replaces Old version(\"4.1\") {\n"
								 "  virtual protected int G(int a, out double b = 1, ...) const { return a; }\n"
								 "  action void H();\n"
								 "  deprecated(\"3.0\", \"use G\") int old;\n}");
	ASSERT_EQ(flagged.error, "") << flagged.printed;
	auto* d = As<FNX_Class>(flagged.state->TopNode, NT_Class);
	EXPECT_EQ(d->Flags, uint32_t(FNX_Abstract | FNX_Version));
	EXPECT_EQ(d->Version, MakeVersion(4, 1));
	EXPECT_EQ(As<FNX_Identifier>(d->Replaces, NT_Identifier)->Id, FName("Old"));
	std::vector<FNX_TreeNode*> members = Ring(d->Body);
	ASSERT_EQ(members.size(), 3u);
	auto* g = As<FNX_FuncDeclarator>(members[0], NT_FuncDeclarator);
	EXPECT_EQ(g->Flags, FNX_Virtual | FNX_Protected | FNX_FuncConst);
	std::vector<FNX_TreeNode*> params = Ring(g->Params);
	ASSERT_EQ(params.size(), 3u);
	EXPECT_EQ(static_cast<FNX_FuncParamDecl*>(params[1])->Flags, FNX_ParamOut);
	EXPECT_NE(static_cast<FNX_FuncParamDecl*>(params[1])->Default, nullptr);
	EXPECT_EQ(static_cast<FNX_FuncParamDecl*>(params[2])->Type, nullptr);
	auto* h = As<FNX_FuncDeclarator>(members[1], NT_FuncDeclarator);
	EXPECT_EQ(h->Flags, FNX_Action);
	auto* old = As<FNX_VarDeclarator>(members[2], NT_VarDeclarator);
	EXPECT_EQ(old->Flags, FNX_Deprecated);
	EXPECT_EQ(old->Version, MakeVersion(3, 0));
	ASSERT_NE(old->DeprecationMessage, nullptr);
	EXPECT_STREQ(old->DeprecationMessage->GetChars(), "use G");
}

TEST_F(FennicParserTest, StatementShapes)
{
	ParseOutcome until = Parse("class T { void F() { until (c) f(); } }");
	ASSERT_EQ(until.error, "") << until.printed;
	auto* loop = As<FNX_IterationStmt>(FunctionBody(until), NT_IterationStmt);
	ASSERT_NE(loop, nullptr);
	EXPECT_EQ(loop->CheckAt, 0);
	auto* condition = As<FNX_ExprUnary>(loop->LoopCondition, NT_ExprUnary);
	EXPECT_EQ(condition->Operation, PEX_BoolNot);
	EXPECT_EQ(As<FNX_ExprID>(condition->Operand, NT_ExprID)->Identifier, FName("c"));
	EXPECT_EQ(loop->LoopStatement->NodeType, NT_ExpressionStmt);
	TearDown();

	ParseOutcome doLoop = Parse("class T { void F() { do x++; while (y); } }");
	auto* after = As<FNX_IterationStmt>(FunctionBody(doLoop), NT_IterationStmt);
	EXPECT_EQ(after->CheckAt, 1);
	EXPECT_EQ(after->LoopCondition->NodeType, NT_ExprID);
	TearDown();

	// "for" keeps its init statements and the loop in one block.
	ParseOutcome forLoop = Parse("class T { void F() { for (int i = 0, j; i < 3; i++, j--) g(); } }");
	ASSERT_EQ(forLoop.error, "") << forLoop.printed;
	auto* block = As<FNX_CompoundStmt>(FunctionBody(forLoop), NT_CompoundStmt);
	EXPECT_EQ(RingTypes(block->Content), (std::vector<int>{NT_LocalVarStmt, NT_IterationStmt}));
	auto* forIteration = static_cast<FNX_IterationStmt*>(block->Content->SiblingNext);
	EXPECT_EQ(RingTypes(forIteration->LoopBumper), (std::vector<int>{NT_ExpressionStmt, NT_ExpressionStmt}));
	TearDown();

	ParseOutcome mixed = Parse("version \"4.14.2\" class T { void F() {\n"
							   "  if (a) if (b) x(); else y();\n"
							   "  foreach (v : list) {}\n"
							   "  foreach (k, v : map) {}\n"
							   "  foreach (b, p, f : it) {}\n"
							   "  foreach (Actor a : it) {}\n"
							   "  [a, b] = f();\n"
							   "  let [c, d] = f();\n"
							   "  static const int tab[] = { 1, 2 };\n"
							   "  switch (x) { case 1: default: break; }\n"
							   "  int arr[2] = { 1, 2 };\n"
							   "} }");
	ASSERT_EQ(mixed.error, "") << mixed.printed;
	EXPECT_EQ(RingTypes(FunctionBody(mixed)),
		(std::vector<int>{NT_IfStmt, NT_ArrayIterationStmt, NT_MapIterationStmt, NT_BlockIterationStmt,
			NT_CastIterationStmt, NT_AssignStmt, NT_AssignDeclStmt, NT_StaticArrayStatement, NT_SwitchStmt,
			NT_LocalVarStmt}));
	// "else" binds to the nearest "if".
	auto* outer = static_cast<FNX_IfStmt*>(FunctionBody(mixed));
	EXPECT_EQ(outer->FalsePath, nullptr);
	EXPECT_NE(As<FNX_IfStmt>(outer->TruePath, NT_IfStmt)->FalsePath, nullptr);
	auto* arrayInit = static_cast<FNX_LocalVarStmt*>(FunctionBody(mixed)->SiblingPrev);
	EXPECT_TRUE(arrayInit->Vars->InitIsArray);
	EXPECT_NE(arrayInit->Vars->ArraySize, nullptr);
}

TEST_F(FennicParserTest, TypeShapes)
{
	ParseOutcome outcome = Parse("version \"4.14.2\" struct S {\n"
								 "  map<name, int> m;\n"
								 "  array<class<Actor> > a;\n"
								 "  function<play void(int, out double&)> f;\n"
								 "  readonly<@Wrapped> r;\n"
								 "  .Outer.Inner q;\n"
								 "  int x[4][];\n"
								 "  string s;\n"
								 "}");
	ASSERT_EQ(outcome.error, "") << outcome.printed;
	auto* s = As<FNX_Struct>(outcome.state->TopNode, NT_Struct);
	std::vector<FNX_TreeNode*> members = Ring(s->Body);
	ASSERT_EQ(members.size(), 7u);
	auto typeOf = [&](size_t i) { return static_cast<FNX_VarDeclarator*>(members[i])->Type; };
	auto* map = As<FNX_MapType>(typeOf(0), NT_MapType);
	EXPECT_EQ(static_cast<FNX_BasicType*>(map->KeyType)->BasicType, FNX_Name);
	auto* array = As<FNX_DynArrayType>(typeOf(1), NT_DynArrayType);
	EXPECT_NE(As<FNX_ClassType>(array->ElementType, NT_ClassType)->Restriction, nullptr);
	auto* function = As<FNX_FuncPtrType>(typeOf(2), NT_FuncPtrType);
	EXPECT_EQ(function->Scope, FNX_Play);
	EXPECT_EQ(function->RetType, nullptr);
	std::vector<FNX_TreeNode*> params = Ring(function->Params);
	ASSERT_EQ(params.size(), 2u);
	EXPECT_EQ(static_cast<FNX_FuncPtrParamDecl*>(params[1])->Flags, FNX_ParamOut);
	auto* readOnly = As<FNX_BasicType>(typeOf(3), NT_BasicType);
	EXPECT_EQ(readOnly->BasicType, FNX_NativeType);
	EXPECT_TRUE(readOnly->IsConst);
	auto* dotted = As<FNX_BasicType>(typeOf(4), NT_BasicType);
	EXPECT_EQ(Ring(dotted->UserType).size(), 2u);
	auto* dims = static_cast<FNX_VarDeclarator*>(members[5])->Names;
	std::vector<FNX_TreeNode*> sizes = Ring(dims->ArraySize);
	ASSERT_EQ(sizes.size(), 2u);
	EXPECT_EQ(sizes[0]->NodeType, NT_ExprConstant);
	EXPECT_EQ(sizes[1]->NodeType, NT_Expression);
	EXPECT_EQ(static_cast<FNX_Expression*>(sizes[1])->Operation, PEX_Nil);
	// "string" is a user type name.
	auto* text = As<FNX_BasicType>(typeOf(6), NT_BasicType);
	EXPECT_EQ(text->BasicType, FNX_UserType);
	EXPECT_EQ(text->UserType->Id, FName("String"));
}

// The state mode starts after the token that follows "{", a state line's
// action or a flow keyword: sprites and frames come as words, the rest as
// ordinary tokens.
TEST_F(FennicParserTest, StatesSwitchTheScannerAtTheRightToken)
{
	ParseOutcome outcome = Parse("class M : Actor {\n"
								 "  states {\n"
								 "  Spawn:\n"
								 "    POSS AB 10 { A_Look(); }\n"
								 "    POSS C 5;\n"
								 "    loop;\n"
								 "  See:\n"
								 "    POSS D 4 bright offset(1, 2) A_Chase;\n"
								 "    POSS E -1 light(\"L1\", \"L2\") A_Jump(256, \"Spawn\");\n"
								 "    goto super::Spawn + 1;\n"
								 "  }\n"
								 "  default { +SOLID -SHOOTABLE Health 100; Radius 20; }\n"
								 "}");
	ASSERT_EQ(outcome.error, "") << outcome.printed;
	auto* cls = As<FNX_Class>(outcome.state->TopNode, NT_Class);
	ASSERT_EQ(RingTypes(cls->Body), (std::vector<int>{NT_States, NT_Default}));
	auto* states = static_cast<FNX_States*>(cls->Body);
	std::vector<FNX_TreeNode*> body = Ring(states->Body);
	ASSERT_EQ(RingTypes(states->Body),
		(std::vector<int>{NT_StateLabel, NT_StateLine, NT_StateLine, NT_StateLoop, NT_StateLabel, NT_StateLine,
			NT_StateLine, NT_StateGoto}));
	EXPECT_EQ(static_cast<FNX_StateLabel*>(body[0])->Label, FName("Spawn"));
	auto* first = static_cast<FNX_StateLine*>(body[1]);
	EXPECT_STRCASEEQ(first->Sprite->GetChars(), "POSS");
	EXPECT_STRCASEEQ(first->Frames->GetChars(), "AB");
	EXPECT_EQ(As<FNX_ExprConstant>(first->Duration, NT_ExprConstant)->IntVal, 10);
	auto* action = As<FNX_CompoundStmt>(first->Action, NT_CompoundStmt);
	EXPECT_EQ(RingTypes(action->Content), std::vector<int>{NT_ExpressionStmt});
	auto* second = static_cast<FNX_StateLine*>(body[2]);
	EXPECT_STRCASEEQ(second->Frames->GetChars(), "C");
	EXPECT_EQ(second->Action, nullptr);

	auto* chase = static_cast<FNX_StateLine*>(body[5]);
	EXPECT_EQ(chase->StateFlags, STATE_Bright);
	EXPECT_EQ(Ring(chase->Offset).size(), 2u);
	auto* call = As<FNX_ExprFuncCall>(chase->Action, NT_ExprFuncCall);
	EXPECT_EQ(call->Parameters, nullptr);
	EXPECT_EQ(As<FNX_ExprID>(call->Function, NT_ExprID)->Identifier, FName("A_Chase"));
	auto* jump = static_cast<FNX_StateLine*>(body[6]);
	EXPECT_EQ(As<FNX_ExprConstant>(jump->Duration, NT_ExprConstant)->IntVal, -1);
	EXPECT_EQ(Ring(jump->Lights).size(), 2u);
	EXPECT_EQ(Ring(static_cast<FNX_ExprFuncCall*>(jump->Action)->Parameters).size(), 2u);
	auto* jumpBack = static_cast<FNX_StateGoto*>(body[7]);
	EXPECT_EQ(jumpBack->Qualifier->Id, FName("Super"));
	EXPECT_NE(jumpBack->Offset, nullptr);

	auto* defaults = static_cast<FNX_Default*>(cls->Body->SiblingNext);
	EXPECT_EQ(RingTypes(defaults->Content),
		(std::vector<int>{NT_FlagStmt, NT_FlagStmt, NT_PropertyStmt, NT_PropertyStmt}));
	EXPECT_TRUE(static_cast<FNX_FlagStmt*>(defaults->Content)->set);
	EXPECT_FALSE(static_cast<FNX_FlagStmt*>(defaults->Content->SiblingNext)->set);
}

TEST_F(FennicParserTest, MixinsPropertiesAndFlags)
{
	ParseOutcome outcome = Parse("version \"4.14.2\" mixin class Mx { int m; }\n"
								 "class P { mixin Mx; property Speed: speedField, otherField; "
								 "flagdef Fast: flagword, 3; flagdef internal Slow: flagword, 4; }");
	ASSERT_EQ(outcome.error, "") << outcome.printed;
	EXPECT_EQ(RingTypes(outcome.state->TopNode), (std::vector<int>{NT_MixinDef, NT_Class}));
	auto* cls = static_cast<FNX_Class*>(outcome.state->TopNode->SiblingNext);
	std::vector<FNX_TreeNode*> members = Ring(cls->Body);
	ASSERT_EQ(RingTypes(cls->Body), (std::vector<int>{NT_MixinStmt, NT_Property, NT_FlagDef, NT_FlagDef}));
	EXPECT_EQ(Ring(static_cast<FNX_Property*>(members[1])->Body).size(), 2u);
	EXPECT_EQ(static_cast<FNX_FlagDef*>(members[2])->BitValue, 3);
	EXPECT_EQ(static_cast<FNX_FlagDef*>(members[3])->BitValue, 0x10004);
	EXPECT_EQ(static_cast<FNX_FlagDef*>(members[3])->RefName, FName("flagword"));
}
