// For-each over maps, map iterators and the game's iterator objects: each
// form rewrites itself into ordinary loops, compiled whole and run in the VM.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../vm/vmcall_support.h"
#include "compiler_support.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/control_flow.h"
#include "scripting/compiler/for_each.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/vm/map_types.h"
#include "scripting/vm/script_maps.h"

using namespace fxtest;

namespace
{

// sum = sum * 10 + value: the order of the values shows in the digits.
FxExpression* Digit(const char* sum, FxExpression* value)
{
	return new FxAssign(Id(sum), new FxAddSub('+', new FxMulDiv('*', Id(sum), Int(10)), value));
}

FxExpression* Equals(FxExpression* left, FxExpression* right)
{
	return new FxCompareEq(TK_Eq, left, right);
}

FxExpression* Jump(int token)
{
	return new FxJumpStatement(token, Pos());
}

// A native method on a class or struct type, as the engine archive declares
// them: self first, then the given arguments.
PFunction* DeclareMethod(PContainerType* owner, const char* name, VMFunction* implementation,
	std::initializer_list<PType*> results, PType* selfType, std::initializer_list<std::pair<PType*, uint32_t>> args = {})
{
	auto* function = new PFunction(owner, name);
	TArray<PType*> resultTypes;
	for (PType* result : results)
	{
		resultTypes.Push(result);
	}
	TArray<PType*> argTypes;
	TArray<uint32_t> argFlags;
	TArray<FName> names;
	argTypes.Push(selfType);
	argFlags.Push(VARF_Implicit);
	names.Push("self");
	for (const auto& [type, flags] : args)
	{
		argTypes.Push(type);
		argFlags.Push(flags);
		names.Push(NAME_None);
	}
	function->AddVariant(NewPrototype(resultTypes, argTypes), argFlags, names, implementation,
		VARF_Method | VARF_Native, 0xF);
	owner->MemberSymbols.AddSymbol(function);
	return function;
}

class ForEach : public CompilerWorld
{
protected:
	void SetUp() override
	{
		CompilerWorld::SetUp();
		InitImports();
		owner = RUNTIME_CLASS(DObject)->CreateDerivedClass("FxForEachOwner", sizeof(DObject));
		owner->ScriptType = NewClassType(owner);
	}

	// A static int function of the owner class with one parameter p.
	VMScriptFunction* Function(const char* name, std::initializer_list<FxExpression*> body, PType* param = BuiltinInt32)
	{
		auto* function = new PFunction(owner->ScriptType, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		argFlags.Push(0);
		names.Push("p");
		function->AddVariant(NewPrototype(Types({BuiltinInt32}), Types({param})), argFlags, names, nullptr, VARF_Static, 0);
		owner->ScriptType->MemberSymbols.AddSymbol(function);
		return static_cast<VMScriptFunction*>(FunctionBuildList.AddFunction(Namespaces.GlobalNamespace,
			MakeVersion(4, 14), function, Block(body), name, false, -1, 0, -1));
	}

	std::string Build()
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}

	PClass* owner = nullptr;
};

// ---------------------------------------------------------------------------
// Maps and map iterators

FMap_I32_I32 scores;
FMapIterator_I32_I32 walk;
FMapIterator_I32_I32 detached;

class MapForEach : public ForEach
{
protected:
	void SetUp() override
	{
		ForEach::SetUp();
		mapType = NewMap(BuiltinInt32, BuiltinInt32);
		PMapIterator* iteratorType = NewMapIterator(BuiltinInt32, BuiltinInt32);
		// What the engine archive declares on the iterator's backing struct.
		PStruct* backing = iteratorType->BackingStruct;
		auto native = [&](const char* name) {
			const NativeFunctionRecord* record = FindFunction(backing, name);
			EXPECT_NE(record, nullptr) << name;
			return record != nullptr ? *record->Variable : nullptr;
		};
		PType* self = NewPointer(backing);
		if (backing->MemberSymbols.FindSymbol("Next", false) == nullptr)
		{
			DeclareMethod(backing, "Init", native("Init"), {BuiltinBool}, self, {{NewPointer(mapType), VARF_Ref}});
			DeclareMethod(backing, "ReInit", native("ReInit"), {BuiltinBool}, self);
			DeclareMethod(backing, "Next", native("Next"), {BuiltinBool}, self);
		}
		scores.Map.Clear();
		for (unsigned key : {10u, 20u, 30u, 40u})
		{
			scores.Map.Insert(key, key / 10);
		}
		PNamespace* globals = Namespaces.GlobalNamespace;
		globals->AddSymbol(new PField("scores", mapType, VARF_Native, size_t(&scores)));
		globals->AddSymbol(new PField("walk", iteratorType, VARF_Native, size_t(&walk)));
		globals->AddSymbol(new PField("detached", iteratorType, VARF_Native, size_t(&detached)));
	}

	void TearDown() override
	{
		FNMapInfo::Release(walk.Info);
		delete walk.Position;
		walk.Info = nullptr;
		walk.Position = nullptr;
		walk.Current = nullptr;
		ForEach::TearDown();
	}

	// The map's entries in the order its iterator gives them.
	std::vector<std::pair<int, int>> Entries()
	{
		std::vector<std::pair<int, int>> entries;
		FMapIterator_I32_I32 it;
		MapIteratorInit(&it, &scores);
		while (MapIteratorNext(&it))
		{
			entries.emplace_back(int(it.Current->Key), int(it.Current->Value));
		}
		return entries;
	}

	FxExpression* Loop(const char* value, FxExpression* iterated, FxExpression* body)
	{
		return new FxForEachLoop(value, iterated, Id(IdName(iterated)), Id(IdName(iterated)), Id(IdName(iterated)),
			body, Pos());
	}

	FxExpression* Pairs(const char* key, const char* value, const char* iterated, FxExpression* body, int line = 1)
	{
		return new FxTwoArgForEachLoop(key != nullptr ? FName(key) : FName(NAME_None),
			value != nullptr ? FName(value) : FName(NAME_None), Id(iterated), Id(iterated), Id(iterated), Id(iterated),
			body, Pos(line));
	}

	static const char* IdName(FxExpression* expression)
	{
		return static_cast<FxIdentifier*>(expression)->Identifier.GetChars();
	}

	PMap* mapType = nullptr;
};

TEST_F(MapForEach, OneVariableSeesTheValuesInIteratorOrder)
{
	VMScriptFunction* values = Function("Values",
		{Local(BuiltinInt32, "sum", Int(0)), Loop("v", Id("scores"), Digit("sum", Id("v"))), Return(Id("sum"))});
	// The key and the value of each entry, the key's tens digit standing for it.
	VMScriptFunction* pairs = Function("Pairs",
		{Local(BuiltinInt32, "sum", Int(0)),
			Pairs("k", "v", "scores",
				Block({Digit("sum", new FxMulDiv('/', Id("k"), Int(10))), Digit("sum", Id("v"))})),
			Return(Id("sum"))});
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	ASSERT_EQ(Entries().size(), 4u);
	int expectedValues = 0;
	int expectedPairs = 0;
	for (const auto& [key, value] : Entries())
	{
		expectedValues = expectedValues * 10 + value;
		expectedPairs = (expectedPairs * 10 + key / 10) * 10 + value;
	}
	EXPECT_EQ(CallInt(values, {VMValue(0)}), expectedValues);
	EXPECT_EQ(CallInt(pairs, {VMValue(0)}), expectedPairs);
	scores.Map.Clear();
	EXPECT_EQ(CallInt(values, {VMValue(0)}), 0) << "an empty map runs no iteration";
}

TEST_F(MapForEach, JumpsReachTheGeneratedLoop)
{
	// continue skips the value 2, break leaves at the value 3.
	VMScriptFunction* jumps = Function("Jumps",
		{Local(BuiltinInt32, "sum", Int(0)),
			Loop("v", Id("scores"),
				Block({If(Equals(Id("v"), Int(2)), Jump(TK_Continue)), If(Equals(Id("v"), Int(3)), Jump(TK_Break)),
					Digit("sum", Id("v"))})),
			Return(Id("sum"))});
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	int expected = 0;
	for (const auto& [key, value] : Entries())
	{
		if (value == 3)
		{
			break;
		}
		if (value != 2)
		{
			expected = expected * 10 + value;
		}
	}
	EXPECT_EQ(CallInt(jumps, {VMValue(0)}), expected);
}

TEST_F(MapForEach, IteratorsAreRestartedAndWalkedInPlace)
{
	// Init is called by the script; the loop restarts the iterator, so a
	// walk already under way does not shorten it.
	VMScriptFunction* restarted = Function("Restarted",
		{Local(BuiltinInt32, "sum", Int(0)), MethodOf(Id("walk"), "Init", {Id("scores")}), MethodOf(Id("walk"), "Next"),
			Pairs("k", "v", "walk", Digit("sum", Id("v"))), Return(Id("sum"))});
	VMScriptFunction* never = Function("Never",
		{Local(BuiltinInt32, "count", Int(100)), Loop("v", Id("detached"), Digit("count", Int(1))), Return(Id("count"))});
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	int expected = 0;
	for (const auto& [key, value] : Entries())
	{
		expected = expected * 10 + value;
	}
	EXPECT_EQ(CallInt(restarted, {VMValue(0)}), expected);
	EXPECT_EQ(walk.Current, nullptr) << "the loop walked the script's iterator to its end";
	EXPECT_EQ(CallInt(never, {VMValue(0)}), 100) << "an iterator whose ReInit fails runs no iteration";
}

TEST_F(MapForEach, BadIteratedValuesAreRefused)
{
	VMScriptFunction* notMap = Function("NotMap", {Pairs("k", "v", "p", nullptr, 2), Return(Int(0))});
	VMScriptFunction* noValue = Function("NoValue", {Pairs("k", nullptr, "scores", nullptr, 3), Return(Int(0))});
	VMScriptFunction* notIterator = Function("NotIterator",
		{new FxThreeArgForEachLoop("a", "b", "c", Id("p"), nullptr, Pos(4)),
			new FxTypedForEachLoop(NAME_None, "t", Id("p"), nullptr, Pos(5)), Return(Int(0))});
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 4) << printed;
	for (const char* message :
		{"line 2:\n\x1cGforeach( k, v : m ) - 'm' must be a BlockLinesIterator, a BlockThingsIterator, a map, or a map "
		 "iterator, but is a SInt4",
			"line 3:\n\x1cGmissing value for foreach( k, v : m )",
			"line 4:\n\x1cGforeach( a, b, c : it ) - 'it' must be a BlockLinesIterator or a BlockThingsIterator but is a "
			"SInt4",
			"line 5:\n\x1cGforeach(Type var : it ) - 'it' must be an ActorIterator or a ThinkerIterator but is a SInt4"})
	{
		EXPECT_NE(printed.find(message), std::string::npos) << message << "\n" << printed;
	}
	for (VMScriptFunction* function : {notMap, noValue, notIterator})
	{
		EXPECT_EQ(function->InstructionCount, 0);
	}
}

}

namespace
{

// ---------------------------------------------------------------------------
// The game's iterator objects, as small native classes with the fields and
// the Next method that the rewrites read.

// After the object header: the thing or line (a number here), the portal
// flags, the count of Next calls and the position.
struct BlockIteratorFields
{
	int Current;
	int PortalFlags;
	int Steps;
	int Padding;
	double Position[3];
};
constexpr size_t FieldsOffset = (sizeof(DObject) + 7) & ~size_t(7);

BlockIteratorFields* FieldsOf(void* object)
{
	return reinterpret_cast<BlockIteratorFields*>(static_cast<uint8_t*>(object) + FieldsOffset);
}

// Three steps: the thing or line is 10, 20, 30, the flags 1, 2, 3, the
// position (n, 2n, 3n).
int BlockNext(VMValue* param, int, VMReturn* ret, int numret)
{
	BlockIteratorFields* fields = FieldsOf(param[0].a);
	if (++fields->Steps > 3)
	{
		return NativeReturnInt(ret, numret, 0);
	}
	const int step = fields->Steps;
	fields->Current = step * 10;
	fields->PortalFlags = step;
	fields->Position[0] = step;
	fields->Position[1] = step * 2;
	fields->Position[2] = step * 3;
	return NativeReturnInt(ret, numret, 1);
}

// What the thinker iterator hands out, in order, then null.
std::vector<DObject*> thinkers;

int ThinkerNext(VMValue* param, int, VMReturn* ret, int numret)
{
	BlockIteratorFields* fields = FieldsOf(param[0].a);
	const size_t index = size_t(fields->Steps++);
	return NativeReturnPointer(ret, numret, index < thinkers.size() ? thinkers[index] : nullptr);
}

class IteratorForEach : public ForEach
{
protected:
	PClass* IteratorClass(const char* name, const char* currentField, VMNativeFunction::NativeCallType next,
		PType* nextResult)
	{
		PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass(name, unsigned(FieldsOffset + sizeof(BlockIteratorFields)));
		cls->ScriptType = NewClassType(cls);
		PClassType* type = cls->ScriptType;
		if (currentField != nullptr)
		{
			type->AddNativeField(currentField, BuiltinInt32, FieldsOffset + offsetof(BlockIteratorFields, Current));
			type->AddNativeField("portalflags", BuiltinInt32, FieldsOffset + offsetof(BlockIteratorFields, PortalFlags));
			type->AddNativeField("position", BuiltinVector3, FieldsOffset + offsetof(BlockIteratorFields, Position));
		}
		DeclareMethod(type, "Next", calltest::NewNativeFunction("Next", next), {nextResult}, NewPointer(cls));
		return cls;
	}

	// The iterated object is the parameter p.
	VMScriptFunction* Over(PClass* iterator, const char* name, FxExpression* loop)
	{
		return Function(name, {Local(BuiltinInt32, "sum", Int(0)), loop, Return(Id("sum"))}, NewPointer(iterator));
	}

	int Run(VMScriptFunction* function, PClass* iterator)
	{
		return CallInt(function, {VMValue(iterator->CreateNew())});
	}
};

FxExpression* IntOf(FxExpression* value)
{
	return new FxIntCast(value, true);
}

FxExpression* Component(const char* vector, const char* member)
{
	return new FxMemberIdentifier(Id(vector), member, Pos());
}

TEST_F(IteratorForEach, BlockIteratorsFillThingOrLinePositionAndFlags)
{
	PClass* lines = IteratorClass("BlockLinesIterator", "CurLine", &BlockNext, BuiltinBool);
	PClass* things = IteratorClass("BlockThingsIterator", "Thing", &BlockNext, BuiltinBool);
	VMScriptFunction* three = Over(lines, "Three",
		new FxThreeArgForEachLoop("l", "pos", "f", Id("p"),
			Block({Digit("sum", new FxMulDiv('/', Id("l"), Int(10))), Digit("sum", Id("f")),
				Digit("sum", IntOf(Component("pos", "Z")))}),
			Pos()));
	VMScriptFunction* two = Over(lines, "Two",
		new FxTwoArgForEachLoop("l", "pos", Id("p"), Id("p"), Id("p"), Id("p"),
			Block({Digit("sum", new FxMulDiv('/', Id("l"), Int(10))), Digit("sum", IntOf(Component("pos", "Y")))}), Pos()));
	VMScriptFunction* one = Over(things, "One",
		new FxForEachLoop("t", Id("p"), Id("p"), Id("p"), Id("p"),
			Block({If(Equals(Id("t"), Int(20)), Jump(TK_Continue)), Digit("sum", Id("t"))}), Pos()));
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(Run(three, lines), 113226339);
	EXPECT_EQ(Run(two, lines), 122436);
	EXPECT_EQ(Run(one, things), 130) << "continue goes on with the next Next";
}

TEST_F(IteratorForEach, ThinkerIteratorsStopAtTheFirstObjectNotOfTheClass)
{
	PClass* thinker = PClass::FindClass("Thinker");
	ASSERT_NE(thinker, nullptr);
	if (thinker->ScriptType == nullptr)
	{
		thinker->ScriptType = NewClassType(thinker);
	}
	PClass* marker = thinker->CreateDerivedClass("FxMarkedThinker", thinker->InstanceSize);
	marker->ScriptType = NewClassType(marker);
	PClass* iterator = IteratorClass("ThinkerIterator", nullptr, &ThinkerNext, NewPointer(thinker));
	thinkers = {marker->CreateNew(), marker->CreateNew(), thinker->CreateNew(), marker->CreateNew()};

	VMScriptFunction* all = Over(iterator, "All",
		new FxForEachLoop("t", Id("p"), Id("p"), Id("p"), Id("p"), Digit("sum", Int(1)), Pos()));
	VMScriptFunction* marked = Over(iterator, "Marked",
		new FxTypedForEachLoop("FxMarkedThinker", "m", Id("p"), Digit("sum", Int(1)), Pos()));
	VMScriptFunction* broken = Over(iterator, "Broken",
		new FxTypedForEachLoop(NAME_None, "m", Id("p"), Block({Digit("sum", Int(1)), Jump(TK_Break)}), Pos()));
	VMScriptFunction* unknown =
		Over(iterator, "Unknown", new FxTypedForEachLoop("FxNoSuchClass", "m", Id("p", 7), nullptr, Pos(7)));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 1) << printed;
	EXPECT_NE(printed.find("line 7:\n\x1cGforeach(Type var : it ) - could not find class 'FxNoSuchClass'"),
		std::string::npos)
		<< printed;
	EXPECT_EQ(unknown->InstructionCount, 0);

	EXPECT_EQ(Run(all, iterator), 1111);
	EXPECT_EQ(Run(marked, iterator), 11) << "the plain thinker ends the loop";
	EXPECT_EQ(Run(broken, iterator), 1);
	thinkers.clear();
}

}
