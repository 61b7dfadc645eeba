// Sibling rings and the deep copy of the Fennic syntax tree.

#include "parser_fixture.h"

namespace
{

FNX_Identifier* MakeIdentifier(FNX_AST& tree, const char* name, int line)
{
	auto* id = tree.NewNode<FNX_Identifier>(NT_Identifier, nullptr);
	id->Id = name;
	id->SourceLoc = line;
	return id;
}

}

TEST(FennicSyntaxTree, RingsSpliceWholeAtTheEnd)
{
	FNX_AST tree;
	FNX_Identifier* a = MakeIdentifier(tree, "a", 1);
	EXPECT_EQ(a->SiblingNext, a);
	EXPECT_EQ(a->SiblingPrev, a);
	AppendTreeNodeSibling(a, nullptr);
	EXPECT_EQ(a->SiblingNext, a);

	FNX_Identifier* b = MakeIdentifier(tree, "b", 2);
	FNX_Identifier* c = MakeIdentifier(tree, "c", 3);
	AppendTreeNodeSibling(b, c);
	AppendTreeNodeSibling(a, b);
	EXPECT_EQ(Ring(a), (std::vector<FNX_TreeNode*>{a, b, c}));
	EXPECT_EQ(a->SiblingPrev, c);
	EXPECT_EQ(c->SiblingNext, a);
	EXPECT_EQ(b->SiblingPrev, a);
}

TEST(FennicSyntaxTree, AppendingToNoListIsFatal)
{
	FNX_AST tree;
	FNX_Identifier* a = MakeIdentifier(tree, "a", 1);
	try
	{
		AppendTreeNodeSibling(nullptr, a);
		ADD_FAILURE() << "no fatal error";
	}
	catch (const CFatalError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Internal script compiler error. Execution aborted.");
	}
	FatalErrorRaised = false;
	ConsoleOutputClosed = false;
}

TEST(FennicSyntaxTree, InitNodeTakesThePositionOfItsBasis)
{
	FNX_AST tree;
	FString* source = tree.Strings.Alloc("mod.pk3:a.fs");
	FNX_Identifier* basis = MakeIdentifier(tree, "a", 42);
	basis->SourceName = source;
	basis->SourceLump = 7;
	auto* node = tree.NewNode<FNX_ExprBinary>(NT_ExprBinary, basis);
	EXPECT_EQ(node->SourceName, source);
	EXPECT_EQ(node->SourceLump, 7);
	EXPECT_EQ(node->SourceLoc, 42);
	EXPECT_EQ(node->NodeType, NT_ExprBinary);
	EXPECT_EQ(node->Left, nullptr);
	EXPECT_EQ(node->SiblingNext, node);
}

TEST(FennicSyntaxTree, DeepCopyKeepsSharingAndPositions)
{
	FNX_AST tree;
	FString* source = tree.Strings.Alloc("mod.pk3:a.fs");
	auto* shared = tree.NewNode<FNX_ExprID>(NT_ExprID, nullptr);
	shared->Operation = PEX_ID;
	shared->Identifier = "x";
	shared->SourceName = source;
	shared->SourceLump = 3;
	shared->SourceLoc = 9;
	auto* sum = tree.NewNode<FNX_ExprBinary>(NT_ExprBinary, shared);
	sum->Operation = PEX_Add;
	sum->Left = shared;
	sum->Right = shared;

	FNX_AST target;
	auto* copy = static_cast<FNX_ExprBinary*>(TreeNodeDeepCopy(&target, sum, false));
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, sum);
	EXPECT_EQ(copy->Operation, PEX_Add);
	ASSERT_NE(copy->Left, nullptr);
	EXPECT_NE(copy->Left, shared);
	EXPECT_EQ(copy->Left, copy->Right);
	EXPECT_EQ(static_cast<FNX_ExprID*>(copy->Left)->Identifier, FName("x"));
	EXPECT_EQ(copy->Left->SourceName, source);
	EXPECT_EQ(copy->Left->SourceLump, 3);
	EXPECT_EQ(copy->Left->SourceLoc, 9);
	EXPECT_EQ(copy->SourceName, source);
	EXPECT_EQ(copy->SiblingNext, copy);
	EXPECT_EQ(TreeNodeDeepCopy(&target, nullptr, true), nullptr);
}

TEST_F(FennicParserTest, DeepCopyOfParsedMembers)
{
	ParseOutcome outcome = Parse("class A {\n enum E { P, Q = 4, R }\n int f(int a) { return a * 2; }\n"
								 " states { Spawn: TNT1 A 1 A_Look; stop; }\n}");
	ASSERT_EQ(outcome.error, "") << outcome.printed;
	auto* cls = static_cast<FNX_Class*>(outcome.state->TopNode);
	auto* enumNode = static_cast<FNX_Enum*>(cls->Body);
	ASSERT_EQ(enumNode->NodeType, NT_Enum);

	// Without siblings the enum keeps only its first constant.
	FNX_AST target;
	auto* enumCopy = static_cast<FNX_Enum*>(TreeNodeDeepCopy(&target, enumNode, false));
	EXPECT_EQ(enumCopy->SiblingNext, enumCopy);
	ASSERT_NE(enumCopy->Elements, nullptr);
	EXPECT_NE(enumCopy->Elements, enumNode->Elements);
	EXPECT_EQ(enumCopy->Elements->NodeName, FName("P"));
	EXPECT_EQ(enumCopy->Elements->SiblingNext, enumCopy->Elements);

	// With siblings the whole member list comes along, in order, and the
	// enum's constants are the copies in that list.
	FNX_TreeNode* bodyCopy = TreeNodeDeepCopy(&target, cls->Body, true);
	EXPECT_EQ(RingTypes(bodyCopy), RingTypes(cls->Body));
	std::vector<FNX_TreeNode*> members = Ring(bodyCopy);
	EXPECT_EQ(static_cast<FNX_Enum*>(members[0])->Elements, members[1]);
	auto* q = static_cast<FNX_ConstantDef*>(members[2]);
	EXPECT_EQ(static_cast<FNX_ExprConstant*>(q->Value)->IntVal, 4);
	auto* function = static_cast<FNX_FuncDeclarator*>(members[5]);
	ASSERT_EQ(function->NodeType, NT_FuncDeclarator);
	EXPECT_NE(function->Body, static_cast<FNX_FuncDeclarator*>(Ring(cls->Body)[5])->Body);
	EXPECT_EQ(RingTypes(function->Body->Content), std::vector<int>{NT_ReturnStmt});
	auto* states = static_cast<FNX_States*>(members[6]);
	ASSERT_EQ(states->NodeType, NT_States);
	auto* line = static_cast<FNX_StateLine*>(states->Body->SiblingNext);
	EXPECT_EQ(line->Sprite, static_cast<FNX_StateLine*>(static_cast<FNX_States*>(Ring(cls->Body)[6])->Body->SiblingNext)->Sprite);
	EXPECT_EQ(line->SourceLoc, 4);
}
