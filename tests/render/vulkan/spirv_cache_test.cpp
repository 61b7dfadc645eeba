// The SPIR-V cache file: what it keeps comes back, every kind of damage or
// staleness refuses the whole file with the reason (and a console line from
// the cache), and the refused file is written again whole.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/vulkan/spirv_cache.h"
#include "support/print_capture.h"
#include "support/tempdir.h"

namespace
{

const VkSpirvKey Identity = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The smallest module: SPIR-V's magic, version 1.0, generator, bound and
// schema.
std::vector<uint32_t> Module(uint32_t bound)
{
	return {0x07230203, 0x00010000, 0, bound, 0};
}

VkSpirvModuleMap TwoModules()
{
	VkSpirvModuleMap modules;
	modules[VkSpirvKey{1}].words = Module(7);
	modules[VkSpirvKey{2}].words = Module(9);
	return modules;
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Header 28 bytes; the first entry's word count at 28 + 32, its words from
// 28 + 36.
constexpr size_t FirstWordCount = 28 + 32;
constexpr size_t FirstWords = 28 + 36;

} // namespace

TEST(SpirvCacheFile, WhatIsWrittenIsReadBack)
{
	const std::vector<uint8_t> bytes = WriteSpirvCache(Identity, TwoModules());
	VkSpirvModuleMap back;
	FString reason;
	ASSERT_TRUE(ReadSpirvCache(bytes.data(), bytes.size(), Identity, back, reason)) << reason.GetChars();
	ASSERT_EQ(back.size(), 2u);
	EXPECT_EQ(back[VkSpirvKey{1}].words, Module(7));
	EXPECT_EQ(back[VkSpirvKey{2}].words, Module(9));
}

TEST(SpirvCacheFile, DamagedOrStaleFilesAreRefusedWhole)
{
	const std::vector<uint8_t> good = WriteSpirvCache(Identity, TwoModules());
	struct Case
	{
		const char* what;
		void (*damage)(std::vector<uint8_t>&);
		const char* reason;
	};
	const Case cases[] = {
		{"another magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a SPIR-V cache file"},
		{"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(20); }, "not a SPIR-V cache file"},
		{"another layout", [](std::vector<uint8_t>& b) { PutU32(b, 4, 2); }, "of another layout version"},
		{"another driver", [](std::vector<uint8_t>& b) { b[8] ^= 1; }, "made for another device, driver or compiler"},
		{"a huge count", [](std::vector<uint8_t>& b) { PutU32(b, 24, 100000); }, "too many modules"},
		{"one entry more than held", [](std::vector<uint8_t>& b) { PutU32(b, 24, 3); }, "cut short"},
		{"cut in a module", [](std::vector<uint8_t>& b) { b.resize(b.size() - 2); }, "cut short"},
		{"a word count past the file",
			[](std::vector<uint8_t>& b) { PutU32(b, FirstWordCount, 0x40000); }, "cut short"},
		{"an impossible word count", [](std::vector<uint8_t>& b) { PutU32(b, FirstWordCount, 2); },
			"a module of an impossible size"},
		{"a module without the magic", [](std::vector<uint8_t>& b) { b[FirstWords] ^= 0xff; },
			"a module that is not SPIR-V"},
		{"a changed word", [](std::vector<uint8_t>& b) { b[FirstWords + 12] ^= 1; }, "a damaged module"},
		{"bytes after the end", [](std::vector<uint8_t>& b) { b.push_back(0); }, "bytes after the last module"},
	};
	for (const Case& test : cases)
	{
		std::vector<uint8_t> bytes = good;
		test.damage(bytes);
		VkSpirvModuleMap modules = TwoModules();
		FString reason;
		EXPECT_FALSE(ReadSpirvCache(bytes.data(), bytes.size(), Identity, modules, reason)) << test.what;
		EXPECT_STREQ(reason.GetChars(), test.reason) << test.what;
		EXPECT_TRUE(modules.empty()) << test.what;
	}
}

TEST(SpirvCacheFile, ARefusedFileIsSaidAndWrittenAgain)
{
	testsupport::TempDir folder;
	const std::string path = folder.write("spirvcache.qvsv", std::string("QVSV\x01\0\0\0", 8)).string();

	VkSpirvCache cache(path.c_str(), Identity);
	const VkSpirvKey key = cache.KeyOf(4, "void main() {}");
	PrintCapture printed;
	EXPECT_EQ(cache.Find(key), nullptr);
	EXPECT_NE(printed.Text().find("The SPIR-V cache " + path + " is refused (not a SPIR-V cache file)"),
		std::string::npos) << printed.Text();
	// Nothing new was compiled, yet the damaged file goes.
	cache.Save();
	const std::vector<uint8_t> empty = testsupport::readFile(path);
	VkSpirvModuleMap modules;
	FString reason;
	ASSERT_TRUE(ReadSpirvCache(empty.data(), empty.size(), Identity, modules, reason)) << reason.GetChars();
	EXPECT_TRUE(modules.empty());

	cache.Add(key, Module(5));
	cache.Save();
	VkSpirvCache next(path.c_str(), Identity);
	ASSERT_NE(next.Find(key), nullptr);
	EXPECT_EQ(*next.Find(key), Module(5));
	// Another stage or text is another module; another identity another
	// file.
	EXPECT_EQ(next.Find(next.KeyOf(0, "void main() {}")), nullptr);
	EXPECT_EQ(next.Find(next.KeyOf(4, "void main() { }")), nullptr);
	VkSpirvKey otherDriver = Identity;
	otherDriver[0] = 99;
	VkSpirvCache stale(path.c_str(), otherDriver);
	EXPECT_EQ(stale.Find(stale.KeyOf(4, "void main() {}")), nullptr);
	EXPECT_NE(printed.Text().find("made for another device, driver or compiler"), std::string::npos);
}
