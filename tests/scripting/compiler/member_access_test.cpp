// Member access through self and through objects of other classes: the
// implicit self of a method and the private and protected checks.

#include "compiler_support.h"

#include "objects/class_registry.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/variables.h"

using namespace fxtest;

namespace
{

class MemberAccess : public CompilerWorld
{
protected:
	PClass* Derive(const char* name, PClass* parent)
	{
		PClass* cls = parent->CreateDerivedClass(name, parent->InstanceSize);
		EXPECT_NE(cls, nullptr);
		if (cls->ScriptType == nullptr)
		{
			cls->ScriptType = NewClassType(cls);
		}
		return cls;
	}

	// A method of cls whose second parameter is an object of argClass.
	void Method(const char* name, PClass* cls, PClass* argClass, FxExpression* value)
	{
		auto* function = new PFunction(cls->ScriptType, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		argFlags.Push(0);
		names.Push("self");
		argFlags.Push(0);
		names.Push("other");
		function->AddVariant(NewPrototype(Types({BuiltinInt32}), Types({NewPointer(cls), NewPointer(argClass)})),
			argFlags, names, nullptr, VARF_Method, 0);
		cls->ScriptType->MemberSymbols.AddSymbol(function);
		FunctionBuildList.AddFunction(Namespaces.GlobalNamespace, MakeVersion(4, 14), function,
			Block({Return(value)}), name, false, -1, 0, -1);
	}

	static FxExpression* Id(const char* name) { return new FxIdentifier(name, Pos()); }
	static FxExpression* Member(const char* object, const char* name)
	{
		return new FxMemberIdentifier(Id(object), name, Pos());
	}
};

TEST_F(MemberAccess, PrivateAndProtectedFollowTheDeclaringClass)
{
	PClass* base = Derive("FxBase", RUNTIME_CLASS(DObject));
	base->ScriptType->AddField("secret", BuiltinInt32, VARF_Private);
	base->ScriptType->AddField("guarded", BuiltinInt32, VARF_Protected);
	base->ScriptType->AddField("open", BuiltinInt32);
	PClass* derived = Derive("FxDerived", base);
	PClass* other = Derive("FxOther", RUNTIME_CLASS(DObject));

	// Allowed: the declaring class reads its private field through self, a
	// derived class its protected one, anyone the open one.
	Method("OwnSecret", base, base, Id("secret"));
	Method("DerivedGuarded", derived, base, Member("other", "guarded"));
	Method("OtherOpen", other, derived, Member("other", "open"));
	std::string output;
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		output = capture.Text();
	}
	EXPECT_EQ(Errors(), 0) << output;

	struct Case
	{
		const char* name;
		PClass* argClass;
		const char* member;
		const char* message;
	};
	const Case cases[] = {
		{"OtherSecret", base, "secret", "Private member secret not accessible"},
		// The object's class derives from the declaring one, the accessing
		// class does not.
		{"OtherGuarded", derived, "guarded", "Protected member guarded not accessible"},
		{"OtherMissing", base, "missing", "Unknown identifier 'missing'"},
	};
	for (const Case& c : cases)
	{
		Method(c.name, other, c.argClass, Member("other", c.member));
	}
	const int before = Errors();
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		output = capture.Text();
	}
	EXPECT_GE(Errors() - before, int(std::size(cases)));
	// Names print as first spelled anywhere, so compare without case.
	auto lower = [](std::string text) {
		for (char& ch : text)
		{
			ch = char(tolower(static_cast<unsigned char>(ch)));
		}
		return text;
	};
	for (const Case& c : cases)
	{
		EXPECT_NE(lower(output).find(lower(c.message)), std::string::npos) << c.name << "\n" << output;
	}
}

}

namespace
{

TEST_F(MemberAccess, CheckedSelfAbortsForAForeignObject)
{
	PClass* owner = Derive("FxCheckedOwner", RUNTIME_CLASS(DObject));
	auto* function = new PFunction(owner->ScriptType, "Checked");
	TArray<uint32_t> argFlags;
	TArray<FName> names;
	argFlags.Push(0);
	names.Push("self");
	argFlags.Push(0);
	names.Push("invoker");
	function->AddVariant(NewPrototype(Types({BuiltinInt32}), Types({NewPointer(owner), NewPointer(owner)})), argFlags,
		names, nullptr, VARF_Method, 0);
	auto* compiled = static_cast<VMScriptFunction*>(FunctionBuildList.AddFunction(Namespaces.GlobalNamespace,
		MakeVersion(4, 14), function, Block({new FxSelf(Pos(), true), Return(Int(1))}), "Checked", false, -1, 0, -1));
	FunctionBuildList.Build();
	ASSERT_EQ(Errors(), 0);

	int first = 0;
	int second = 0;
	EXPECT_EQ(CallInt(compiled, {VMValue(static_cast<void*>(&first)), VMValue(static_cast<void*>(&first))}), 1);
	EXPECT_THROW(CallInt(compiled, {VMValue(static_cast<void*>(&first)), VMValue(static_cast<void*>(&second))}),
		CVMAbortException);
	// The abort carries the bad-self reason.
	const std::string listing = Listing(compiled);
	EXPECT_NE(listing.find("throw   2,6"), std::string::npos) << listing;
}

}
