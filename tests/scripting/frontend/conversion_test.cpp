#include "compiler_fixture.h"

#include "scripting/compiler/assignment.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/for_each.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/nesting_limit.h"
#include "scripting/compiler/statements.h"
#include "utility/random.h"

using fnxtest::CompilerTest;
using fnxtest::Holds;
using fnxtest::UnitOutcome;

namespace
{

// The statements of a function body as the parser wrote them.
std::vector<FNX_TreeNode*> BodyOf(UnitOutcome& unit, const char* functionName)
{
	std::vector<FNX_TreeNode*> statements;
	for (FNX_ClassWorkItem* work : unit.compiler->Classes)
	{
		for (FNX_FuncDeclarator* function : work->Functions)
		{
			if (function->Name != FName(functionName) || function->Body == nullptr || function->Body->Content == nullptr)
			{
				continue;
			}
			FNX_TreeNode* first = function->Body->Content;
			FNX_TreeNode* node = first;
			do
			{
				statements.push_back(node);
				node = node->SiblingNext;
			} while (node != first);
		}
	}
	return statements;
}

}

TEST_F(CompilerTest, CompoundAssignmentConvertsItsTargetOnce)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Conv
{
	int a;
	int b;
	void f() { a += b; }
	void r() { random[MyRNG](1, 6); LevelLocals.Thing(); }
	void e() { Array<int> list; foreach (x : list) {} }
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	std::vector<FNX_TreeNode*> body = BodyOf(unit, "f");
	ASSERT_EQ(body.size(), 1u);
	FxExpression* converted = unit.compiler->ConvertNode(body[0]);
	ASSERT_EQ(converted->ExprType, EFX_Assign);
	auto* assign = static_cast<FxAssign*>(converted);
	EXPECT_TRUE(assign->IsModifyAssign);
	ASSERT_EQ(assign->Base->ExprType, EFX_Identifier);
	EXPECT_EQ(static_cast<FxIdentifier*>(assign->Base)->Identifier, FName("a"));
	ASSERT_EQ(assign->Right->ExprType, EFX_Binary);
	auto* add = static_cast<FxAddSub*>(assign->Right);
	EXPECT_EQ(add->Operator, '+');
	ASSERT_EQ(add->left->ExprType, EFX_AssignSelf);
	EXPECT_EQ(static_cast<FxAssignSelf*>(add->left)->Assignment, assign);
	ASSERT_EQ(add->right->ExprType, EFX_Identifier);
	EXPECT_EQ(static_cast<FxIdentifier*>(add->right)->Identifier, FName("b"));
	delete converted;

	std::vector<FNX_TreeNode*> calls = BodyOf(unit, "r");
	ASSERT_EQ(calls.size(), 2u);
	FxExpression* random = unit.compiler->ConvertNode(calls[0]);
	ASSERT_EQ(random->ExprType, EFX_FunctionCall);
	auto* call = static_cast<FxFunctionCall*>(random);
	EXPECT_EQ(call->MethodName, FName("random"));
	EXPECT_EQ(call->RNG, FRandom::StaticFindRNG("MyRNG", false));
	EXPECT_EQ(call->ArgList.Size(), 2u);
	delete random;

	// The old name of the level object is kept working for member calls.
	FxExpression* member = unit.compiler->ConvertNode(calls[1]);
	ASSERT_EQ(member->ExprType, EFX_MemberFunctionCall);
	auto* self = static_cast<FxMemberFunctionCall*>(member)->Self;
	ASSERT_EQ(self->ExprType, EFX_Identifier);
	EXPECT_EQ(static_cast<FxIdentifier*>(self)->Identifier, NAME_Level);
	delete member;

	// Each use of the array in the rewritten loop gets its own tree.
	std::vector<FNX_TreeNode*> loop = BodyOf(unit, "e");
	ASSERT_EQ(loop.size(), 2u);
	FxExpression* each = unit.compiler->ConvertNode(loop[1]);
	ASSERT_EQ(each->ExprType, EFX_ForEachLoop);
	auto* forEach = static_cast<FxForEachLoop*>(each);
	FxExpression* copies[] = {forEach->Array, forEach->Array2, forEach->Array3, forEach->Array4};
	for (int i = 0; i < 4; i++)
	{
		ASSERT_NE(copies[i], nullptr);
		EXPECT_EQ(copies[i]->ExprType, EFX_Identifier);
		for (int j = 0; j < i; j++)
		{
			EXPECT_NE(copies[i], copies[j]);
		}
	}
	delete each;
}

TEST_F(CompilerTest, FunctionBodiesCompileAndRun)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Run
{
	int f() { int a = 2; a += 3; if (a > 4) int b = 1; return a; }
	static int loop() { int sum = 0; for (int i = 0; i < 4; i++) sum += i; int arr[] = { 5, 6, 7 }; foreach (x : arr) sum += x; return sum; }
	static int pick(int v) { switch (v) { case 1: return 10; default: return 20; } }
	static int scoped() { if (true) int b = 1; int b = 2; return b; }
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	EXPECT_EQ(Build(), "");
	VMFunction* f = Function("Run", "f")->Variants[0].Implementation;
	EXPECT_EQ(CallInt(f, {VMValue(static_cast<void*>(nullptr))}), 5);
	EXPECT_EQ(CallInt(Function("Run", "loop")->Variants[0].Implementation), 0 + 1 + 2 + 3 + 5 + 6 + 7);
	EXPECT_EQ(CallInt(Function("Run", "pick")->Variants[0].Implementation, {VMValue(1)}), 10);
	EXPECT_EQ(CallInt(Function("Run", "pick")->Variants[0].Implementation, {VMValue(3)}), 20);
	// The lone declaration under the if ended with it.
	EXPECT_EQ(CallInt(Function("Run", "scoped")->Variants[0].Implementation), 2);
}

TEST_F(CompilerTest, StatementConversionErrors)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Bad
{
	void s(int v) { switch (v) return; }
	void a() { int arr[]; }
	void c() { let p = (class<NoSuchClass>)(null); }
}
)");
	EXPECT_TRUE(Holds(unit.printed, "line 4: Expecting { after 'switch'")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 5: Must specify array size for non-initialized arrays")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 6: Unknown class NoSuchClass")) << unit.printed;
	EXPECT_EQ(unit.result, 3);
}

TEST_F(CompilerTest, ErrorsOfSeveralPhasesAreAllReported)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class C : Nope { void e(); }
)");
	EXPECT_TRUE(Holds(unit.printed, "line 2: Class C has unknown base class Nope")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 2: Empty function e")) << unit.printed;
	EXPECT_EQ(unit.result, 2);
}

TEST_F(CompilerTest, UnsupportedNodeEndsOnlyItsUnit)
{
	Load("", {{"a.fs", "class Hand { void f() { x; } }"}, {"b.fs", "class After { int g() { return 1; } }"}});
	ASSERT_EQ(Compile("root.fs").result, 0);

	// A node kind the parser never writes in a statement.
	FNXParseState state;
	const int lump = fileSystem.CheckNumForFullName("a.fs");
	PNamespace* ns = ParseOneScript(lump, state);
	auto* cls = static_cast<FNX_Class*>(state.TopNode);
	ASSERT_EQ(cls->NodeType, NT_Class);
	auto* function = static_cast<FNX_FuncDeclarator*>(cls->Body);
	ASSERT_EQ(function->NodeType, NT_FuncDeclarator);
	auto* statement = static_cast<FNX_ExpressionStmt*>(function->Body->Content);
	ASSERT_EQ(statement->NodeType, NT_ExpressionStmt);
	statement->Expression = state.FNX_AST::NewNode<FNX_ExprTypeRef>(NT_ExprTypeRef, statement);

	fnxtest::TestCompiler compiler(state, nullptr, *treeNodes, ns, lump, state.ParseVersion);
	std::string message;
	try
	{
		compiler.Compile();
	}
	catch (const CRecoverableError& error)
	{
		message = error.GetMessage();
	}
	FString expected;
	expected.Format("ConvertNode encountered unsupported node of type %d", int(NT_ExprTypeRef));
	EXPECT_EQ(message, expected.GetChars());

	auto& after = Compile("b.fs");
	EXPECT_EQ(after.result, 0) << after.printed;
	EXPECT_EQ(Build(), "");
	EXPECT_EQ(CallInt(Function("After", "g")->Variants[0].Implementation, {VMValue(static_cast<void*>(nullptr))}), 1);
}

TEST_F(CompilerTest, NamedArgumentsOutsideCallsThatTakeThem)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Named
{
	static int m() { return min(first: 1, 2); }
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	EXPECT_TRUE(Holds(Build(), "Named arguments not supported here"));
}

TEST_F(CompilerTest, StructMethodsReadTheirFieldsThroughSelf)
{
	auto& unit = CompileAddOn(R"(version "4.14"
struct Counter
{
	int value;
	int step;
	int Next() { value += step; return value; }
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	EXPECT_EQ(Build(), "");
	auto* type = static_cast<PStruct*>(dynamic_cast<PSymbolType*>(unit.ns->FindSymbol("Counter", false))->Type);
	auto* next = dynamic_cast<PFunction*>(type->MemberSymbols.FindSymbol("Next", false));
	ASSERT_NE(next, nullptr);
	int counter[2] = {10, 5};
	EXPECT_EQ(CallInt(next->Variants[0].Implementation, {VMValue(static_cast<void*>(counter))}), 15);
	EXPECT_EQ(counter[0], 15);
}

// The loop forms over maps and the game's iterators, from source text to a
// run in the VM. The block iterators are engine classes that need a level:
// their loop is checked up to resolving, where a wrong operand is refused.
TEST_F(CompilerTest, KeyedBlockAndTypedForEachLoops)
{
	Load(
		// What the engine archive declares on the map's backing structs.
		R"(struct Map_I32_I32 native { native void Insert(int key, int value); }
struct MapIterator_I32_I32 native
{
	native bool Init(out Map<int, int> other);
	native bool Next();
	native int GetKey();
	native int GetValue();
}
)",
		{{"a.fs", R"(version "4.14"
class Walker { int at; }
class Other { int unused; }
class ActorIterator : Walker
{
	Object Next() { at++; return at <= 2 ? self : null; }
}
class Walk
{
	static int keyed()
	{
		Map<int, int> m;
		m.Insert(1, 10);
		m.Insert(2, 20);
		int sum = 0;
		foreach (k, v : m) { if (k == 0) continue; sum += k * 100 + v; }
		return sum;
	}
	static int typed(ActorIterator it) { int n = 0; foreach (Walker w : it) n += w.at; return n; }
	static int wrongType(ActorIterator it) { int n = 0; foreach (Other o : it) n++; return n; }
}
)"},
			{"b.fs", R"(version "4.14"
class Blocks { static void block(Walker it) { foreach (t, p, f : it) {} } }
)"}});
	ASSERT_EQ(Compile("root.fs").result, 0);
	auto& unit = Compile("a.fs");
	ASSERT_EQ(unit.result, 0) << unit.printed << unit.error;
	ASSERT_EQ(Build(), "");
	EXPECT_EQ(CallInt(Function("Walk", "keyed")->Variants[0].Implementation), 110 + 220);
	DObject* things = Class("ActorIterator")->CreateNew();
	// The loop variable is the object Next answered: at is 1, then 2.
	EXPECT_EQ(CallInt(Function("Walk", "typed")->Variants[0].Implementation, {VMValue(things)}), 1 + 2);
	DObject* others = Class("ActorIterator")->CreateNew();
	// An object not of the named class ends the loop as the end does.
	EXPECT_EQ(CallInt(Function("Walk", "wrongType")->Variants[0].Implementation, {VMValue(others)}), 0);

	auto& blocks = Compile("b.fs");
	ASSERT_EQ(blocks.result, 0) << blocks.printed << blocks.error;
	std::vector<FNX_TreeNode*> body = BodyOf(blocks, "block");
	ASSERT_EQ(body.size(), 1u);
	FxExpression* converted = blocks.compiler->ConvertNode(body[0]);
	auto* three = dynamic_cast<FxThreeArgForEachLoop*>(converted);
	ASSERT_NE(three, nullptr);
	EXPECT_EQ(three->varVarName, FName("t"));
	EXPECT_EQ(three->posVarName, FName("p"));
	EXPECT_EQ(three->flagsVarName, FName("f"));
	EXPECT_NE(three->BlockIteratorExpr, nullptr);
	EXPECT_NE(three->Code, nullptr);
	delete converted;
	const std::string built = Build();
	EXPECT_TRUE(Holds(built, "'it' must be a BlockLinesIterator or a BlockThingsIterator")) << built;
}

namespace
{

// first, then more written count times after it.
std::string Chain(const std::string& first, const std::string& more, int count)
{
	std::string text = first;
	for (int i = 0; i < count; i++)
	{
		text += more;
	}
	return text;
}

size_t Occurrences(const std::string& text, const std::string& needle)
{
	size_t count = 0;
	for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
	{
		count++;
	}
	return count;
}

}

// Chains of operators as long as a hostile file writes them parse, but every
// pass over the tree recursed once per operator and ran out of stack. The
// conversion refuses each such tree with one error at its line, however many
// levels lie past the limit; nothing else is reported about it, and what
// holds it fails to compile.
TEST_F(CompilerTest, TreesNestedPastTheLimitAreRefusedWithOneError)
{
	constexpr int Long = 100000;
	const std::string negations = Chain("", "- ", 4000);
	const std::pair<std::string, std::string> cases[] = {
		{"sum", "class Deep { int f() { return " + Chain("1", "+1", Long) + "; } }"},
		{"concatenation", "class Deep { String f() { return " + Chain("\"a\"", " .. \"a\"", Long) + "; } }"},
		{"logical and", "class Deep { bool f(bool x) { return " + Chain("x", " && x", Long) + "; } }"},
		{"member chain", "class Deep { Deep m; Deep f() { return " + Chain("m", ".m", Long) + "; } }"},
		{"index chain", "class Deep { int a[2]; int f() { return a" + Chain("", "[0]", Long) + "; } }"},
		{"prefix operators", "class Deep { int f(int x) { return " + negations + "x; } }"},
		{"constant", "const Deep = " + Chain("1", "+1", Long) + ";"},
		{"enum member", "enum Deep { DeepA = " + Chain("1", "+1", Long) + " }"},
		{"array size", "class Deep { int a[" + Chain("1", "+1", Long) + "]; }"},
		{"default argument", "class Deep { void f(int a = " + Chain("1", "+1", Long) + ") {} }"},
		{"mixin", "mixin class DeepMixin { int f() { return " + Chain("1", "+1", Long) + "; } }\n"
				  "class Deep { mixin DeepMixin; }"},
	};
	for (const auto& [name, text] : cases)
	{
		SCOPED_TRACE(name);
		auto& unit = CompileAddOn("version \"4.14\"\n" + text + "\n");
		const std::string message = "a.fs, line 2: " + std::string(NestingTooDeepText().GetChars());
		EXPECT_EQ(Occurrences(unit.printed, message), 1u) << unit.printed.substr(0, 500);
		EXPECT_EQ(Occurrences(unit.printed, "a.fs, line"), 1u) << unit.printed.substr(0, 500);
		EXPECT_NE(unit.result, 0);
		EXPECT_EQ(Build(), "");
		TearDown();
		SetUp();
	}
}

// The deepest tree the limit lets through is converted, resolved, emitted and
// run: the limit leaves the passes room on the stack.
TEST_F(CompilerTest, TreesJustInsideTheLimitCompileAndRun)
{
	const int terms = MaxNestingDepth - 24;
	auto& unit = CompileAddOn("version \"4.14\"\nclass Sums { static int f(int a) { return " + Chain("a", " + a", terms - 1)
		+ "; } }\n");
	ASSERT_EQ(unit.result, 0) << unit.printed.substr(0, 500) << unit.error;
	EXPECT_EQ(Build(), "");
	EXPECT_EQ(CallInt(Function("Sums", "f")->Variants[0].Implementation, {VMValue(3)}), 3 * terms);
}
