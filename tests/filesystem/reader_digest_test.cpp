#include "filesystem/files.h"
#include "filesystem/reader_digest.h"
#include "utility/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

std::string Hex(const uint8_t (&digest)[16])
{
	std::string text;
	char pair[3];
	for (uint8_t byte : digest)
	{
		snprintf(pair, sizeof(pair), "%02x", byte);
		text += pair;
	}
	return text;
}

}

TEST(Md5Update, FeedsWhatTheReaderHas)
{
	std::vector<uint8_t> data(20000);
	for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7 + (i >> 8));

	MD5Context direct;
	direct.Init();
	direct.Update(data.data(), uint32_t(data.size()));
	uint8_t expected[16];
	direct.Final(expected);

	struct Case
	{
		unsigned count;
		size_t fed;
	};
	// Chunks of 8192 bytes cross the data in three reads; a count beyond the
	// data gives the digest of what there is.
	for (Case c : { Case { 20000, 20000 }, Case { 50000, 20000 }, Case { 8192, 8192 }, Case { 3, 3 } })
	{
		MD5Context reference;
		reference.Init();
		reference.Update(data.data(), uint32_t(c.fed));
		uint8_t referenceDigest[16];
		reference.Final(referenceDigest);

		FileSys::FileReader reader;
		ASSERT_TRUE(reader.OpenMemory(data.data(), int64_t(data.size())));
		MD5Context context;
		context.Init();
		md5Update(reader, context, c.count);
		uint8_t digest[16];
		context.Final(digest);
		EXPECT_EQ(Hex(digest), Hex(referenceDigest)) << c.count;
		if (c.fed == data.size())
		{
			EXPECT_EQ(Hex(digest), Hex(expected)) << c.count;
		}
	}

	FileSys::FileReader abc;
	ASSERT_TRUE(abc.OpenMemory("abc", 3));
	MD5Context context;
	context.Init();
	md5Update(abc, context, 3);
	uint8_t digest[16];
	context.Final(digest);
	EXPECT_EQ(Hex(digest), "900150983cd24fb0d6963f7d28e17f72");
}
