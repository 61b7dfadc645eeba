// Savegame forms of script types, script fields and the "class:" members of
// saved objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "utility/engine_errors.h"
#include "objects_support.h"
#include "objects/serializer.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/natives.h"

namespace
{

using objectstest::PrintCapture;

class SaveForms : public objectstest::TypeRegistryTest
{
protected:
	static void* Field(DObject* object, const PField* field) { return reinterpret_cast<uint8_t*>(object) + field->Offset; }
};

TEST_F(SaveForms, IntegersWidenBySizeAndSignedness)
{
	struct Case
	{
		PInt* type;
		int64_t stored;
		const char* json;
	};
	const Case cases[] = {
		{ BuiltinInt8, -1, "{\"k\":-1}" },
		{ BuiltinUInt8, 255, "{\"k\":255}" },
		{ BuiltinInt16, -300, "{\"k\":-300}" },
		{ BuiltinUInt16, 65535, "{\"k\":65535}" },
		// 4-byte values are zero-extended whatever their sign.
		{ BuiltinInt32, -1, "{\"k\":4294967295}" },
		{ BuiltinUInt32, 4000000000, "{\"k\":4000000000}" },
		{ BuiltinBool, 1, "{\"k\":1}" },
	};
	for (const Case& c : cases)
	{
		uint8_t bytes[8] = {};
		memcpy(bytes, &c.stored, c.type->Size);
		const std::string json = WriteOne(c.type, bytes);
		EXPECT_EQ(json, c.json) << c.type->DescriptiveName();

		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		uint8_t back[8] = { 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA };
		EXPECT_TRUE(c.type->ReadValue(reader, "k", back)) << c.type->DescriptiveName();
		EXPECT_EQ(memcmp(back, bytes, c.type->Size), 0) << c.type->DescriptiveName();
		EXPECT_EQ(back[c.type->Size], 0xAA) << "only the type's own bytes are stored";
		reader.Close();
	}
}

TEST_F(SaveForms, IntegersReadFromOtherNumberKinds)
{
	struct Case
	{
		PInt* type;
		const char* json;
		int64_t expected;
	};
	const Case cases[] = {
		{ BuiltinInt32, "{\"k\":3.9}", 3 },
		{ BuiltinInt32, "{\"k\":-2.5}", -2 },
		{ BuiltinUInt8, "{\"k\":300}", 44 },
		{ BuiltinInt16, "{\"k\":-1}", -1 },
		// A float beyond the integer range saturates instead of overflowing.
		{ BuiltinInt32, "{\"k\":1e300}", -1 },
		{ BuiltinInt32, "{\"k\":-1e300}", 0 },
	};
	for (const Case& c : cases)
	{
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(c.json, strlen(c.json)));
		int64_t value = 0;
		EXPECT_TRUE(c.type->ReadValue(reader, "k", &value)) << c.json;
		int64_t expected = 0;
		memcpy(&expected, &c.expected, c.type->Size);
		EXPECT_EQ(value, expected) << c.json;
		reader.Close();
	}
}

TEST_F(SaveForms, AbsentOrNonNumericValuesReadNothing)
{
	const char* json = "{\"s\":\"text\",\"n\":null}";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json, strlen(json)));
	int value = 5;
	double number = 2.5;
	EXPECT_FALSE(BuiltinInt32->ReadValue(reader, "missing", &value));
	EXPECT_FALSE(BuiltinInt32->ReadValue(reader, "s", &value));
	EXPECT_FALSE(BuiltinFloat64->ReadValue(reader, "n", &number));
	EXPECT_EQ(value, 5);
	EXPECT_EQ(number, 2.5);
	FString text = "kept";
	EXPECT_FALSE(BuiltinString->ReadValue(reader, "missing", &text));
	EXPECT_EQ(text, "kept");
	reader.Close();
}

TEST_F(SaveForms, FloatsStringsAndNamesRoundTrip)
{
	float single = 1.5f;
	double dbl = -0.25;
	FString text = "caf\xe9";
	FName name("Imp");
	EXPECT_EQ(WriteOne(BuiltinFloat32, &single), "{\"k\":1.5}");
	EXPECT_EQ(WriteOne(BuiltinFloat64, &dbl), "{\"k\":-0.25}");
	EXPECT_EQ(WriteOne(BuiltinString, &text), "{\"k\":\"caf\xc3\xa9\"}");
	EXPECT_EQ(WriteOne(BuiltinName, &name), "{\"k\":\"Imp\"}");

	const char* json = "{\"f\":7,\"d\":-0.25,\"s\":\"caf\xc3\xa9\",\"n\":\"Imp\"}";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json, strlen(json)));
	float readSingle = 0;
	double readDouble = 0;
	FString readText;
	FName readName = NAME_None;
	EXPECT_TRUE(BuiltinFloat32->ReadValue(reader, "f", &readSingle));
	EXPECT_TRUE(BuiltinFloat64->ReadValue(reader, "d", &readDouble));
	EXPECT_TRUE(BuiltinString->ReadValue(reader, "s", &readText));
	EXPECT_TRUE(BuiltinName->ReadValue(reader, "n", &readName));
	EXPECT_EQ(readSingle, 7.0f);
	EXPECT_EQ(readDouble, -0.25);
	EXPECT_EQ(readText, "caf\xe9");
	EXPECT_EQ(readName, FName("Imp"));
	reader.Close();
}

TEST_F(SaveForms, StructsWriteStoredFieldsOnly)
{
	PStruct* point = NewStruct("SavePoint", nullptr);
	PField* x = point->AddField("px", BuiltinInt32);
	PField* y = point->AddField("py", BuiltinFloat64);
	point->AddField("cache", BuiltinInt32, VARF_Transient);
	ASSERT_NE(x, nullptr);
	ASSERT_NE(y, nullptr);

	alignas(8) uint8_t data[64] = {};
	*reinterpret_cast<int*>(data + x->Offset) = 12;
	*reinterpret_cast<double*>(data + y->Offset) = 0.5;
	const std::string json = WriteOne(point, data);
	EXPECT_NE(json.find("\"px\":12"), std::string::npos) << json;
	EXPECT_NE(json.find("\"py\":0.5"), std::string::npos) << json;
	EXPECT_EQ(json.find("cache"), std::string::npos) << json;

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	alignas(8) uint8_t back[64] = {};
	EXPECT_TRUE(point->ReadValue(reader, "k", back));
	EXPECT_EQ(*reinterpret_cast<int*>(back + x->Offset), 12);
	EXPECT_EQ(*reinterpret_cast<double*>(back + y->Offset), 0.5);
	EXPECT_FALSE(point->ReadValue(reader, "absent", back));
	reader.Close();
}

TEST_F(SaveForms, StructFieldsOfUnknownOrTransientNamesAreSkipped)
{
	PStruct* point = NewStruct("SkipPoint", nullptr);
	PField* x = point->AddField("px", BuiltinInt32);
	point->AddField("cache", BuiltinInt32, VARF_Transient);
	static int global = 21;
	// Entered directly: the native-field entry would also mark it transient.
	ASSERT_NE(point->MemberSymbols.AddSymbol(new PField("shared", BuiltinInt32, VARF_Static, reinterpret_cast<size_t>(&global))), nullptr);
	struct Case
	{
		const char* json;
		bool result;
		int x;
	};
	const Case cases[] = {
		{ "{\"k\":{}}", true, 0 },
		{ "{\"k\":{\"nosuchfield\":1}}", false, 0 },
		{ "{\"k\":{\"cache\":4}}", false, 0 },
		{ "{\"k\":{\"cache\":4,\"px\":9,\"other\":2}}", true, 9 },
		// A static field's offset is an address, never relative to the data.
		{ "{\"k\":{\"shared\":5}}", false, 0 },
	};
	for (const Case& c : cases)
	{
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(c.json, strlen(c.json)));
		alignas(8) uint8_t data[16] = {};
		EXPECT_EQ(point->ReadValue(reader, "k", data), c.result) << c.json;
		EXPECT_EQ(*reinterpret_cast<int*>(data + x->Offset), c.x) << c.json;
		reader.Close();
	}
	EXPECT_EQ(global, 21);
	int saved = 0;
	const std::string json = WriteOne(point, &saved);
	EXPECT_EQ(json.find("shared"), std::string::npos) << json;
}

TEST_F(SaveForms, ArraysReadNoMoreThanTheirCount)
{
	PArray* array = NewArray(BuiltinInt16, 3);
	const int16_t values[3] = { -1, 2, 3 };
	EXPECT_EQ(WriteOne(array, values), "{\"k\":[-1,2,3]}");
	EXPECT_EQ(WriteOne(NewStaticArray(BuiltinInt32), values), "{\"k\":[]}");

	struct Case
	{
		const char* json;
		bool result;
		int16_t expected[4];
	};
	const Case cases[] = {
		{ "{\"k\":[5,6,7,8,9]}", true, { 5, 6, 7, 0x55 } },
		{ "{\"k\":[5]}", true, { 5, 0x11, 0x11, 0x55 } },
		{ "{\"k\":[]}", false, { 0x11, 0x11, 0x11, 0x55 } },
		{ "{\"k\":[\"a\",null]}", false, { 0x11, 0x11, 0x11, 0x55 } },
		{ "{}", false, { 0x11, 0x11, 0x11, 0x55 } },
	};
	for (const Case& c : cases)
	{
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(c.json, strlen(c.json)));
		int16_t data[4] = { 0x11, 0x11, 0x11, 0x55 };
		EXPECT_EQ(array->ReadValue(reader, "k", data), c.result) << c.json;
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(data[i], c.expected[i]) << c.json << " element " << i;
		reader.mErrors = 0;
		reader.Close();
	}
}

TEST_F(SaveForms, PlainPointerWithoutHookRefusesToSave)
{
	PPointer* pointer = static_cast<PPointer*>(NewPointer(BuiltinInt32));
	int target = 0;
	int* value = &target;
	FSerializer arc;
	arc.OpenWriter();
	try
	{
		pointer->WriteValue(arc, "k", &value);
		FAIL() << "saving an unhandled pointer must raise";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.what(), "Attempt to save pointer to unhandled type SInt4");
	}
	EXPECT_FALSE(pointer->ReadValue(arc, "k", &value));
}

void WriteHookMarker(FSerializer& ar, const char* key, const void*)
{
	FString marker = "hooked";
	ar(key, marker);
}

bool ReadHookMarker(FSerializer& ar, const char* key, void* addr)
{
	FString marker;
	ar(key, marker);
	*static_cast<bool*>(addr) = marker == "hooked";
	return true;
}

TEST_F(SaveForms, PointerHooksDoTheWork)
{
	PPointer* pointer = static_cast<PPointer*>(NewPointer(BuiltinFloat32));
	pointer->WriteHook = WriteHookMarker;
	pointer->ReadHook = ReadHookMarker;
	void* value = nullptr;
	const std::string json = WriteOne(pointer, &value);
	EXPECT_EQ(json, "{\"k\":\"hooked\"}");
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	bool seen = false;
	EXPECT_TRUE(pointer->ReadValue(reader, "k", &seen));
	EXPECT_TRUE(seen);
	reader.Close();
	pointer->WriteHook = nullptr;
	pointer->ReadHook = nullptr;
}

// ---------------------------------------------------------------------------
// Script fields of saved objects.

class ScriptFields : public SaveForms
{
protected:
	void SetUp() override
	{
		SaveForms::SetUp();
		base = RUNTIME_CLASS(DObject)->CreateDerivedClass("ScriptBase", sizeof(DObject));
		ASSERT_NE(base, nullptr);
		health = base->AddField("savedHp", BuiltinInt32, 0);
		scratch = base->AddField("scratch", BuiltinInt32, VARF_Transient);
		leaf = base->CreateDerivedClass("ScriptLeaf", base->InstanceSize);
		ASSERT_NE(leaf, nullptr);
		leaf->AddField("cached", BuiltinInt32, VARF_Transient);
		mid = base->CreateDerivedClass("ScriptMid", base->InstanceSize);
		ASSERT_NE(mid, nullptr);
		armor = mid->AddField("savedArmor", BuiltinFloat64, 0);
	}

	PClass* base = nullptr;
	PClass* leaf = nullptr;
	PClass* mid = nullptr;
	PField* health = nullptr;
	PField* scratch = nullptr;
	PField* armor = nullptr;
};

TEST_F(ScriptFields, AllTransientClassWritesNoMemberButItsAncestorsDo)
{
	DObject* object = leaf->CreateNew();
	*static_cast<int*>(Field(object, health)) = -1;
	*static_cast<int*>(Field(object, scratch)) = 77;

	FSerializer arc;
	arc.OpenWriter();
	DObject* reference = object;
	Serialize(arc, "ref", reference, nullptr);
	const std::string json = arc.GetOutput();
	EXPECT_EQ(json, "{\"ref\":0,\"objects\":[{\"classtype\":\"ScriptLeaf\",\"class:ScriptBase\":{\"savedHp\":4294967295}}]}");
	arc.Close();

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DObject* restored = nullptr;
	Serialize(reader, "ref", restored, nullptr);
	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(restored->GetClass(), leaf);
	EXPECT_EQ(*static_cast<int*>(Field(restored, health)), -1);
	EXPECT_EQ(*static_cast<int*>(Field(restored, scratch)), 0) << "transient fields are not saved";
	EXPECT_NO_THROW(reader.Close());
}

TEST_F(ScriptFields, AncestorsComeFirst)
{
	DObject* object = mid->CreateNew();
	*static_cast<int*>(Field(object, health)) = 30;
	*static_cast<double*>(Field(object, armor)) = 1.5;
	FSerializer arc;
	arc.OpenWriter();
	DObject* reference = object;
	Serialize(arc, "ref", reference, nullptr);
	const std::string json = arc.GetOutput();
	EXPECT_EQ(json, "{\"ref\":0,\"objects\":[{\"classtype\":\"ScriptMid\",\"class:ScriptBase\":{\"savedHp\":30},"
					"\"class:ScriptMid\":{\"savedArmor\":1.5}}]}");
	arc.Close();

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DObject* restored = nullptr;
	Serialize(reader, "ref", restored, nullptr);
	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(*static_cast<int*>(Field(restored, health)), 30);
	EXPECT_EQ(*static_cast<double*>(Field(restored, armor)), 1.5);
	EXPECT_NO_THROW(reader.Close());
}

TEST_F(ScriptFields, ReadAllFieldsCases)
{
	struct Case
	{
		const char* json;
		bool result;
		int errors;
		int health;
		const char* printed;
	};
	const Case cases[] = {
		{ "{\"x\":1,\"class:ScriptBase\":{\"savedHp\":4}}", false, 1, 0,
			"\x1cGtrying to read user variables but got a non-object (first key is 'x')\n" },
		{ "{}", false, 1, 0, "\x1cGtrying to read user variables but got a non-object (first key is '')\n" },
		{ "{\"classtype\":\"ScriptMid\"}", true, 0, 0, "" },
		{ "{\"classtype\":\"ScriptMid\",\"value\":3}", true, 0, 0, "" },
		{ "{\"classtype\":\"ScriptMid\",\"class:ScriptBase\":{\"savedHp\":4}}", true, 0, 4, "" },
		// Not an ancestor, and no class at all: skipped.
		{ "{\"classtype\":\"ScriptMid\",\"class:ScriptLeaf\":{\"savedHp\":4}}", false, 0, 0, "" },
		{ "{\"classtype\":\"ScriptMid\",\"class:NoSuchClass\":{\"savedHp\":4},\"class:ScriptBase\":{\"savedHp\":6}}", true,
			0, 6, "" },
		{ "{\"classtype\":\"ScriptMid\",\"class:ScriptBase\":{\"nosuch\":4}}", false, 0, 0, "" },
		// A member that is not an object is the serializer's counted warning.
		{ "{\"classtype\":\"ScriptMid\",\"class:ScriptBase\":7}", false, 1, 0, "\x1cGObject expected for ''\n" },
	};
	for (const Case& c : cases)
	{
		DObject* object = mid->CreateNew();
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(c.json, strlen(c.json)));
		PrintCapture capture;
		EXPECT_EQ(mid->ReadAllFields(reader, object), c.result) << c.json;
		EXPECT_EQ(reader.mErrors, c.errors) << c.json;
		EXPECT_EQ(*static_cast<int*>(Field(object, health)), c.health) << c.json;
		EXPECT_EQ(capture.Text(), c.printed) << c.json;
		reader.mErrors = 0;
		reader.Close();
		object->Destroy();
	}
}

TEST_F(ScriptFields, FunctionPointerThatCannotBeResolvedLoadsAsNull)
{
	TArray<uint32_t> flags;
	PFunctionPointer* pointer = NewFunctionPointer(nullptr, std::move(flags), 0);
	struct Case
	{
		const char* json;
		bool result;
		int errors;
		const char* printed;
	};
	const Case cases[] = {
		{ "{\"k\":null}", true, 0, "" },
		{ "{}", true, 0, "" },
		{ "{\"k\":{\"Class\":\"NoClassHere\",\"Function\":\"Tick\"}}", false, 1,
			"\x1cGFunction Pointer ('NoClassHere::Tick'): 'NoClassHere' is not a valid class\n" },
		{ "{\"k\":{\"Class\":\"ScriptBase\",\"Function\":\"Tick\"}}", false, 1,
			"\x1cGFunction Pointer ('ScriptBase::Tick'): symbol 'Tick' does not exist in class 'ScriptBase'\n" },
		{ "{\"k\":{\"Class\":\"ScriptMid\",\"Function\":\"savedHp\"}}", false, 1,
			"\x1cGFunction Pointer (ScriptMid::savedHp): 'savedHp' in class 'ScriptMid' is a variable, not a function\n" },
	};
	for (const Case& c : cases)
	{
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(c.json, strlen(c.json)));
		PrintCapture capture;
		PFunction* value = reinterpret_cast<PFunction*>(this);
		EXPECT_EQ(pointer->ReadValue(reader, "k", &value), c.result) << c.json;
		EXPECT_EQ(value, nullptr) << c.json;
		EXPECT_EQ(reader.mErrors, c.errors) << c.json;
		EXPECT_EQ(capture.Text(), c.printed) << c.json;
		reader.mErrors = 0;
		reader.Close();
	}

	PFunction* none = nullptr;
	EXPECT_EQ(WriteOne(pointer, &none), "{\"k\":null}");
}

TEST_F(ScriptFields, FunctionPointerRoundTripsOnlyWithItsOwnSignature)
{
	TArray<PType*> results;
	TArray<PType*> arguments;
	results.Push(BuiltinInt32);
	arguments.Push(BuiltinFloat64);
	PPrototype* proto = NewPrototype(results, arguments);
	auto addFunction = [&](const char* name, int flags) {
		auto* function = new PFunction(base->ScriptType, name);
		TArray<uint32_t> argFlags;
		TArray<FName> argNames;
		argFlags.Push(0);
		argNames.Push(NAME_None);
		function->AddVariant(proto, argFlags, argNames, nullptr, flags, 0);
		EXPECT_NE(base->ScriptType->MemberSymbols.AddSymbol(function), nullptr);
		return function;
	};
	PFunction* plain = addFunction("SavedStatic", 0);
	addFunction("SavedAction", VARF_Action);

	TArray<uint32_t> matchingFlags;
	matchingFlags.Push(0);
	PFunctionPointer* matching = NewFunctionPointer(proto, std::move(matchingFlags), 0);
	TArray<PType*> otherResults;
	otherResults.Push(BuiltinFloat64);
	TArray<uint32_t> otherFlags;
	otherFlags.Push(0);
	PFunctionPointer* other = NewFunctionPointer(NewPrototype(otherResults, arguments), std::move(otherFlags), 0);
	// A pointer to an unspecified function holds any function.
	TArray<uint32_t> noFlags;
	PFunctionPointer* any = NewFunctionPointer(nullptr, std::move(noFlags), 0);

	const std::string json = WriteOne(matching, &plain);
	EXPECT_EQ(json, "{\"k\":{\"Class\":\"ScriptBase\",\"Function\":\"SavedStatic\"}}");

	struct Case
	{
		PFunctionPointer* type;
		const char* json;
		bool found;
		const char* printed;
	};
	const std::string incompatible = std::string("\x1cGFunction Pointer (ScriptMid::SavedStatic) has incompatible type (Pointer is '")
		+ other->DescriptiveName() + "', Function is '" + PFunctionPointer::GenerateNameForError(plain).GetChars() + "')\n";
	const Case cases[] = {
		// Found through the parent class of the class named.
		{ matching, "{\"k\":{\"Class\":\"ScriptMid\",\"Function\":\"SavedStatic\"}}", true, "" },
		{ any, "{\"k\":{\"Class\":\"ScriptMid\",\"Function\":\"SavedStatic\"}}", true, "" },
		{ other, "{\"k\":{\"Class\":\"ScriptMid\",\"Function\":\"SavedStatic\"}}", false, incompatible.c_str() },
		{ matching, "{\"k\":{\"Class\":\"ScriptBase\",\"Function\":\"SavedAction\"}}", false,
			"\x1cGFunction Pointer (ScriptBase::SavedAction): function 'SavedAction' in class 'ScriptBase' is an action "
			"function, not a static function\n" },
	};
	for (const Case& c : cases)
	{
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(c.json, strlen(c.json)));
		PrintCapture capture;
		PFunction* value = nullptr;
		EXPECT_EQ(c.type->ReadValue(reader, "k", &value), c.found) << c.json;
		EXPECT_EQ(value, c.found ? plain : nullptr) << c.json;
		EXPECT_EQ(reader.mErrors, c.found ? 0 : 1) << c.json;
		EXPECT_EQ(capture.Text(), c.printed) << c.json;
		reader.mErrors = 0;
		reader.Close();
	}
}

TEST_F(ScriptFields, ObjectAndClassPointerFieldsTravelAsReferences)
{
	PClass* linked = RUNTIME_CLASS(DObject)->CreateDerivedClass("LinkedScript", sizeof(DObject));
	ASSERT_NE(linked, nullptr);
	PField* link = linked->AddField("savedLink", NewPointer(RUNTIME_CLASS(DObject)), 0);
	PField* kind = linked->AddField("savedKind", NewClassPointer(RUNTIME_CLASS(DObject)), 0);
	ASSERT_NE(link, nullptr);
	ASSERT_NE(kind, nullptr);

	DObject* first = linked->CreateNew();
	DObject* second = linked->CreateNew();
	*static_cast<DObject**>(Field(first, link)) = second;
	*static_cast<PClass**>(Field(first, kind)) = mid;
	*static_cast<DObject**>(Field(second, link)) = first;

	FSerializer arc;
	arc.OpenWriter();
	DObject* reference = first;
	Serialize(arc, "ref", reference, nullptr);
	const std::string json = arc.GetOutput();
	// The second object is first met inside the first one's script fields;
	// fields follow the symbol table's order, which the test does not fix.
	const size_t secondEntry = json.find("},{\"classtype\"");
	ASSERT_NE(secondEntry, std::string::npos) << json;
	const std::string firstText = json.substr(0, secondEntry);
	const std::string secondText = json.substr(secondEntry);
	EXPECT_NE(firstText.find("\"savedLink\":1"), std::string::npos) << json;
	EXPECT_NE(firstText.find("\"savedKind\":\"ScriptMid\""), std::string::npos) << json;
	EXPECT_NE(secondText.find("\"savedLink\":0"), std::string::npos) << json;
	arc.Close();

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DObject* restored = nullptr;
	Serialize(reader, "ref", restored, nullptr);
	ASSERT_NE(restored, nullptr);
	DObject* other = *static_cast<DObject**>(Field(restored, link));
	ASSERT_NE(other, nullptr);
	EXPECT_NE(other, second);
	EXPECT_EQ(*static_cast<DObject**>(Field(other, link)), restored);
	EXPECT_EQ(*static_cast<PClass**>(Field(restored, kind)), mid);
	EXPECT_NO_THROW(reader.Close());
}

}
