// Built-in functions reached by name: random numbers with their generators,
// the math functions and their folds, Min/Max/Clamp, colours, vector
// methods, the vector products and object creation with new.

#include "compiler_support.h"

#include <cmath>
#include <set>

#include "objects/class_registry.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "scripting/compiler/builtin_calls.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/math_builtins.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/scope_barrier.h"

using namespace fxtest;

namespace
{

// The next draw a generator will make, without disturbing it.
uint32_t NextDraw(const FRandom& rng)
{
	FRandom copy(rng);
	return copy.GenRand32();
}

class Builtins : public CompilerWorld
{
protected:
	void SetUp() override
	{
		CompilerWorld::SetUp();
		DeclareBuiltin("BuiltinRandom", {BuiltinInt32}, {BuiltinVoidPointer, BuiltinInt32, BuiltinInt32});
		DeclareBuiltin("BuiltinFRandom", {BuiltinFloat64}, {BuiltinVoidPointer, BuiltinFloat64, BuiltinFloat64});
		DeclareBuiltin("BuiltinRandom2", {BuiltinInt32}, {BuiltinVoidPointer, BuiltinInt32});
		DeclareBuiltin("BuiltinRandomSeed", {}, {BuiltinVoidPointer, BuiltinInt32});
		PClass* root = RUNTIME_CLASS(DObject);
		DeclareBuiltin("BuiltinNew", {NewPointer(root)}, {NewClassPointer(root), BuiltinInt32, BuiltinInt32});
		DeclareBuiltin("BuiltinClassCast", {NewClassPointer(root)}, {NewClassPointer(root), NewClassPointer(root)});
	}

	// A static function `return value;` with the parameters given.
	VMScriptFunction* Compile(const char* name, PType* result, FxExpression* value,
		std::initializer_list<PType*> params = {}, std::initializer_list<const char*> names = {})
	{
		PFunction* function = Declare(name, {result}, params, names);
		return Queue(function, Block({Return(value)}), name);
	}

	// A method of a fresh class, for the calls that need an owning type.
	VMScriptFunction* CompileMethod(const char* name, PType* result, std::initializer_list<FxExpression*> body)
	{
		if (owner == nullptr)
		{
			owner = RUNTIME_CLASS(DObject)->CreateDerivedClass("FxBuiltinOwner", sizeof(DObject));
			owner->ScriptType = NewClassType(owner);
		}
		auto* function = new PFunction(owner->ScriptType, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		argFlags.Push(0);
		names.Push("self");
		function->AddVariant(NewPrototype(Types({result}), Types({NewPointer(owner)})), argFlags, names, nullptr,
			VARF_Method, 0);
		owner->ScriptType->MemberSymbols.AddSymbol(function);
		return Queue(function, Block(body), name);
	}

	std::string BuildCaptured()
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}

	PClass* owner = nullptr;
};

TEST_F(Builtins, RandomDrawsStayInTheirRanges)
{
	VMScriptFunction* reversed = Compile("Reversed", BuiltinInt32, CallOf("Random", {Int(10), Int(5)}));
	VMScriptFunction* equal = Compile("Equal", BuiltinInt32, CallOf("Random", {Int(7), Int(7)}));
	VMScriptFunction* byte = Compile("Byte", BuiltinInt32, CallOf("Random", {}));
	VMScriptFunction* fraction = Compile("Fraction", BuiltinFloat64, CallOf("FRandom", {Int(0), Int(1)}));
	VMScriptFunction* pick = Compile("Pick", BuiltinInt32, CallOf("RandomPick", {Int(10), Int(20), Int(30)}));
	VMScriptFunction* fpick = Compile("FPick", BuiltinFloat64, CallOf("FRandomPick", {Float(0.5), Int(2)}));
	VMScriptFunction* wide = Compile("Wide", BuiltinInt32, CallOf("Random2", {Int(0x1FF)}));
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	std::set<int> reversedSeen;
	std::set<int> byteSeen;
	std::set<int> pickSeen;
	std::set<double> fpickSeen;
	for (int i = 0; i < 10000; i++)
	{
		const int r = CallInt(reversed);
		ASSERT_TRUE(r >= 5 && r <= 10) << r;
		reversedSeen.insert(r);
		ASSERT_EQ(CallInt(equal), 7);
		const int b = CallInt(byte);
		ASSERT_TRUE(b >= 0 && b <= 255) << b;
		byteSeen.insert(b);
		const double f = CallFloat(fraction);
		ASSERT_TRUE(f >= 0.0 && f < 1.0) << f;
		pickSeen.insert(CallInt(pick));
		fpickSeen.insert(CallFloat(fpick));
		const int w = CallInt(wide);
		ASSERT_TRUE(w >= -255 && w <= 255) << w;
	}
	EXPECT_EQ(reversedSeen.size(), 6u);
	EXPECT_EQ(*byteSeen.begin(), 0);
	EXPECT_EQ(*byteSeen.rbegin(), 255);
	EXPECT_EQ(pickSeen, (std::set<int>{10, 20, 30}));
	EXPECT_EQ(fpickSeen, (std::set<double>{0.5, 2.0}));

	// The draw's index is bounds-checked before the jump table, like every
	// other indexed jump.
	const std::string listing = Listing(pick);
	const size_t bound = listing.find("bound");
	ASSERT_NE(bound, std::string::npos) << listing;
	EXPECT_LT(bound, listing.find("ijmp")) << listing;
}

TEST_F(Builtins, GeneratorsAreChosenAtCompileTime)
{
	VMScriptFunction* first = Compile("First", BuiltinInt32, CallOf("Random", {Int(0), Int(1000)}, "FxShared"));
	VMScriptFunction* second = Compile("Second", BuiltinInt32, CallOf("Random", {Int(0), Int(1000)}, "FxShared"));
	VMScriptFunction* single = Compile("Single", BuiltinInt32, CallOf("RandomPick", {Int(7)}, "FxSingle"));
	VMScriptFunction* client = Compile("Client", BuiltinInt32, CallOf("CRandom", {}));
	VMScriptFunction* full =
		Compile("Full", BuiltinInt32, CallOf("Random", {Int(INT32_MIN), Int(INT32_MAX)}, "FxFull"));
	VMScriptFunction* seeded = static_cast<VMScriptFunction*>(
		Queue(Declare("Seeded", {}), Block({CallOf("SetRandomSeed", {Int(1234)}, "FxSeeded"), Return()}), "Seeded"));
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	FRandom* shared = FRandom::StaticFindRNG("FxShared", false);
	FRandom expected(*shared);
	const int a = expected.RandomRange(0, 1000);
	const int b = expected.RandomRange(0, 1000);
	EXPECT_EQ(CallInt(first), a);
	EXPECT_EQ(CallInt(second), b);

	FRandom* singleRng = FRandom::StaticFindRNG("FxSingle", false);
	FRandom afterOne(*singleRng);
	afterOne.GenRand32();
	EXPECT_EQ(CallInt(single), 7);
	EXPECT_EQ(NextDraw(*singleRng), NextDraw(afterOne)) << "a single choice still draws";

	const uint32_t gameNext = NextDraw(ExRandom);
	const uint32_t clientNext = NextDraw(ClientRandom);
	const int c = CallInt(client);
	EXPECT_EQ(c, int(clientNext % 256u));
	EXPECT_EQ(NextDraw(ExRandom), gameNext) << "a client-side draw leaves the game generator alone";
	EXPECT_NE(NextDraw(ClientRandom), clientNext);

	FRandom* fullRng = FRandom::StaticFindRNG("FxFull", false);
	const uint32_t fullNext = NextDraw(*fullRng);
	EXPECT_EQ(CallInt(full), INT32_MIN);
	EXPECT_EQ(NextDraw(*fullRng), fullNext) << "the whole 32-bit range makes no draw";

	FRandom* seededRng = FRandom::StaticFindRNG("FxSeeded", false);
	seededRng->GenRand32();
	CallInt(seeded);
	FRandom reference("FxSeeded", false);
	reference.Init(1234);
	EXPECT_EQ(NextDraw(*seededRng), NextDraw(reference));
}

TEST_F(Builtins, BadCallsReportTheirMessages)
{
	static float single[3] = {};
	{
		// Reported as the call is made, before anything resolves.
		symtest::TextCapture capture;
		const int before = Errors();
		delete CallOf("Abs", {Int(1)}, "FxNamed");
		EXPECT_EQ(Errors() - before, 1);
		EXPECT_NE(capture.Text().find("Cannot use named RNGs with Abs"), std::string::npos) << capture.Text();
	}
	struct Case
	{
		FxExpression* call;
		const char* message;
	};
	const Case cases[] = {
		{CallOf("SetRandomSeed", {}), "Insufficient arguments in call to Random, expected 1, got 0"},
		{CallOf("Random2", {Int(1), Int(2)}), "Too many arguments in call to Random2, expected 1, got 2"},
		{CallOf("Random", {Int(1)}), "Insufficient arguments in call to Random, expected 2, got 1"},
		{CallOf("NoSuchFunction", {}), "Call to unknown function 'NoSuchFunction'"},
		{CallOf("Abs", {new FxVectorValue(Float(1), Float(2), nullptr, nullptr, Pos())}), "Numeric type expected"},
		{CallOf("Sqrt", {Int(1), Int(2)}), "Sqrt only has one parameter"},
		{CallOf("Min", {Int(1), Str("x")}), "Arguments must be of type int or float"},
		{CallOf("ATan2", {Str("x"), Int(1)}), "numeric value expected for parameter"},
		{CallOf("VectorAngle", {Int(1)}), "vector value expected for parameter"},
		{CallOf("Color", {Float(1.5), Int(2), Int(3)}), "Integer expected for color component"},
		{CallOf("Abs", {nullptr}), "Empty function argument."},
		{new FxDotCross(TK_Cross, Field(BuiltinFVector3, single), Field(BuiltinFVector3, single)), "Incompatible operants for cross-product"},
		{new FxDotCross(TK_Dot, Var("a"), new FxVectorValue(Float(1), Float(2), nullptr, nullptr, Pos())),
			"Incompatible operants for dot-product"},
		{new FxGetClass(Int(1)), "GetClass() requires an object"},
		{new FxGetParentClass(Int(1)), "GetParentClass() requires an object"},
		{new FxGetClassName(Int(1)), "GetClassName() requires an object"},
		{new FxIsAbstract(Int(1)), "IsAbstract() requires a class pointer"},
	};
	int index = 0;
	for (const Case& c : cases)
	{
		const std::string name = "Bad" + std::to_string(index++);
		Compile(name.c_str(), BuiltinInt32, c.call, {BuiltinFVector3, BuiltinFVector3}, {"a", "b"});
	}
	const std::string output = BuildCaptured();
	EXPECT_GE(Errors(), int(std::size(cases)));
	for (const Case& c : cases)
	{
		EXPECT_NE(output.find(c.message), std::string::npos) << c.message << "\n" << output;
	}
}


TEST_F(Builtins, MathFoldsAgreeWithTheVM)
{
	struct Fold
	{
		const char* name;
		FxExpression* call;
		double expected;
	};
	const Fold folds[] = {
		{"ATan2", CallOf("ATan2", {Int(1), Int(1)}), 45.0},
		{"VectorAngle", CallOf("VectorAngle", {Int(1), Int(1)}), 45.0},
		{"Sqrt", CallOf("Sqrt", {Int(16)}), 4.0},
		{"Round", CallOf("Round", {Float(2.5)}), 3.0},
		{"Cos", CallOf("Cos", {Int(90)}), fasttrig.cos(0x40000000u)},
		{"MinOfThree", CallOf("Min", {Int(3), Int(1), Int(2)}), 1.0},
		{"MaxMixed", CallOf("Max", {Float(2.5), Int(1)}), 2.5},
		{"Clamp", CallOf("Clamp", {Int(15), Int(0), Int(10)}), 10.0},
		{"AbsInt", CallOf("Abs", {Int(-5)}), 5.0},
		{"AbsFloat", CallOf("Abs", {Float(-2.5)}), 2.5},
		{"Color", CallOf("Color", {Int(300), Int(0), Int(-5)}), double(0x00FF0000)},
		{"NameLength", new FxStrLen(new FxConstant(FName("Imp"), Pos())), 3.0},
		{"StringLength", MethodOf(Str("Cacodemon"), "Length"), 9.0},
	};
	std::vector<VMScriptFunction*> compiled;
	for (const Fold& fold : folds)
	{
		const std::string name = std::string("Fold") + fold.name;
		compiled.push_back(CompileMethod(name.c_str(), BuiltinFloat64, {Return(CallOf("Double", {fold.call}))}));
	}
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;
	for (size_t i = 0; i < compiled.size(); i++)
	{
		EXPECT_EQ(CallFloat(compiled[i], {VMValue(static_cast<void*>(nullptr))}), folds[i].expected) << folds[i].name;
		const std::string listing = Listing(compiled[i]);
		EXPECT_EQ(listing.find("flop"), std::string::npos) << folds[i].name << "\n" << listing;
		EXPECT_EQ(listing.find("atan2"), std::string::npos) << folds[i].name << "\n" << listing;
		EXPECT_EQ(listing.find("call"), std::string::npos) << folds[i].name << "\n" << listing;
	}
}

TEST_F(Builtins, MathRunsOnVariables)
{
	VMScriptFunction* atan = Compile("ATan", BuiltinFloat64, CallOf("ATan2", {Var("y"), Int(2)}), {BuiltinInt32}, {"y"});
	VMScriptFunction* angle =
		Compile("Angle", BuiltinFloat64, CallOf("ATan2", {Var("v")}), {BuiltinVector2}, {"v"});
	VMScriptFunction* sqrt = Compile("Root", BuiltinFloat64, CallOf("Sqrt", {Var("i")}), {BuiltinInt32}, {"i"});
	VMScriptFunction* minSigned = Compile("MinSigned", BuiltinInt32, CallOf("Min", {Int(5), Var("a")}), {BuiltinInt32}, {"a"});
	VMScriptFunction* minUnsigned =
		Compile("MinUnsigned", BuiltinInt32, CallOf("Int", {CallOf("Min", {Var("u"), Int(3)})}), {BuiltinUInt32}, {"u"});
	VMScriptFunction* minNegative =
		Compile("MinNegative", BuiltinInt32, CallOf("Int", {CallOf("Min", {Var("u"), Int(-3)})}), {BuiltinUInt32}, {"u"});
	VMScriptFunction* maxFloat =
		Compile("MaxFloat", BuiltinFloat64, CallOf("Max", {Var("a"), Float(0.5), Int(2)}), {BuiltinInt32}, {"a"});
	VMScriptFunction* abs = Compile("AbsRun", BuiltinInt32, CallOf("Abs", {Var("a")}), {BuiltinInt32}, {"a"});
	VMScriptFunction* color =
		Compile("ColorRun", BuiltinInt32, CallOf("Int", {CallOf("Color", {Int(1), Var("a"), Int(2), Int(3)})}), {BuiltinInt32}, {"a"});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	EXPECT_DOUBLE_EQ(CallFloat(atan, {VMValue(1)}), dm_atan2(1, 2) * 57.29577951308232);
	EXPECT_DOUBLE_EQ(CallFloat(angle, {VMValue(1.0), VMValue(1.0)}), 45.0);
	EXPECT_DOUBLE_EQ(CallFloat(angle, {VMValue(0.0), VMValue(2.0)}), 90.0) << "x comes first, y second";
	EXPECT_EQ(CallFloat(sqrt, {VMValue(9)}), 3.0);
	EXPECT_NE(Listing(sqrt).find("flop"), std::string::npos);

	EXPECT_EQ(CallInt(minSigned, {VMValue(3)}), 3);
	EXPECT_EQ(CallInt(minSigned, {VMValue(9)}), 5);
	EXPECT_EQ(CallInt(minSigned, {VMValue(-9)}), -9);
	EXPECT_NE(Listing(minSigned).find("min"), std::string::npos);

	// 0xFFFFFFFF is the largest unsigned value, but -1 as a signed one.
	EXPECT_EQ(CallInt(minUnsigned, {VMValue(-1)}), 3);
	EXPECT_NE(Listing(minUnsigned).find("minu"), std::string::npos) << Listing(minUnsigned);
	EXPECT_EQ(CallInt(minNegative, {VMValue(-1)}), -3);
	EXPECT_EQ(Listing(minNegative).find("minu"), std::string::npos) << Listing(minNegative);

	EXPECT_EQ(CallFloat(maxFloat, {VMValue(1)}), 2.0);
	EXPECT_EQ(CallFloat(maxFloat, {VMValue(7)}), 7.0);
	EXPECT_EQ(CallInt(abs, {VMValue(-7)}), 7);
	EXPECT_EQ(CallInt(abs, {VMValue(INT32_MIN)}), INT32_MIN);
	EXPECT_EQ(CallInt(color, {VMValue(300)}), 0x01FF0203);
	EXPECT_EQ(CallInt(color, {VMValue(-4)}), 0x01000203);
}

TEST_F(Builtins, VectorMethodsAndProducts)
{
	auto vector = [](double x, double y, double z = NAN) {
		return new FxVectorValue(Float(x), Float(y), std::isnan(z) ? nullptr : Float(z), nullptr, Pos());
	};
	VMScriptFunction* sum = CompileMethod("SumOf", BuiltinFloat64,
		{Local(BuiltinVector2, "v", vector(-1, 2)), Return(MethodOf(Id("v"), "Sum"))});
	VMScriptFunction* length = CompileMethod("LengthOf", BuiltinFloat64,
		{Local(BuiltinVector2, "v", vector(3, 4)), Return(MethodOf(Id("v"), "Length"))});
	VMScriptFunction* squared = CompileMethod("SquaredOf", BuiltinFloat64,
		{Local(BuiltinVector3, "v", vector(1, 2, 2)), Return(MethodOf(Id("v"), "LengthSquared"))});
	VMScriptFunction* unit = CompileMethod("UnitOf", BuiltinFloat64,
		{Local(BuiltinVector2, "v", vector(0, 5)),
			Return(MethodOf(MethodOf(Id("v"), "Unit"), "Length"))});
	VMScriptFunction* angle = CompileMethod("AngleOf", BuiltinFloat64,
		{Local(BuiltinVector2, "v", vector(0, 3)), Return(MethodOf(Id("v"), "Angle"))});
	VMScriptFunction* plusZ = CompileMethod("PlusZOf", BuiltinFloat64,
		{Local(BuiltinVector3, "v", vector(1, 2, 3)),
			Return(MethodOf(MethodOf(Id("v"), "PlusZ", {Int(4)}), "Sum"))});
	VMScriptFunction* toVector = CompileMethod("ToVectorOf", BuiltinFloat64,
		{Local(BuiltinFloat64, "a", Float(90)),
			Return(MethodOf(MethodOf(Id("a"), "ToVector"), "Sum"))});
	VMScriptFunction* cross = CompileMethod("CrossOf", BuiltinFloat64,
		{Local(BuiltinVector3, "a", vector(1, 0, 0)), Local(BuiltinVector3, "b", vector(0, 1, 0)),
			Local(BuiltinVector3, "c", new FxDotCross(TK_Cross, Id("a"), Id("b"))),
			Return(new FxMemberIdentifier(Id("c"), "z", Pos()))});
	VMScriptFunction* dot = CompileMethod("DotOf", BuiltinFloat64,
		{Local(BuiltinVector3, "a", vector(1, 2, 3)), Local(BuiltinVector3, "b", vector(4, 5, 6)),
			Return(new FxDotCross(TK_Dot, Id("a"), Id("b")))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	const VMValue self(static_cast<void*>(nullptr));
	EXPECT_EQ(CallFloat(sum, {self}), 3.0);
	EXPECT_EQ(CallFloat(length, {self}), 5.0);
	EXPECT_EQ(CallFloat(squared, {self}), 9.0);
	EXPECT_EQ(CallFloat(unit, {self}), 1.0);
	EXPECT_EQ(CallFloat(angle, {self}), 90.0);
	EXPECT_EQ(CallFloat(plusZ, {self}), 10.0);
	EXPECT_EQ(CallFloat(toVector, {self}), std::fabs(fasttrig.cos(0x40000000u)) + fasttrig.sin(0x40000000u));
	EXPECT_EQ(CallFloat(cross, {self}), 1.0);
	EXPECT_EQ(CallFloat(dot, {self}), 32.0);
}

TEST_F(Builtins, NewCreatesObjectsAndRefusesAbstractClasses)
{
	PClass* root = RUNTIME_CLASS(DObject);
	PClass* concrete = root->CreateDerivedClass("FxConcrete", sizeof(DObject));
	concrete->ScriptType = NewClassType(concrete);
	PClass* abstract = root->CreateDerivedClass("FxAbstract", sizeof(DObject));
	abstract->ScriptType = NewClassType(abstract);
	abstract->IsAbstract = true;
	auto classConstant = [](PClass* cls) { return new FxConstant(NewClassPointer(cls), cls, Pos()); };

	VMScriptFunction* made = Compile("Made", NewPointer(root), CallOf("New", {classConstant(concrete)}));
	VMScriptFunction* byVariable =
		Compile("ByVariable", NewPointer(root), CallOf("New", {Var("c")}), {NewClassPointer(root)}, {"c"});
	std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	VMValue none(static_cast<void*>(nullptr));
	void* object = nullptr;
	VMReturn ret(&object);
	VMCall(made, &none, 0, &ret, 1);
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(static_cast<DObject*>(object)->GetClass(), concrete);

	VMValue variable(static_cast<void*>(concrete));
	object = nullptr;
	VMCall(byVariable, &variable, 1, &ret, 1);
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(static_cast<DObject*>(object)->GetClass(), concrete);

	// The abort's text reaches the console once, as the VM reports it.
	VMValue abstractClass(static_cast<void*>(abstract));
	{
		symtest::TextCapture capture;
		EXPECT_THROW(VMCall(byVariable, &abstractClass, 1, &ret, 1), CVMAbortException);
		EXPECT_NE(capture.Text().find("Cannot instantiate abstract class FxAbstract"), std::string::npos)
			<< capture.Text();
	}

	Compile("Refused", NewPointer(root), CallOf("New", {classConstant(abstract)}));
	const int before = Errors();
	output = BuildCaptured();
	EXPECT_EQ(Errors() - before, 1);
	EXPECT_NE(output.find("Cannot instantiate abstract class FxAbstract"), std::string::npos) << output;
}


TEST_F(Builtins, NewRespectsTheSides)
{
	PClass* root = RUNTIME_CLASS(DObject);
	PClass* menu = root->CreateDerivedClass("FxMenuThing", sizeof(DObject));
	menu->ScriptType = NewClassType(menu);
	menu->ScriptType->ObjectScope = Scope_UI;
	PClass* plain = root->CreateDerivedClass("FxPlainThing", sizeof(DObject));
	plain->ScriptType = NewClassType(plain);
	auto classConstant = [](PClass* cls) { return new FxConstant(NewClassPointer(cls), cls, Pos()); };

	Queue(Declare("FromPlay", {NewPointer(root)}, {}, {}, VARF_Play),
		Block({Return(CallOf("New", {classConstant(menu)}))}));
	VMScriptFunction* data = Queue(Declare("PlainFromPlay", {NewPointer(root)}, {}, {}, VARF_Play),
		Block({Return(CallOf("New", {classConstant(plain)}))}));
	const std::string output = BuildCaptured();
	EXPECT_EQ(Errors(), 1) << output;
	EXPECT_NE(output.find("Cannot construct ui class FxMenuThing from play context"), std::string::npos) << output;
	EXPECT_NE(data->InstructionCount, 0);
}

}
