// Broken lines as scripts see them, and their saved form.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "draw2d/broken_lines.h"
#include "draw2d/font.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "../scripting/natives/native_call.h"

namespace
{

using BrokenLines = nativetest::NativeWorld;

// Every character of the font is 8 wide.
DBrokenLines* Break(FFont* font, FString& text, int width)
{
	void* result = nullptr;
	nativetest::Call(nativetest::Native("FFont", "BreakLines"),
		{VMValue(static_cast<void*>(font)), VMValue(&text), VMValue(width)}, {VMReturn(&result)});
	return static_cast<DBrokenLines*>(result);
}

} // namespace

TEST_F(BrokenLines, NativesReadTheLines)
{
	FFont font("BrokenLinesFont", 8, 8);
	FString text = "one two three";
	DBrokenLines* broken = Break(&font, text, 7 * 8);
	ASSERT_NE(broken, nullptr);
	const auto self = VMValue(static_cast<DObject*>(broken));
	EXPECT_EQ(nativetest::CallInt(nativetest::Native("DBrokenLines", "Count"), {self}), 2);
	VMFunction* width = nativetest::Native("DBrokenLines", "StringWidth");
	VMFunction* at = nativetest::Native("DBrokenLines", "StringAt");
	EXPECT_EQ(nativetest::CallInt(width, {self, VMValue(0)}), 56);
	EXPECT_EQ(nativetest::CallInt(width, {self, VMValue(-1)}), -1);
	EXPECT_EQ(nativetest::CallInt(width, {self, VMValue(2)}), -1);
	EXPECT_EQ(nativetest::CallString(at, {self, VMValue(1)}), "three");
	EXPECT_EQ(nativetest::CallString(at, {self, VMValue(2)}), "\xFF");
	EXPECT_EQ(nativetest::CallString(at, {self, VMValue(-1)}), "\xFF");

	// The script form keeps a colour across a line feed.
	FString coloured = "\x1cGred\nnext";
	DBrokenLines* kept = Break(&font, coloured, 800);
	ASSERT_EQ(kept->lines.Size(), 2u);
	EXPECT_EQ(kept->lines[1].Text, "\x1cGnext");

	EXPECT_NE(nativetest::AbortOf(nativetest::Native("DBrokenLines", "Count"), {VMValue(static_cast<DObject*>(nullptr))}),
		"");
}

TEST_F(BrokenLines, SavedFormHoldsTextAndWidth)
{
	auto* broken = Create<DBrokenLines>();
	broken->lines.Push(FBrokenLines{40, "first"});
	broken->lines.Push(FBrokenLines{8, "\x1c[Red]x"});
	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	broken->Serialize(writer);
	size_t length = 0;
	const std::string json = writer.GetOutput(&length);
	writer.Close();
	EXPECT_NE(json.find("\"lines\":[{\"text\":\"first\",\"width\":40}"), std::string::npos) << json;

	auto* readBack = Create<DBrokenLines>();
	readBack->lines.Push(FBrokenLines{1, "stale"});
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	readBack->Serialize(reader);
	reader.Close();
	ASSERT_EQ(readBack->lines.Size(), 2u);
	EXPECT_EQ(readBack->lines[1].Text, "\x1c[Red]x");
	EXPECT_EQ(readBack->lines[1].Width, 8u);

	// No lines: nothing is written, and reading that empties the array.
	auto* empty = Create<DBrokenLines>();
	FSerializer emptyWriter;
	ASSERT_TRUE(emptyWriter.OpenWriter());
	empty->Serialize(emptyWriter);
	const std::string emptyJson = emptyWriter.GetOutput();
	emptyWriter.Close();
	EXPECT_EQ(emptyJson.find("lines"), std::string::npos) << emptyJson;
	FSerializer emptyReader;
	ASSERT_TRUE(emptyReader.OpenReader(emptyJson.data(), emptyJson.size()));
	readBack->Serialize(emptyReader);
	emptyReader.Close();
	EXPECT_EQ(readBack->lines.Size(), 0u);
}
