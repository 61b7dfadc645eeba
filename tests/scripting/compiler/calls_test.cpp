// Calls of script functions: lookup in the owning class, argument matching
// with names and defaults, direct forwarding, virtual and non-virtual
// dispatch, calls through objects, and the messages of bad calls.

#include "compiler_support.h"

#include "objects/class_registry.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/variables.h"
#include "scripting/vm/scope_barrier.h"

using namespace fxtest;

namespace
{

FxExpression* Named(const char* name, FxExpression* value)
{
	return new FxNamedNode(name, value, Pos());
}

struct Param
{
	PType* type;
	const char* name;
	uint32_t flags = 0;
};

class Calls : public CompilerWorld
{
protected:
	void SetUp() override
	{
		CompilerWorld::SetUp();
		base = Derive("FxCallBase", RUNTIME_CLASS(DObject));
		derived = Derive("FxCallDerived", base);
		other = Derive("FxCallOther", RUNTIME_CLASS(DObject));
	}

	PClass* Derive(const char* name, PClass* parent)
	{
		PClass* cls = parent->CreateDerivedClass(name, parent->InstanceSize);
		cls->ScriptType = NewClassType(cls);
		Namespaces.GlobalNamespace->AddSymbol(new PSymbolType(name, cls->ScriptType));
		return cls;
	}

	// A function of cls: a method (self first) unless flags say static.
	PFunction* Function(PClass* cls, const char* name, PType* result, std::initializer_list<Param> params,
		int flags = VARF_Method, int useFlags = 0)
	{
		auto* function = new PFunction(cls->ScriptType, name);
		TArray<PType*> types;
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		if (flags & VARF_Method)
		{
			types.Push(NewPointer(cls));
			argFlags.Push(0);
			names.Push("self");
		}
		for (const Param& param : params)
		{
			types.Push(param.type);
			argFlags.Push(param.flags);
			names.Push(param.name);
		}
		TArray<PType*> results;
		if (result != nullptr)
		{
			results.Push(result);
		}
		function->AddVariant(NewPrototype(results, types), argFlags, names, nullptr, flags, useFlags);
		cls->ScriptType->MemberSymbols.AddSymbol(function);
		return function;
	}

	VMScriptFunction* Body(PFunction* function, std::initializer_list<FxExpression*> statements,
		VersionInfo version = MakeVersion(4, 14))
	{
		return static_cast<VMScriptFunction*>(FunctionBuildList.AddFunction(Namespaces.GlobalNamespace, version,
			function, Block(statements), function->Name.GetChars(), false, -1, 0, -1));
	}

	std::string BuildCaptured()
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}

	static void SetDefaults(VMFunction* function, std::initializer_list<VMValue> values)
	{
		for (const VMValue& value : values)
		{
			VMDefaultValue slot;
			slot.Value = value;
			function->DefaultValues.Push(slot);
		}
	}

	PClass* base = nullptr;
	PClass* derived = nullptr;
	PClass* other = nullptr;
};

TEST_F(Calls, ArgumentsMatchByPositionNameAndDefault)
{
	// Offset(int a, optional Vector3 v = (1, 2, 4)): a + v.x + v.y + v.z.
	PFunction* offset = Function(base, "Offset", BuiltinFloat64,
		{{BuiltinInt32, "a"}, {BuiltinVector3, "v", VARF_Optional}});
	VMScriptFunction* offsetBody = Body(offset, {Return(new FxAddSub('+', new FxAddSub('+',
		new FxAddSub('+', Id("a"), Member(Id("v"), "x")), Member(Id("v"), "y")), Member(Id("v"), "z")))});
	SetDefaults(offsetBody, {VMValue(), VMValue(0), VMValue(1.0), VMValue(2.0), VMValue(4.0)});

	// A method of the class shadows the math function of its name.
	PFunction* sqrt = Function(base, "Sqrt", BuiltinFloat64, {{BuiltinFloat64, "x"}});
	Body(sqrt, {Return(new FxAddSub('+', Id("x"), Float(100)))});

	struct Case
	{
		const char* name;
		FxExpression* call;
		double expected;
	};
	const Case cases[] = {
		{"Defaulted", CallOf("Offset", {Int(10)}), 17.0},
		{"Given", CallOf("Offset", {Int(10), new FxVectorValue(Float(0), Float(0), Float(1), nullptr, Pos())}), 11.0},
		{"ByName", CallOf("Offset", {Named("a", Int(3))}), 10.0},
		{"NamedOptional",
			CallOf("Offset", {Int(1), Named("v", new FxVectorValue(Float(1), Float(1), Float(1), nullptr, Pos()))}), 4.0},
		{"Shadowed", CallOf("Sqrt", {Int(16)}), 116.0},
		{"Through", MethodOf(new FxSelf(Pos()), "Offset", {Int(5)}), 12.0},
	};
	std::vector<VMScriptFunction*> compiled;
	for (const Case& c : cases)
	{
		compiled.push_back(Body(Function(base, c.name, BuiltinFloat64, {}), {Return(c.call)}));
	}
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* object = base->CreateNew();
	for (size_t i = 0; i < compiled.size(); i++)
	{
		EXPECT_EQ(CallFloat(compiled[i], {VMValue(object)}), cases[i].expected) << cases[i].name;
	}
}

TEST_F(Calls, DirectForwardingTakesCallsWithoutRequiredArguments)
{
	PFunction* optionalFirst = Function(base, "OptionalFirst", BuiltinInt32, {{BuiltinInt32, "x", VARF_Optional}}, VARF_Static);
	VMScriptFunction* optionalBody = Body(optionalFirst, {Return(new FxAddSub('+', Id("x"), Int(1)))});
	SetDefaults(optionalBody, {VMValue(41)});
	PFunction* requiredFirst = Function(base, "RequiredFirst", BuiltinInt32, {{BuiltinInt32, "x"}}, VARF_Static);
	Body(requiredFirst, {Return(Id("x"))});

	TDeletingArray<FxExpression*> none;
	VMFunction* forwarded = FunctionBuildList.AddFunction(Namespaces.GlobalNamespace, MakeVersion(4, 14),
		Function(base, "Forwarder", BuiltinInt32, {}, VARF_Static),
		Block({Return(new FxVMFunctionCall(nullptr, optionalFirst, none, Pos(), false))}), "Forwarder", false, -1, 0, -1);
	EXPECT_EQ(forwarded, optionalBody);

	TDeletingArray<FxExpression*> none2;
	VMFunction* compiled = FunctionBuildList.AddFunction(Namespaces.GlobalNamespace, MakeVersion(4, 14),
		Function(base, "Caller", BuiltinInt32, {}, VARF_Static),
		Block({Return(CallOf("OptionalFirst", {}))}), "Caller", false, -1, 0, -1);
	EXPECT_NE(compiled, optionalBody);
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;
	EXPECT_EQ(CallInt(compiled), 42) << "the default fills the missing argument";
	EXPECT_EQ(CallInt(forwarded, {VMValue(5)}), 6);
}

TEST_F(Calls, VirtualCallsDispatchAndQualifiedCallsDoNot)
{
	PFunction* speak = Function(base, "Speak", BuiltinInt32, {}, VARF_Method | VARF_Virtual, 1);
	VMScriptFunction* baseSpeak = Body(speak, {Return(Int(1))});
	PFunction* derivedSpeakSymbol = Function(derived, "Speak", BuiltinInt32, {}, VARF_Method | VARF_Virtual | VARF_Override, 1);
	VMScriptFunction* derivedSpeak = Body(derivedSpeakSymbol, {Return(Int(2))});
	baseSpeak->VirtualSlot = 0;
	derivedSpeak->VirtualSlot = 0;
	baseSpeak->VarFlags |= VARF_Virtual;
	derivedSpeak->VarFlags |= VARF_Virtual;
	base->Virtuals.Push(baseSpeak);
	derived->Virtuals.Push(derivedSpeak);

	VMScriptFunction* dispatch = Body(Function(base, "Dispatch", BuiltinInt32, {{NewPointer(base), "obj"}}),
		{Return(MethodOf(Id("obj"), "Speak"))});
	VMScriptFunction* parent = Body(Function(derived, "ParentSpeak", BuiltinInt32, {}),
		{Return(MethodOf(Id("FxCallBase"), "Speak"))});
	VMScriptFunction* viaSuper = Body(Function(derived, "SuperSpeak", BuiltinInt32, {}),
		{Return(MethodOf(new FxSuper(Pos()), "Speak"))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* baseObject = base->CreateNew();
	DObject* derivedObject = derived->CreateNew();
	EXPECT_EQ(CallInt(dispatch, {VMValue(baseObject), VMValue(baseObject)}), 1);
	EXPECT_EQ(CallInt(dispatch, {VMValue(baseObject), VMValue(derivedObject)}), 2);
	EXPECT_EQ(CallInt(parent, {VMValue(derivedObject)}), 1);
	EXPECT_EQ(CallInt(viaSuper, {VMValue(derivedObject)}), 1);
	EXPECT_NE(Listing(dispatch).find("vtbl"), std::string::npos) << Listing(dispatch);
	EXPECT_EQ(Listing(parent).find("vtbl"), std::string::npos) << Listing(parent);
}

TEST_F(Calls, BadCallsReportAndYieldNothing)
{
	PFunction* offset = Function(base, "Offset", BuiltinFloat64, {{BuiltinInt32, "a"}, {BuiltinInt32, "b", VARF_Optional}});
	SetDefaults(Body(offset, {Return(new FxFloatCast(Id("a")))}), {VMValue(), VMValue(0), VMValue(0)});
	Body(Function(base, "Private", BuiltinInt32, {}, VARF_Method | VARF_Private), {Return(Int(0))});
	Function(other, "Foreign", BuiltinInt32, {}, VARF_Method);
	Function(other, "Helper", BuiltinInt32, {}, VARF_Static);
	Function(base, "Future", BuiltinInt32, {}, VARF_Method)->Version = MakeVersion(4, 15);
	Function(base, "Unfinished", BuiltinInt32, {}, VARF_Method | VARF_Virtual | VARF_Abstract);

	struct Case
	{
		PClass* cls;
		FxExpression* call;
		const char* message;
		VersionInfo version = MakeVersion(4, 14);
		int flags = VARF_Method;
	};
	const Case cases[] = {
		{base, CallOf("Offset", {Int(1), Int(2), Int(3)}), "Too many arguments in call to Offset"},
		{base, CallOf("Offset", {}), "Insufficient arguments in call to Offset"},
		{base, CallOf("Offset", {Named("b", Int(1))}), "Required argument a has not been passed in call to Offset"},
		{base, CallOf("Offset", {Named("zz", Int(1))}), "Named argument zz not found."},
		{base, CallOf("Offset", {nullptr}), "Empty function argument."},
		{base, CallOf("Nope", {}), "Call to unknown function 'Nope'"},
		{base, CallOf("Offset", {Named("a", Int(1))}),
			"Cannot use a named argument here - not all required arguments have been passed.", MakeVersion(4, 12)},
		{base, CallOf("Offset", {Int(1), Str("text")}), "Numeric type expected"},
		{derived, CallOf("Private", {}), "Private is declared private and not accessible"},
		{base, MethodOf(Id("FxCallOther"), "Foreign"), "Cannot call non-static function"},
		{base, MethodOf(Id("obj"), "Offset", {Int(1)}), "Function Offset cannot be used with a non-self object"},
		{base, MethodOf(Id("obj"), "FxCallNowhere"), "Unknown function FxCallNowhere"},
		{base, MethodOf(Int(3), "Offset"), "Invalid expression on left hand side of Offset"},
		{base, CallOf("Offset", {Int(1)}), "Call to non-static function Offset from a static context",
			MakeVersion(4, 14), VARF_Static},
		{base, CallOf("Future", {}), "Future not accessible to Fennic version 4.15.0"},
		{derived, MethodOf(Id("FxCallBase"), "Unfinished"), "Cannot call abstract function"},
	};
	int index = 0;
	for (const Case& c : cases)
	{
		const std::string name = "Bad" + std::to_string(index++);
		PFunction* function = Function(c.cls, name.c_str(), BuiltinFloat64, {{NewPointer(base), "obj"}}, c.flags);
		Body(function, {Return(new FxFloatCast(c.call))}, c.version);
	}
	// A named argument that names a required parameter is fine from 4.13 on.
	Body(Function(base, "NamedLater", BuiltinFloat64, {}), {Return(CallOf("Offset", {Named("a", Int(1))}))},
		MakeVersion(4, 13));
	const int before = Errors();
	const std::string output = BuildCaptured();
	EXPECT_GE(Errors() - before, int(std::size(cases))) << output;
	for (const Case& c : cases)
	{
		EXPECT_NE(output.find(c.message), std::string::npos) << c.message << "\n" << output;
	}
	EXPECT_EQ(output.find("NamedLater"), std::string::npos) << output;
}


TEST_F(Calls, AClassNameCalledWithOneArgumentCasts)
{
	VMScriptFunction* cast = Body(Function(base, "CastOf", NewPointer(derived), {{NewPointer(base), "obj"}}),
		{Return(CallOf("FxCallDerived", {Id("obj")}))});
	Body(Function(base, "CastOfTwo", NewPointer(derived), {{NewPointer(base), "obj"}}),
		{Return(CallOf("FxCallDerived", {Id("obj"), Id("obj")}))});
	const int before = Errors();
	const std::string output = BuildCaptured();
	EXPECT_EQ(Errors() - before, 1) << output;
	EXPECT_NE(output.find("Too many arguments in call to FxCallDerived, expected 1, got 2"), std::string::npos) << output;

	DObject* baseObject = base->CreateNew();
	DObject* derivedObject = derived->CreateNew();
	void* result = baseObject;
	VMReturn ret(&result);
	VMValue args[] = {VMValue(baseObject), VMValue(baseObject)};
	VMCall(cast, args, 2, &ret, 1);
	EXPECT_EQ(result, nullptr);
	args[1] = VMValue(derivedObject);
	VMCall(cast, args, 2, &ret, 1);
	EXPECT_EQ(result, derivedObject);
}


TEST_F(Calls, ValueTypesHaveBuiltInMethods)
{
	VMScriptFunction* valid = Body(Function(base, "Valid", BuiltinInt32, {{BuiltinTextureID, "p"}}),
		{Return(CallOf("Int", {MethodOf(Id("p"), "IsValid")}))});
	VMScriptFunction* reset = Body(Function(base, "Reset", BuiltinInt32, {{BuiltinTextureID, "p"}}),
		{MethodOf(Id("p"), "SetInvalid"), Return(CallOf("Int", {Id("p")}))});
	VMScriptFunction* keep = Body(Function(base, "Keep", BuiltinInt32, {{BuiltinSpriteID, "p"}}),
		{Return(CallOf("Int", {MethodOf(Id("p"), "IsKeep")}))}, MakeVersion(4, 14, 1));
	VMScriptFunction* className = Body(Function(base, "ClassNameOf", BuiltinName, {{NewPointer(base), "p"}}),
		{Return(MethodOf(Id("p"), "GetClassName"))});
	VMScriptFunction* parentOf = Body(Function(base, "ParentOf", NewClassPointer(RUNTIME_CLASS(DObject)),
		{{NewPointer(base), "p"}}), {Return(MethodOf(MethodOf(Id("p"), "GetClass"), "GetParentClass"))});
	VMScriptFunction* abstract = Body(Function(base, "AbstractOf", BuiltinBool, {{NewPointer(base), "p"}}),
		{Return(MethodOf(MethodOf(Id("p"), "GetClass"), "IsAbstract"))});

	// p.Call(5) through a function pointer.
	PFunction* helper = Function(other, "Helper", BuiltinInt32, {{BuiltinInt32, "x"}}, VARF_Static);
	Body(helper, {Return(new FxMulDiv('*', Id("x"), Int(3)))});
	TArray<uint32_t> pointerFlags;
	pointerFlags.Push(0);
	PFunctionPointer* pointerType = NewFunctionPointer(NewPrototype(Types({BuiltinInt32}), Types({BuiltinInt32})),
		std::move(pointerFlags), FScopeBarrier::Side_Data);
	VMScriptFunction* viaPointer = Body(Function(base, "ViaPointer", BuiltinInt32, {{pointerType, "p"}}),
		{Return(MethodOf(Id("p"), "Call", {Int(5)}))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* self = base->CreateNew();
	DObject* derivedObject = derived->CreateNew();
	EXPECT_EQ(CallInt(valid, {VMValue(self), VMValue(4)}), 1);
	EXPECT_EQ(CallInt(valid, {VMValue(self), VMValue(0)}), 0);
	EXPECT_EQ(CallInt(reset, {VMValue(self), VMValue(4)}), -1);
	EXPECT_EQ(CallInt(keep, {VMValue(self), VMValue(2)}), 1);
	EXPECT_EQ(CallInt(keep, {VMValue(self), VMValue(1)}), 0);
	EXPECT_EQ(CallInt(className, {VMValue(self), VMValue(derivedObject)}), int(FName("FxCallDerived").GetIndex()));
	void* parent = nullptr;
	VMReturn ret(&parent);
	VMValue args[] = {VMValue(self), VMValue(derivedObject)};
	VMCall(parentOf, args, 2, &ret, 1);
	EXPECT_EQ(parent, base);
	EXPECT_EQ(CallInt(abstract, {VMValue(self), VMValue(derivedObject)}), 0);
	EXPECT_EQ(CallInt(viaPointer, {VMValue(self), VMValue(static_cast<void*>(helper))}), 15);
	EXPECT_THROW(CallInt(viaPointer, {VMValue(self), VMValue(static_cast<void*>(nullptr))}), CVMAbortException);
}


TEST_F(Calls, IdTypeMethodsCompareOrSetTheNumber)
{
	// Each test answers whether the id passes; each setter the id it leaves.
	struct Case
	{
		PType* type;
		const char* method;
		int id;
		int expected;
		bool setter = false;
	};
	const VersionInfo allTypes = MakeVersion(4, 14, 1);
	const Case cases[] = {
		{BuiltinTextureID, "IsValid", 4, 1},
		{BuiltinTextureID, "IsValid", 0, 0},
		{BuiltinTextureID, "IsNull", 0, 1},
		{BuiltinTextureID, "IsNull", 3, 0},
		{BuiltinTextureID, "Exists", 0, 1},
		{BuiltinTextureID, "Exists", -1, 0},
		{BuiltinTextureID, "SetInvalid", 4, -1, true},
		{BuiltinTextureID, "SetNull", 4, 0, true},
		{BuiltinTranslationID, "IsValid", 5, 1},
		{BuiltinTranslationID, "IsNull", 5, 0},
		{BuiltinTranslationID, "Exists", -1, 0},
		{BuiltinTranslationID, "SetInvalid", 5, -1, true},
		{BuiltinTranslationID, "SetNull", 5, 0, true},
		{BuiltinSound, "IsValid", 3, 1},
		{BuiltinSound, "IsValid", 0, 0},
		{BuiltinSpriteID, "IsValid", 0, 1},
		{BuiltinSpriteID, "IsValid", -1, 0},
		{BuiltinSpriteID, "IsEmpty", 0, 1},
		{BuiltinSpriteID, "IsEmpty", 1, 0},
		{BuiltinSpriteID, "IsFixed", 1, 1},
		{BuiltinSpriteID, "IsKeep", 2, 1},
		{BuiltinSpriteID, "IsKeep", 3, 0},
		{BuiltinSpriteID, "Exists", 3, 1},
		{BuiltinSpriteID, "Exists", 2, 0},
		{BuiltinSpriteID, "SetInvalid", 7, -1, true},
		{BuiltinSpriteID, "SetEmpty", 7, 0, true},
		{BuiltinSpriteID, "SetFixed", 7, 1, true},
		{BuiltinSpriteID, "SetKeep", 7, 2, true},
	};
	std::vector<VMScriptFunction*> compiled;
	for (const Case& test : cases)
	{
		const std::string name = std::string("Id") + std::to_string(compiled.size()) + test.method;
		PFunction* function = Function(base, name.c_str(), BuiltinInt32, {{test.type, "p"}});
		if (test.setter)
		{
			compiled.push_back(Body(function, {MethodOf(Id("p"), test.method), Return(CallOf("Int", {Id("p")}))},
				allTypes));
		}
		else
		{
			compiled.push_back(Body(function, {Return(CallOf("Int", {MethodOf(Id("p"), test.method)}))}, allTypes));
		}
	}
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* self = base->CreateNew();
	for (size_t i = 0; i < std::size(cases); i++)
	{
		const Case& test = cases[i];
		EXPECT_EQ(CallInt(compiled[i], {VMValue(self), VMValue(test.id)}), test.expected)
			<< test.type->DescriptiveName() << "." << test.method << " of " << test.id;
	}
}


TEST_F(Calls, InternalConversionsEmitTheirArgumentAlone)
{
	PFunction* toInt = Function(other, "__zovavivo_internal_int__", BuiltinInt32, {{BuiltinInt32, "x"}}, VARF_Static);
	PFunction* plain = Function(other, "Plain", BuiltinInt32, {{BuiltinInt32, "x"}}, VARF_Static);
	TDeletingArray<FxExpression*> constantArgs = ArgumentList({Int(7)});
	FxVMFunctionCall constantCall(nullptr, toInt, constantArgs, Pos(), false);
	TDeletingArray<FxExpression*> loadedArgs = ArgumentList({Loaded(Int(9))});
	FxVMFunctionCall loadedCall(nullptr, toInt, loadedArgs, Pos(), false);
	TDeletingArray<FxExpression*> plainArgs = ArgumentList({Int(1)});
	FxVMFunctionCall plainCall(nullptr, plain, plainArgs, Pos(), false);

	VMFunctionBuilder constantBuild(0);
	ExpEmit result;
	ASSERT_TRUE(constantCall.CheckEmitCast(&constantBuild, true, result));
	EXPECT_TRUE(result.Final);
	VMFunctionBuilder loadedBuild(0);
	ASSERT_TRUE(loadedCall.CheckEmitCast(&loadedBuild, true, result));
	VMFunctionBuilder plainBuild(0);
	EXPECT_FALSE(plainCall.CheckEmitCast(&plainBuild, true, result));

	PPrototype* proto = NewPrototype(Types({BuiltinInt32}), Types({}));
	EXPECT_EQ(CallInt(Finish(constantBuild, "ConstantCast", proto)), 7);
	EXPECT_EQ(CallInt(Finish(loadedBuild, "LoadedCast", proto)), 9);
}


TEST_F(Calls, ActionFunctionsGetTheirImplicitArguments)
{
	// self, invoker and the state information come first.
	auto action = [&](const char* name) {
		auto* function = new PFunction(base->ScriptType, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		for (const char* implicit : {"self", "invoker", "stateinfo"})
		{
			argFlags.Push(0);
			names.Push(implicit);
		}
		function->AddVariant(NewPrototype(Types({BuiltinInt32}), Types({NewPointer(base), NewPointer(base), BuiltinVoidPointer})),
			argFlags, names, nullptr, VARF_Method | VARF_Action, 0);
		base->ScriptType->MemberSymbols.AddSymbol(function);
		return function;
	};
	// 1 when invoked for an object other than self.
	Body(action("Act"), {Return(CallOf("Int", {new FxCompareEq(TK_Neq, Id("invoker"), new FxSelf(Pos()))}))});
	VMScriptFunction* fromMethod = Body(Function(base, "FromMethod", BuiltinInt32, {}), {Return(CallOf("Act", {}))});
	VMScriptFunction* fromAction = Body(action("FromAction"), {Return(CallOf("Act", {}))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* self = base->CreateNew();
	DObject* invoker = base->CreateNew();
	EXPECT_EQ(CallInt(fromMethod, {VMValue(self)}), 0) << "a method passes self as invoker";
	EXPECT_EQ(CallInt(fromAction, {VMValue(self), VMValue(invoker), VMValue(static_cast<void*>(nullptr))}), 1)
		<< "an action passes its own invoker on";
}


TEST_F(Calls, StructMethodsRunOnTheStructsAddress)
{
	PStruct* point = NewStruct("FxPoint", nullptr);
	point->AddField("x", BuiltinInt32);
	Namespaces.GlobalNamespace->AddSymbol(new PSymbolType("FxPoint", point));
	auto method = [&](const char* name, int flags) {
		auto* function = new PFunction(point, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		argFlags.Push(0);
		names.Push("self");
		// Declared for every use, as struct methods are.
		function->AddVariant(NewPrototype(Types({BuiltinInt32}), Types({NewPointer(point)})), argFlags, names, nullptr,
			flags, 0xF);
		point->MemberSymbols.AddSymbol(function);
		return function;
	};
	Body(method("Twice", VARF_Method | VARF_ReadOnly), {Return(new FxMulDiv('*', Id("x"), Int(2)))});
	Body(method("Bump", VARF_Method), {new FxAssign(Id("x"), Int(5)), Return(Id("x"))});
	static int storage[1] = {21};
	Namespaces.GlobalNamespace->AddSymbol(new PField("gpoint", point, VARF_Native, size_t(&storage)));
	VMScriptFunction* twice =
		Body(Function(base, "TwiceOfGlobal", BuiltinInt32, {}), {Return(MethodOf(Id("gpoint"), "Twice"))});
	VMScriptFunction* bumped = Body(Function(base, "BumpGlobal", BuiltinInt32, {}),
		{MethodOf(Id("gpoint"), "Bump"), Return(Member(Id("gpoint"), "x"))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* self = base->CreateNew();
	EXPECT_EQ(CallInt(twice, {VMValue(self)}), 42);
	EXPECT_EQ(CallInt(bumped, {VMValue(self)}), 5) << "the method wrote the caller's struct";
	EXPECT_EQ(storage[0], 5);
}

}

TEST_F(Calls, OutScalarsPassTheCallersVariable)
{
	// Direct and virtual calls alike write into the caller's local.
	PFunction* setOut = Function(base, "SetOut", nullptr, {{BuiltinInt32, "o", VARF_Out}}, VARF_Method | VARF_Virtual, 1);
	VMScriptFunction* setOutBody = Body(setOut, {new FxAssign(Id("o"), Int(7))});
	setOutBody->VirtualSlot = 0;
	setOutBody->VarFlags |= VARF_Virtual;
	base->Virtuals.Push(setOutBody);
	PFunction* direct = Function(base, "Direct", nullptr, {{BuiltinInt32, "o", VARF_Out}});
	Body(direct, {new FxAssign(Id("o"), Int(9))});

	VMScriptFunction* viaVirtual = Body(Function(base, "ViaVirtual", BuiltinInt32, {{NewPointer(base), "obj"}}),
		{Local(BuiltinInt32, "x", Int(1)), MethodOf(Id("obj"), "SetOut", {Id("x")}), Return(Id("x"))});
	VMScriptFunction* viaDirect = Body(Function(base, "ViaDirect", BuiltinInt32, {}),
		{Local(BuiltinInt32, "y", Int(1)), CallOf("Direct", {Id("y")}), Return(Id("y"))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* object = base->CreateNew();
	EXPECT_EQ(CallInt(viaVirtual, {VMValue(object), VMValue(object)}), 7);
	EXPECT_EQ(CallInt(viaDirect, {VMValue(object)}), 9);
}
