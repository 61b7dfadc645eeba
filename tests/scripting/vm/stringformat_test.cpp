#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "utility/fstring.h"
#include "string_test_support.h"
#include "scripting/vm/string_format.h"
#include "scripting/vm/vm.h"
#include "vm_builder.h"

using namespace strtest;

namespace
{

constexpr const char* FormatFailure = "VM execution aborted: string format failed. ";

struct FormatCase
{
	const char* Format;
	std::vector<strtest::Arg> Args;
	const char* Expected;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& formatCase)
{
	return out << '"' << formatCase.Format << '"';
}

// Formats at position 0, as String.Format does.
std::string FormatArgs(const char* format, const std::vector<strtest::Arg>& args)
{
	VariadicCall call;
	call.String(format);
	for (const strtest::Arg& arg : args)
	{
		call.Add(arg);
	}
	return FStringFormat(call.Params(), call.Count(), 0).GetChars();
}

class FormatOutput : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatOutput, MatchesExpectedText)
{
	const FormatCase& formatCase = GetParam();
	std::string output;
	const std::string message = AbortMessage([&] { output = FormatArgs(formatCase.Format, formatCase.Args); });
	EXPECT_EQ(message, "");
	EXPECT_EQ(output, formatCase.Expected);
}

const FormatCase FormatOutputCases[] = {
	// Plain text and percent signs.
	FormatCase{"plain text", {}, "plain text"},
	FormatCase{"", {}, ""},
	FormatCase{"%%", {}, "%"},
	FormatCase{"100%%!", {}, "100%!"},
	FormatCase{"abc%", {}, "abc"},
	FormatCase{"abc%5", {}, "abc"},
	FormatCase{"%k", {}, "%k"},
	FormatCase{"%5%", {}, "%5%"},
	FormatCase{"%lld", {1}, "%lld"},
	FormatCase{"%5*d", {5, 42}, "%5*d"},
	FormatCase{"%.*f", {}, "%.*f"},
	FormatCase{"%-*d", {}, "%-*d"},
	FormatCase{"%  d", {}, "%  d"},
	FormatCase{"caf\xC3\xA9 %d", {1}, "caf\xC3\xA9 1"},
	// Conversions.
	FormatCase{"%d", {42}, "42"},
	FormatCase{"%i", {-3}, "-3"},
	FormatCase{"%d", {2.9}, "2"},
	FormatCase{"%d", {-2.9}, "-2"},
	FormatCase{"%d", {1e20}, "2147483647"},
	// The most negative int, passed or saturated from a float, prints whole.
	FormatCase{"%d|%i", {INT_MIN, -1e20}, "-2147483648|-2147483648"},
	FormatCase{"%012d|%-12d|", {INT_MIN, INT_MIN}, "-02147483648|-2147483648 |"},
	FormatCase{"%f", {2}, "2.000000"},
	FormatCase{"%.2f", {3.14159}, "3.14"},
	FormatCase{"%.2e", {1234.5}, "1.23e+03"},
	FormatCase{"%g", {0.5}, "0.5"},
	FormatCase{"%x %X %o %u", {255, 255, 8, 7}, "ff FF 10 7"},
	FormatCase{"%#x", {255}, "0xff"},
	FormatCase{"%B", {5}, "101"},
	FormatCase{"%c%c", {'h', 'i'}, "hi"},
	FormatCase{"%+d|% d|%-4d|%04d", {5, 5, 5, 5}, "+5| 5|5   |0005"},
	FormatCase{"%s", {"text"}, "text"},
	FormatCase{"%5s|%-5s|%.2s", {"ab", "ab", "abcdef"}, "   ab|ab   |ab"},
	FormatCase{"[%s]", {""}, "[]"},
	FormatCase{"%d%%", {5}, "5%"},
	// Stars take the width from the argument before the value.
	FormatCase{"%*d", {5, 42}, "   42"},
	FormatCase{"%0*d", {5, 42}, "00042"},
	FormatCase{"%*d", {5.7, 42}, "   42"},
	FormatCase{"%*.1f", {6, 2}, "   2.0"},
	FormatCase{"%*d %d", {3, 1, 2}, "  1 2"},
	FormatCase{"%*s|", {4, "ab"}, "  ab|"},
	// Explicit argument numbers.
	FormatCase{"%2$s %1$s", {"a", "b"}, "b a"},
	FormatCase{"%1$d %1$d", {7}, "7 7"},
	FormatCase{"%2$*d", {0, 4, 9}, "   9"},
	FormatCase{"%2$-3d|", {1, 2}, "2  |"},
	FormatCase{"%+2$s %1$s", {"a", "b"}, "b a"},
	// Text that is no conversion uses no argument, so it may follow explicit ones.
	FormatCase{"%1$d %k", {1}, "1 %k"}};

INSTANTIATE_TEST_SUITE_P(Format, FormatOutput, ::testing::ValuesIn(FormatOutputCases));

TEST(FormatOutput, WidthAtTheLimitPads)
{
	const std::string output = FormatArgs("%1024d", {1});
	EXPECT_EQ(output.size(), 1024u);
	EXPECT_EQ(output.back(), '1');
	const std::string starOutput = FormatArgs("%*d", {-1024, 1});
	EXPECT_NE(starOutput.find('1'), std::string::npos);
}

struct FormatErrorCase
{
	const char* Format;
	std::vector<strtest::Arg> Args;
	const char* Message; // after "string format failed. "
};

std::ostream& operator<<(std::ostream& out, const FormatErrorCase& errorCase)
{
	return out << '"' << errorCase.Format << '"';
}

class FormatErrors : public ::testing::TestWithParam<FormatErrorCase>
{
};

TEST_P(FormatErrors, AbortWithReasonSeven)
{
	const FormatErrorCase& errorCase = GetParam();
	const std::string message = AbortMessage([&] { FormatArgs(errorCase.Format, errorCase.Args); });
	EXPECT_EQ(message, std::string(FormatFailure) + errorCase.Message);
}

const FormatErrorCase FormatErrorCases[] = {
	// Wrong kinds.
	FormatErrorCase{"%d", {"text"}, "Expected a numeric value for format %d."},
	FormatErrorCase{"%.3f", {"text"}, "Expected a numeric value for format %.3f."},
	FormatErrorCase{"%s", {5}, "Expected a string for format %s."},
	FormatErrorCase{"%s", {1.5}, "Expected a string for format %s."},
	FormatErrorCase{"%p", {5}, "Expected a pointer for format %p."},
	FormatErrorCase{"%*d", {"5", 42}, "Expected a numeric value for format %*d."},
	FormatErrorCase{"%*s", {"5", "x"}, "Expected a numeric value for format %*s."},
	// Mixing numbering styles, either way round.
	FormatErrorCase{"%d %1$d", {1}, "Cannot mix explicit and implicit arguments."},
	FormatErrorCase{"%1$d %d", {1, 2}, "Cannot mix explicit and implicit arguments."},
	// Argument numbers.
	FormatErrorCase{"%1.5$d", {1}, "Expected a numeric value for argument number, got '1.5'."},
	FormatErrorCase{"%$d", {1}, "Expected a numeric value for argument number, got ''."},
	FormatErrorCase{"%2$d", {1}, "Not enough arguments for format (tried to access argument 2, 2 total)."},
	FormatErrorCase{"%0$d", {1}, "Not enough arguments for format (tried to access argument 0, 2 total)."},
	FormatErrorCase{"%-1$d", {1}, "Not enough arguments for format (tried to access argument -1, 2 total)."},
	// Running out of arguments never reaches the hidden type list.
	FormatErrorCase{"%d", {}, "Not enough arguments for format."},
	FormatErrorCase{"%d %d", {1}, "Not enough arguments for format."},
	FormatErrorCase{"%s %s", {"a"}, "Not enough arguments for format."},
	FormatErrorCase{"%*d", {5}, "Not enough arguments for format."},
	FormatErrorCase{"%1$*d", {5}, "Not enough arguments for format."},
	// Widths and precisions beyond the limit, from the text or an argument.
	FormatErrorCase{"%2147483647d", {1}, "Width or precision in format %2147483647d exceeds 1024."},
	FormatErrorCase{"%99999999999999999999d", {1},
		"Width or precision in format %99999999999999999999d exceeds 1024."},
	FormatErrorCase{"%1025d", {1}, "Width or precision in format %1025d exceeds 1024."},
	FormatErrorCase{"%.2000f", {1.0}, "Width or precision in format %.2000f exceeds 1024."},
	FormatErrorCase{"%5.2000s", {"x"}, "Width or precision in format %5.2000s exceeds 1024."},
	FormatErrorCase{"%*d", {5000, 1}, "Width or precision in format %*d exceeds 1024."},
	FormatErrorCase{"%*d", {-2147483647 - 1, 1}, "Width or precision in format %*d exceeds 1024."},
	FormatErrorCase{"%*f", {1e300, 1.0}, "Width or precision in format %*f exceeds 1024."}};

INSTANTIATE_TEST_SUITE_P(Format, FormatErrors, ::testing::ValuesIn(FormatErrorCases));

TEST(FormatEngine, ArgumentsStartAfterTheFormatPosition)
{
	FString self = "self";
	VariadicCall call;
	call.Self(&self).String("%s=%d").String("key").Int(3);
	EXPECT_STREQ(FStringFormat(call.Params(), call.Count(), 1).GetChars(), "key=3");

	VariadicCall level;
	level.Int(2).String("%d").Int(9);
	EXPECT_STREQ(FStringFormat(level.Params(), level.Count(), 1).GetChars(), "9");
}

TEST(FormatEngine, PointersAreFormatted)
{
	int target = 0;
	VariadicCall call;
	call.String("%p").Pointer(&target);
	const std::string output = FStringFormat(call.Params(), call.Count(), 0).GetChars();
	char expected[64];
	snprintf(expected, sizeof(expected), "%016llX", (unsigned long long)(uintptr_t)&target);
	EXPECT_STRCASEEQ(output.c_str(), expected);
}

TEST(FormatEngine, HiddenListIsNoArgument)
{
	// Without the bound, the argument after the last one is the type list
	// itself, a pointer that would be printed.
	VariadicCall call;
	call.String("%p");
	const std::string message = AbortMessage([&] { FStringFormat(call.Params(), call.Count(), 0); });
	EXPECT_EQ(message, std::string(FormatFailure) + "Not enough arguments for format.");
}

TEST(FormatEngine, CallsWithoutFormatOrTypeListAbort)
{
	VariadicCall call;
	call.Int(1);
	const std::string beyond = AbortMessage([&] { FStringFormat(call.Params(), call.Count(), 1); });
	EXPECT_EQ(beyond, std::string(FormatFailure) + "Not enough arguments for format.");
	const std::string negative = AbortMessage([&] { FStringFormat(call.Params(), call.Count(), -1); });
	EXPECT_EQ(negative, std::string(FormatFailure) + "Not enough arguments for format.");
}

// ---------------------------------------------------------------------------
// The natives that format.

TEST(FormatNatives, FormatReturnsTheTextOnlyWhenAsked)
{
	const NativeFunctionRecord* format = FindNative("FStringStruct", "Format");
	ASSERT_NE(format, nullptr);
	EXPECT_EQ(format->DirectEntry, nullptr);
	VariadicCall call;
	call.String("%d-%s").Int(4).String("x");
	FString result = "untouched";
	VMReturn ret(&result);
	EXPECT_EQ(format->Entry(call.Params(), call.Count(), &ret, 1), 1);
	EXPECT_STREQ(result.GetChars(), "4-x");
	EXPECT_EQ(format->Entry(call.Params(), call.Count(), &ret, 0), 0);

	VariadicCall bad;
	bad.String("%d").String("x");
	const std::string message = AbortMessage([&] { format->Entry(bad.Params(), bad.Count(), &ret, 0); });
	EXPECT_EQ(message, std::string(FormatFailure) + "Expected a numeric value for format %d.");
}

TEST(FormatNatives, AppendFormatAppendsToSelf)
{
	const NativeFunctionRecord* append = FindNative("FStringStruct", "AppendFormat");
	ASSERT_NE(append, nullptr);
	FString self = "n=";
	VariadicCall call;
	call.Self(&self).String("%d").Int(5);
	EXPECT_EQ(append->Entry(call.Params(), call.Count(), nullptr, 0), 0);
	EXPECT_STREQ(self.GetChars(), "n=5");

	// Self as its own argument reads the text before the append.
	FString twice = "ab";
	VariadicCall own;
	own.Self(&twice).String("%s");
	own.Self(&twice);
	append->Entry(own.Params(), own.Count(), nullptr, 0);
	EXPECT_STREQ(twice.GetChars(), "abab");
}

TEST(FormatNatives, FailedAppendLeavesSelfAlone)
{
	const NativeFunctionRecord* append = FindNative("FStringStruct", "AppendFormat");
	ASSERT_NE(append, nullptr);
	FString self = "kept";
	VariadicCall call;
	call.Self(&self).String("abc %d %2147483647d").Int(1).Int(2);
	const std::string message = AbortMessage([&] { append->Entry(call.Params(), call.Count(), nullptr, 0); });
	EXPECT_EQ(message, std::string(FormatFailure) + "Width or precision in format %2147483647d exceeds 1024.");
	EXPECT_STREQ(self.GetChars(), "kept");

	VariadicCall nullSelf;
	nullSelf.Pointer(nullptr).String("x");
	const std::string nullMessage =
		AbortMessage([&] { append->Entry(nullSelf.Params(), nullSelf.Count(), nullptr, 0); });
	EXPECT_EQ(nullMessage, "VM execution aborted: tried to read from address zero. In function parameter \"self\"");
}

TEST(FormatNatives, ObjectThrowAbortExceptionUsesTheTextVerbatim)
{
	const NativeFunctionRecord* thrower = FindNative("DObject", "ThrowAbortException");
	ASSERT_NE(thrower, nullptr);
	VariadicCall call;
	call.String("bad value %d: %s").Int(7).String("100%d %s");
	const std::string message = AbortMessage([&] { thrower->Entry(call.Params(), call.Count(), nullptr, 0); });
	EXPECT_EQ(message, "VM execution aborted: bad value 7: 100%d %s");

	VariadicCall bad;
	bad.String("%s").Int(1);
	const std::string formatMessage = AbortMessage([&] { thrower->Entry(bad.Params(), bad.Count(), nullptr, 0); });
	EXPECT_EQ(formatMessage, std::string(FormatFailure) + "Expected a string for format %s.");
}

// A compiled call passes the type list as a constant pointer after the last
// argument; the native sees it at the end of its parameters.
class FormatThroughScript : public ::testing::TestWithParam<vmtest::Engine>
{
protected:
	void TearDown() override { EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr); }
};

TEST_P(FormatThroughScript, CompiledCallFormats)
{
	const NativeFunctionRecord* record = FindNative("FStringStruct", "Format");
	ASSERT_NE(record, nullptr);
	VMNativeFunction native(record->Entry, FName("Format"));
	static const uint8_t tags[] = {REGT_STRING, REGT_INT, REGT_FLOAT, REGT_STRING};

	vmtest::FunctionBuilder b;
	b.Regs(1, 1, 2, 2);
	b.MaxParam = 5;
	b.EmitBC(OP_LI, 0, 12);
	b.EmitBC(OP_LKF, 0, b.KonstF(0.25));
	b.EmitBC(OP_LKS, 1, b.KonstS("str"));
	b.EmitBC(OP_PARAM, REGT_STRING | REGT_KONST, b.KonstS("%d %.2f %s"));
	b.EmitBC(OP_PARAM, REGT_INT, 0);
	b.EmitBC(OP_PARAM, REGT_FLOAT, 0);
	b.EmitBC(OP_PARAM, REGT_STRING, 1);
	b.EmitBC(OP_PARAM, REGT_POINTER | REGT_KONST, b.KonstA(const_cast<uint8_t*>(tags)));
	b.EmitBC(OP_LKP, 0, b.KonstA(&native));
	b.Emit(OP_CALL, 0, 5, 1);
	b.Emit(OP_RESULT, 0, REGT_STRING, 0);
	b.Emit(OP_RET, 0x80, REGT_STRING, 0);
	vmtest::ScriptFunctionPtr func = b.Make("Test.Format");

	FString result;
	VMReturn ret(&result);
	EXPECT_EQ(GetParam().Exec(func.get(), nullptr, 0, &ret, 1), 1);
	EXPECT_STREQ(result.GetChars(), "12 0.25 str");

	for (unsigned i = 0; i < VMFunction::AllFunctions.Size(); ++i)
	{
		if (VMFunction::AllFunctions[i] == &native)
		{
			VMFunction::AllFunctions.Delete(i);
			break;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FormatThroughScript, ::testing::ValuesIn(vmtest::Engines),
	[](const ::testing::TestParamInfo<vmtest::Engine>& info) { return std::string(info.param.Name); });

}
