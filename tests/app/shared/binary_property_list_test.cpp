// Binary property lists: round trips, python3's plistlib in both
// directions, and damaged or hostile lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform-shims/defaults/defaults_fixtures.h"
#include "shared/plist/binary_property_list.h"
#include "support/tempdir.h"

extern char** environ;

namespace
{

// The sample of plist_oracle.py.
PropertyDictionary Sample()
{
	PropertyValue::Data bytes;
	for (int value = 0; value < 256; value++)
		bytes.push_back(uint8_t(value));
	PropertyValue::Array many;
	for (int value = 0; value < 20; value++)
		many.push_back(value);
	return {
		{"flag", true},
		{"off", false},
		{"integers", PropertyValue::Array{0, 1, 255, 256, 65535, 65536, int64_t(4294967295), int64_t(4294967296), -1,
						 std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}},
		{"opacity", 0.8f},
		{"originX", 123.5f},
		{"size", 120.25},
		{"ascii", "Default"},
		{"unicode", "Grüße ✓ 𝄞 ünïcödé"},
		{"long", "a string longer than fifteen characters"},
		{"data", bytes},
		{"empty", PropertyValue::Data{}},
		{"when", Date{700000000.5}},
		{"before", Date{-86400}},
		{"list", PropertyValue::Array{1, "two", 3.0, PropertyValue::Array{}, PropertyDictionary{}}},
		{"many", many},
		{"nested",
			PropertyDictionary{{"inner", PropertyDictionary{{"deep", PropertyValue::Array{false, PropertyDictionary{{"k", "v"}}}}}}}},
	};
}

TEST(BinaryPropertyList, EveryKindReadsBackWithItsRealWidths)
{
	for (const PropertyDictionary& dictionary : {Sample(), defaultstest::EveryKind(), PropertyDictionary{}})
	{
		std::string error;
		const auto bytes = WriteBinaryPropertyList(dictionary, &error);
		ASSERT_TRUE(bytes) << error;
		const auto read = ReadBinaryPropertyList(*bytes, &error);
		ASSERT_TRUE(read) << error;
		EXPECT_EQ(*read, PropertyValue(dictionary));
		EXPECT_EQ(WriteBinaryPropertyList(*read), bytes);
	}
	const auto read = ReadBinaryPropertyList(*WriteBinaryPropertyList(Sample()));
	EXPECT_TRUE(read->asDictionary()->find("opacity")->isSinglePrecision());
	EXPECT_FALSE(read->asDictionary()->find("size")->isSinglePrecision());
	// A lone value may be the root too.
	EXPECT_EQ(ReadBinaryPropertyList(*WriteBinaryPropertyList("Default")), PropertyValue("Default"));
}

TEST(BinaryPropertyList, StringThatIsNotUtf8CannotBeWritten)
{
	for (const char* text : {"\xff", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "ok\xe2\x82"})
	{
		std::string error;
		EXPECT_FALSE(WriteBinaryPropertyList(PropertyDictionary{{"name", text}}, &error)) << text;
		EXPECT_EQ(error, "a string is not valid UTF-8");
	}
}

// Runs python3 with the oracle; its exit status, or -1 when it could not run.
int RunOracle(const char* command, const std::string& path)
{
	const char* arguments[] = {PLIST_PYTHON, PLIST_ORACLE, command, path.c_str(), nullptr};
	pid_t child = 0;
	if (posix_spawnp(&child, PLIST_PYTHON, nullptr, nullptr, const_cast<char**>(arguments), environ) != 0)
		return -1;
	int status = 0;
	if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

TEST(BinaryPropertyList, PlistlibReadsOursAndWeReadPlistlibs)
{
	testsupport::TempDir folder;
	const auto ours = folder.write("ours.plist", *WriteBinaryPropertyList(Sample()));
	const int checked = RunOracle("check", ours.string());
	if (checked == -1 || checked == 127)
		GTEST_SKIP() << "python3 cannot run here, so plistlib cannot be asked";
	EXPECT_EQ(checked, 0) << "plistlib read our list differently (its lines above say how)";

	const auto theirs = folder.path() / "theirs.plist";
	ASSERT_EQ(RunOracle("write", theirs.string()), 0);
	std::string error;
	const auto read = ReadBinaryPropertyList(testsupport::readFile(theirs), &error);
	ASSERT_TRUE(read) << error;
	EXPECT_EQ(*read, PropertyValue(Sample()));
}

// A list from hand-made objects: offsets of two bytes, references of
// referenceSize.
std::vector<uint8_t> Assemble(const std::vector<std::vector<uint8_t>>& objects, uint64_t top = 0,
	uint8_t referenceSize = 1)
{
	std::vector<uint8_t> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
	std::vector<size_t> offsets;
	for (const auto& object : objects)
	{
		offsets.push_back(bytes.size());
		bytes.insert(bytes.end(), object.begin(), object.end());
	}
	const uint64_t table = bytes.size();
	for (size_t offset : offsets)
	{
		bytes.push_back(uint8_t(offset >> 8));
		bytes.push_back(uint8_t(offset));
	}
	bytes.insert(bytes.end(), 6, 0);
	bytes.push_back(2);
	bytes.push_back(referenceSize);
	for (uint64_t word : {uint64_t(objects.size()), top, table})
		for (int shift = 56; shift >= 0; shift -= 8)
			bytes.push_back(uint8_t(word >> shift));
	return bytes;
}

void ExpectUnreadable(const std::vector<uint8_t>& bytes, const std::string& reason, const std::string& label)
{
	std::string error;
	EXPECT_FALSE(ReadBinaryPropertyList(bytes, &error)) << label;
	EXPECT_EQ(error, "unreadable property list: " + reason) << label;
}

TEST(BinaryPropertyList, ListCutInsideItsTrailerIsUnreadable)
{
	const auto whole = *WriteBinaryPropertyList(Sample());
	for (size_t cut = 1; cut <= 32; cut++)
	{
		std::string error;
		const std::vector<uint8_t> bytes(whole.begin(), whole.end() - ptrdiff_t(cut));
		EXPECT_FALSE(ReadBinaryPropertyList(bytes, &error)) << cut;
		EXPECT_EQ(error.rfind("unreadable property list: ", 0), 0u) << cut;
	}
	ExpectUnreadable({'b', 'p', 'l', 'i', 's', 't', '0', '0'}, "too short for its header and trailer", "header only");
}

TEST(BinaryPropertyList, DamagedAndHostileListsAreUnreadable)
{
	struct Case
	{
		std::string label;
		std::vector<uint8_t> bytes;
		std::string reason;
	};
	std::vector<Case> cases;
	{
		auto bytes = Assemble({{0x51, 'x'}});
		// The table offset, moved past the end of the data.
		bytes[bytes.size() - 2] = 0xFF;
		cases.push_back({"offset table past the end", bytes, "the offset table lies outside the data"});
	}
	{
		auto bytes = Assemble({{0x51, 'x'}});
		bytes[bytes.size() - 17] = 40;
		cases.push_back({"more objects than the table holds", bytes, "the offset table runs past the end of the data"});
	}
	{
		auto bytes = Assemble({{0x51, 'x'}});
		bytes[bytes.size() - 26] = 9;
		cases.push_back({"offsets of nine bytes", bytes, "an offset or reference size outside 1 to 8 bytes"});
	}
	{
		auto bytes = Assemble({{0x51, 'x'}});
		bytes[0] = 'B';
		cases.push_back({"header", bytes, "no \"bplist00\" header"});
	}
	cases.push_back({"top object beyond the objects", Assemble({{0x09}}, 1), "no top object among its objects"});
	cases.push_back({"array holding itself", Assemble({{0xA1, 0}}), "object references form a cycle"});
	cases.push_back({"two arrays holding each other", Assemble({{0xA1, 1}, {0xA1, 0}}),
		"object references form a cycle"});
	cases.push_back({"dictionary holding itself", Assemble({{0xD1, 1, 0}, {0x51, 'k'}}),
		"object references form a cycle"});
	cases.push_back({"array claiming 2^40 elements",
		Assemble({{0xAF, 0x13, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1}, {0x09}}), "an object runs into its offset table"});
	cases.push_back({"string claiming 2^40 bytes", Assemble({{0x5F, 0x13, 0, 0, 1, 0, 0, 0, 0, 0, 'a'}}),
		"an object runs into its offset table"});
	cases.push_back({"negative length", Assemble({{0x4F, 0x13, 0x80, 0, 0, 0, 0, 0, 0, 0}}), "a negative length"});
	cases.push_back({"reference to a missing object", Assemble({{0xA1, 7}}),
		"a reference to an object that does not exist"});
	cases.push_back({"integer of 128 bits", Assemble({{0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}}),
		"an integer beyond 64 bits"});
	cases.push_back({"real of two bytes", Assemble({{0x21, 0, 0}}), "a real of an unsupported size"});
	cases.push_back({"unpaired surrogate", Assemble({{0x61, 0xD8, 0x00}}), "a string with an unpaired surrogate"});
	cases.push_back({"ASCII above 127", Assemble({{0x51, 0xE9}}), "an ASCII string with a byte above 127"});
	cases.push_back({"number as a key", Assemble({{0xD1, 1, 1}, {0x10, 1}}), "a dictionary key that is not a string"});
	cases.push_back({"null object", Assemble({{0x00}}), "an unsupported kind of object"});
	cases.push_back({"set", Assemble({{0xC1, 1}, {0x09}}), "an unsupported kind of object"});
	cases.push_back({"object offset inside the header", [] {
						 auto bytes = Assemble({{0x09}});
						 bytes[bytes.size() - 33] = 2;
						 return bytes;
					 }(),
		"an object offset outside the objects"});
	{
		// Each array holds the next one twice: 40 bytes that would unfold
		// into 2^40 values.
		std::vector<std::vector<uint8_t>> objects;
		for (uint8_t level = 0; level < 40; level++)
			objects.push_back({0xA2, uint8_t(level + 1), uint8_t(level + 1)});
		objects.push_back({0x51, 'x'});
		cases.push_back({"exponential sharing", Assemble(objects), "its values unfold far beyond its size"});
	}
	{
		// Each array holds the next, with references of two bytes.
		std::vector<std::vector<uint8_t>> objects;
		for (int level = 1; level < 300; level++)
			objects.push_back({0xA1, uint8_t(level >> 8), uint8_t(level)});
		objects.push_back({0x09});
		cases.push_back({"nesting 300 deep", Assemble(objects, 0, 2), "values nest too deeply"});
	}
	for (const Case& c : cases)
		ExpectUnreadable(c.bytes, c.reason, c.label);
}

}
