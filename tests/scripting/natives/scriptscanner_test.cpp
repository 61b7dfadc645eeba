#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "native_call.h"
#include "scripting/natives/script_scanner.h"
#include "support/tempdir.h"

extern VMNativeFunction* DScriptScanner_OpenLumpNum_VMPtr;
extern VMNativeFunction* DScriptScanner_OpenString_VMPtr;
extern VMNativeFunction* DScriptScanner_Close_VMPtr;
extern VMNativeFunction* DScriptScanner_SavePos_VMPtr;
extern VMNativeFunction* DScriptScanner_RestorePos_VMPtr;
extern VMNativeFunction* DScriptScanner_StartBraces_VMPtr;
extern VMNativeFunction* DScriptScanner_FoundEndBrace_VMPtr;
extern VMNativeFunction* DScriptScanner_SkipToEndOfBlock_VMPtr;
extern VMNativeFunction* DScriptScanner_GetString_VMPtr;
extern VMNativeFunction* DScriptScanner_MustGetString_VMPtr;
extern VMNativeFunction* DScriptScanner_MustGetStringName_VMPtr;
extern VMNativeFunction* DScriptScanner_CheckString_VMPtr;
extern VMNativeFunction* DScriptScanner_GetStringContents_VMPtr;
extern VMNativeFunction* DScriptScanner_UnGet_VMPtr;
extern VMNativeFunction* DScriptScanner_isText_VMPtr;
extern VMNativeFunction* DScriptScanner_GetMessageLine_VMPtr;
extern VMNativeFunction* DScriptScanner_GetNumber_VMPtr;
extern VMNativeFunction* DScriptScanner_MustGetNumber_VMPtr;
extern VMNativeFunction* DScriptScanner_CheckNumber_VMPtr;
extern VMNativeFunction* DScriptScanner_GetFloat_VMPtr;
extern VMNativeFunction* DScriptScanner_CheckFloat_VMPtr;
extern VMNativeFunction* DScriptScanner_CheckValue_VMPtr;
extern VMNativeFunction* DScriptScanner_CheckBoolToken_VMPtr;
extern VMNativeFunction* DScriptScanner_AddSymbol_VMPtr;
extern VMNativeFunction* DScriptScanner_AddSymbolUnsigned_VMPtr;
extern VMNativeFunction* DScriptScanner_AddSymbolFloat_VMPtr;
extern VMNativeFunction* DScriptScanner_SetCMode_VMPtr;
extern VMNativeFunction* DScriptScanner_SetNoOctals_VMPtr;
extern VMNativeFunction* DScriptScanner_SetEscape_VMPtr;
extern VMNativeFunction* DScriptScanner_SetNoFatalErrors_VMPtr;
extern VMNativeFunction* DScriptScanner_SetPrependMessage_VMPtr;
extern VMNativeFunction* DScriptScanner_ScriptError_VMPtr;
extern VMNativeFunction* DScriptScanner_ScriptMessage_VMPtr;

using nativetest::AbortOf;
using nativetest::Call;
using nativetest::CallInt;
using nativetest::CallString;

namespace
{

class ScriptScannerNatives : public nativetest::NativeWorld
{
protected:
	void SetUp() override
	{
		nativetest::NativeWorld::SetUp();
		scanner = Create<DScriptScanner>();
	}

	void TearDown() override
	{
		fileSystem.DeleteAll();
		nativetest::NativeWorld::TearDown();
	}

	VMValue Self() { return VMValue(static_cast<DObject*>(scanner)); }
	FScanner& Wrapped() { return scanner->wrapped; }

	void Open(const char* text)
	{
		const FString name = "test";
		const FString contents = text;
		Call(DScriptScanner_OpenString_VMPtr, { Self(), VMValue(&name), VMValue(&contents) });
	}

	bool Read(VMFunction* function, std::vector<VMValue> more = {})
	{
		std::vector<VMValue> arguments = { Self() };
		arguments.insert(arguments.end(), more.begin(), more.end());
		return CallInt(function, arguments) != 0;
	}

	std::string Token() { return CallString(DScriptScanner_GetStringContents_VMPtr, { Self() }); }

	DScriptScanner* scanner = nullptr;
};

TEST_F(ScriptScannerNatives, ClassAndFieldsAreRegistered)
{
	PClass* cls = RUNTIME_CLASS(DScriptScanner);
	ASSERT_NE(cls, nullptr);
	EXPECT_EQ(cls->ParentClass, RUNTIME_CLASS(DObject));
	EXPECT_TRUE(scanner->IsKindOf(cls));

	Open("first 17 2.5\nsecond");
	PStruct* type = NewStruct("ScriptScanner", nullptr, true);
	struct Field
	{
		const char* name;
		size_t size;
	};
	const Field fields[] = { { "Number", 4 }, { "Float", 8 }, { "Line", 4 }, { "End", 1 }, { "ParseError", 1 },
		{ "Crossed", 1 } };
	for (const Field& field : fields)
	{
		const NativeFieldRecord* record = FindField(type, field.name);
		ASSERT_NE(record, nullptr) << field.name;
		EXPECT_STREQ(record->ClassName, "AScriptScanner");
		EXPECT_EQ(record->FieldSize, field.size) << field.name;
	}
	// A script reading a field through its offset sees the scanner's value.
	auto* bytes = reinterpret_cast<uint8_t*>(scanner);
	auto intField = [&](const char* name) {
		int value;
		memcpy(&value, bytes + FindField(type, name)->FieldOffset, sizeof(value));
		return value;
	};
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	ASSERT_TRUE(Read(DScriptScanner_GetNumber_VMPtr));
	EXPECT_EQ(intField("Number"), 17);
	ASSERT_TRUE(Read(DScriptScanner_GetFloat_VMPtr, { VMValue(0) }));
	double value;
	memcpy(&value, bytes + FindField(type, "Float")->FieldOffset, sizeof(value));
	EXPECT_EQ(value, 2.5);
	EXPECT_EQ(intField("Line"), 1);
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(intField("Line"), 2);
	EXPECT_TRUE(bytes[FindField(type, "Crossed")->FieldOffset]);
	EXPECT_FALSE(bytes[FindField(type, "End")->FieldOffset]);
	Wrapped().End = true;
	EXPECT_TRUE(bytes[FindField(type, "End")->FieldOffset]);
	// Scripts write the fields too.
	const size_t parseError = FindField(type, "ParseError")->FieldOffset;
	bytes[parseError] = 1;
	EXPECT_TRUE(Wrapped().ParseError);
}

TEST_F(ScriptScannerNatives, LeadingZerosAndTheOctalSwitches)
{
	struct Case
	{
		VMFunction* setter;
		int on;
		int expected;
	};
	const Case cases[] = {
		{ nullptr, 0, 10 },
		{ DScriptScanner_SetEscape_VMPtr, 1, 12 },
		{ DScriptScanner_SetNoOctals_VMPtr, 1, 12 },
		{ DScriptScanner_SetEscape_VMPtr, 0, 10 },
		{ DScriptScanner_SetNoOctals_VMPtr, 0, 10 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.setter != nullptr ? std::string(c.setter->FullName) + (c.on ? " on" : " off") : "default");
		Open("012");
		if (c.setter != nullptr)
		{
			Call(c.setter, { Self(), VMValue(c.on) });
		}
		ASSERT_TRUE(Read(DScriptScanner_GetNumber_VMPtr));
		EXPECT_EQ(Wrapped().Number, c.expected);
	}
}

TEST_F(ScriptScannerNatives, SymbolsCountOnlyWhenEvaluating)
{
	Open("FOO FOO FOO BAR BAZ");
	const FString foo = "FOO";
	const FString bar = "BAR";
	const FString baz = "BAZ";
	Call(DScriptScanner_AddSymbol_VMPtr, { Self(), VMValue(&foo), VMValue(5) });
	Call(DScriptScanner_AddSymbolUnsigned_VMPtr, { Self(), VMValue(&bar), VMValue(int(0xFFFFFFFFu)) });
	Call(DScriptScanner_AddSymbolFloat_VMPtr, { Self(), VMValue(&baz), VMValue(0.75) });
	Call(DScriptScanner_SetNoFatalErrors_VMPtr, { Self(), VMValue(1) });

	EXPECT_TRUE(Read(DScriptScanner_CheckNumber_VMPtr, { VMValue(1) }));
	EXPECT_EQ(Wrapped().Number, 5);

	// GetNumber reads no evaluate flag, whatever the caller passes.
	vmtest::VMPrintCapture capture;
	EXPECT_FALSE(Read(DScriptScanner_GetNumber_VMPtr, { VMValue(1) }));
	EXPECT_TRUE(Wrapped().ParseError);
	EXPECT_NE(capture.Text().find("Bad numeric constant \"FOO\""), std::string::npos) << capture.Text();

	Wrapped().ParseError = false;
	EXPECT_FALSE(Read(DScriptScanner_CheckNumber_VMPtr, { VMValue(0) }));
	EXPECT_EQ(Token(), "FOO") << "a failed check leaves the token to be read again";
	EXPECT_TRUE(Read(DScriptScanner_CheckNumber_VMPtr, { VMValue(1) }));
	EXPECT_EQ(Wrapped().Number, 5);

	// The other two kinds of symbol land in the table with their kinds.
	const FScanner::Symbol* unsignedSymbol = Wrapped().ActiveSymbols->CheckKey(FName("BAR"));
	ASSERT_NE(unsignedSymbol, nullptr);
	EXPECT_EQ(unsignedSymbol->Kind, TK_UIntConst);
	EXPECT_EQ(unsignedSymbol->IntValue, int64_t(0xFFFFFFFFu)) << "the value is taken as unsigned";
	const FScanner::Symbol* floatSymbol = Wrapped().ActiveSymbols->CheckKey(FName("BAZ"));
	ASSERT_NE(floatSymbol, nullptr);
	EXPECT_EQ(floatSymbol->Kind, TK_FloatConst);
	EXPECT_EQ(floatSymbol->FloatValue, 0.75);
}

TEST_F(ScriptScannerNatives, SavedPositionsRepeatTheRead)
{
	Open("alpha\nbeta\ngamma\ndelta\n");
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(Token(), "alpha");
	FScanner::SavedPos saved{};
	Call(DScriptScanner_SavePos_VMPtr, { Self(), VMValue(static_cast<void*>(&saved)) });
	const int savedLine = Wrapped().Line;

	for (const char* expected : { "beta", "gamma", "delta" })
	{
		ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
		EXPECT_EQ(Token(), expected);
	}
	EXPECT_EQ(Wrapped().Line, 4);
	Call(DScriptScanner_RestorePos_VMPtr, { Self(), VMValue(static_cast<void*>(&saved)) });
	EXPECT_EQ(Wrapped().Line, savedLine);
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(Token(), "beta");
	EXPECT_EQ(Wrapped().Line, 2);
	EXPECT_EQ(CallInt(DScriptScanner_GetMessageLine_VMPtr, { Self() }), 2);

	// UnGet hands out the same token again.
	Call(DScriptScanner_UnGet_VMPtr, { Self() });
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(Token(), "beta");
}

TEST_F(ScriptScannerNatives, PositionsOfAnotherTextAreRefused)
{
	Open("one two three");
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	FScanner::SavedPos stale{};
	Call(DScriptScanner_SavePos_VMPtr, { Self(), VMValue(static_cast<void*>(&stale)) });
	// The text the position points into is freed by the next open.
	Open("four five six and a much longer text, so that the buffer moves");
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));

	static const char elsewhere[] = "made up";
	FScanner::SavedPos madeUp{ elsewhere, 1 };
	for (FScanner::SavedPos* position : { &stale, &madeUp })
	{
		const std::string message = "VM execution aborted: Saved position does not belong to the text the scanner has open";
		EXPECT_EQ(AbortOf(DScriptScanner_RestorePos_VMPtr, { Self(), VMValue(static_cast<void*>(position)) }), message);
		EXPECT_EQ(AbortOf(DScriptScanner_FoundEndBrace_VMPtr, { Self(), VMValue(static_cast<void*>(position)) }), message);
	}
	EXPECT_EQ(Token(), "four") << "the scanner is left as it was";
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(Token(), "five");

	Call(DScriptScanner_Close_VMPtr, { Self() });
	FScanner::SavedPos inside{ Wrapped().ScriptText.GetChars(), 1 };
	EXPECT_NE(AbortOf(DScriptScanner_RestorePos_VMPtr, { Self(), VMValue(static_cast<void*>(&inside)) }), "")
		<< "nothing is open after Close";
	FScanner::SavedPos end{ nullptr, 3 };
	EXPECT_EQ(AbortOf(DScriptScanner_RestorePos_VMPtr, { Self(), VMValue(static_cast<void*>(&end)) }), "")
		<< "the end of the text is always a valid place";
	EXPECT_TRUE(Wrapped().End);
}

TEST_F(ScriptScannerNatives, BraceBlocks)
{
	Open("{ a { b } c } after");
	FScanner::SavedPos blockEnd{};
	Call(DScriptScanner_StartBraces_VMPtr, { Self(), VMValue(static_cast<void*>(&blockEnd)) });
	std::vector<std::string> inside;
	while (!Read(DScriptScanner_FoundEndBrace_VMPtr, { VMValue(static_cast<void*>(&blockEnd)) }))
	{
		ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
		inside.push_back(Token());
		ASSERT_LT(inside.size(), 10u);
	}
	EXPECT_EQ(inside, (std::vector<std::string>{ "a", "{", "b", "}", "c", "}" }));
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(Token(), "after");

	Open("{ skipped { nested } } next");
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	Call(DScriptScanner_SkipToEndOfBlock_VMPtr, { Self() });
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(Token(), "next");
}

TEST_F(ScriptScannerNatives, StringReadsAndChecks)
{
	Open("Name = \"quoted text\" true");
	const FString name = "name";
	const FString equals = "=";
	const FString other = "other";
	Call(DScriptScanner_MustGetStringName_VMPtr, { Self(), VMValue(&name) });
	EXPECT_FALSE(Read(DScriptScanner_CheckString_VMPtr, { VMValue(&other) }));
	EXPECT_TRUE(Read(DScriptScanner_CheckString_VMPtr, { VMValue(&equals) }));
	Call(DScriptScanner_MustGetString_VMPtr, { Self() });
	EXPECT_EQ(Token(), "quoted text");
	EXPECT_TRUE(Read(DScriptScanner_isText_VMPtr));
	EXPECT_TRUE(Read(DScriptScanner_CheckBoolToken_VMPtr));
	EXPECT_EQ(Wrapped().Number, 1);
	EXPECT_FALSE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_THROW(Call(DScriptScanner_MustGetString_VMPtr, { Self() }), CRecoverableError);
}

TEST_F(ScriptScannerNatives, LumpsOutsideTheDirectoryAbortAndLeaveTheScanner)
{
	testsupport::TempDir folder;
	const auto wad = folder.write("text.wad", testsupport::WadBuilder()
		.lump("ZOVAVIVO", std::string("actor Thing 1234\n"))
		.build());
	ASSERT_TRUE(fileSystem.InitSingleFile(wad.string().c_str()));
	const int count = fileSystem.GetNumEntries();

	Open("kept text");
	for (int bad : { -1, count, INT_MIN, INT_MAX })
	{
		SCOPED_TRACE(bad);
		const std::string message = AbortOf(DScriptScanner_OpenLumpNum_VMPtr, { Self(), VMValue(bad) });
		EXPECT_EQ(message.rfind("VM execution aborted: array access out of bounds. Lump number ", 0), 0u) << message;
		EXPECT_STREQ(Wrapped().SourceName.GetChars(), "test");
	}
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(Token(), "kept");

	Call(DScriptScanner_OpenLumpNum_VMPtr, { Self(), VMValue(0) });
	EXPECT_STREQ(Wrapped().SourceName.GetChars(), "text.wad:ZOVAVIVO");
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	EXPECT_EQ(Token(), "actor");
}

// A variadic method call: self, the format, its arguments and the hidden
// list of register kinds.
std::vector<VMValue> VariadicArguments(DScriptScanner* self, const FString* format, int number, uint8_t* kinds)
{
	kinds[0] = 3;
	kinds[1] = 2;
	kinds[2] = 0;
	return { VMValue(static_cast<DObject*>(self)), VMValue(format), VMValue(number), VMValue(static_cast<void*>(kinds)) };
}

TEST_F(ScriptScannerNatives, MessagesAreFormatted)
{
	Open("line one\nline two");
	ASSERT_TRUE(Read(DScriptScanner_GetString_VMPtr));
	const FString prefix = "MyMod: ";
	Call(DScriptScanner_SetPrependMessage_VMPtr, { Self(), VMValue(&prefix) });
	const FString format = "expected %d items";
	uint8_t kinds[3];

	vmtest::VMPrintCapture capture;
	Call(DScriptScanner_ScriptMessage_VMPtr, VariadicArguments(scanner, &format, 7, kinds));
	EXPECT_NE(capture.Text().find("MyMod: Script error, \"test\""), std::string::npos) << capture.Text();
	EXPECT_NE(capture.Text().find("expected 7 items"), std::string::npos) << capture.Text();
	EXPECT_TRUE(Wrapped().ParseError);

	try
	{
		Call(DScriptScanner_ScriptError_VMPtr, VariadicArguments(scanner, &format, 8, kinds));
		ADD_FAILURE() << "a script error throws while fatal errors are on";
	}
	catch (CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "MyMod: Script error, \"test\" line 1:\nexpected 8 items\n");
	}

	// With fatal errors off the error is only printed.
	Call(DScriptScanner_SetNoFatalErrors_VMPtr, { Self(), VMValue(1) });
	Call(DScriptScanner_ScriptError_VMPtr, VariadicArguments(scanner, &format, 9, kinds));
	EXPECT_NE(capture.Text().find("expected 9 items"), std::string::npos) << capture.Text();
}

TEST_F(ScriptScannerNatives, ReadsWithoutAnOpenTextAreErrorsNotCrashes)
{
	VMFunction* const reads[] = { DScriptScanner_GetString_VMPtr, DScriptScanner_GetNumber_VMPtr,
		DScriptScanner_MustGetString_VMPtr, DScriptScanner_CheckNumber_VMPtr, DScriptScanner_CheckBoolToken_VMPtr,
		DScriptScanner_SkipToEndOfBlock_VMPtr };
	for (VMFunction* read : reads)
	{
		SCOPED_TRACE(read->FullName);
		EXPECT_THROW(Call(read, { Self(), VMValue(0) }), CRecoverableError);
	}
	FScanner::SavedPos position{};
	EXPECT_THROW(Call(DScriptScanner_SavePos_VMPtr, { Self(), VMValue(static_cast<void*>(&position)) }), CRecoverableError);
	EXPECT_EQ(Token(), "");
}

TEST_F(ScriptScannerNatives, NullSelfAborts)
{
	VMFunction* const methods[] = { DScriptScanner_OpenLumpNum_VMPtr, DScriptScanner_Close_VMPtr,
		DScriptScanner_GetString_VMPtr, DScriptScanner_GetNumber_VMPtr, DScriptScanner_SetEscape_VMPtr,
		DScriptScanner_GetStringContents_VMPtr, DScriptScanner_SetCMode_VMPtr };
	for (VMFunction* method : methods)
	{
		EXPECT_EQ(AbortOf(method, { VMValue(static_cast<void*>(nullptr)), VMValue(0) }),
			"VM execution aborted: tried to read from address zero. In function parameter \"self\"")
			<< method->FullName;
	}
}

}
