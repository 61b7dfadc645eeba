#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_helpers.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/string_table_text.h"
#include "support/tempdir.h"
#include "utility/string_table.h"

namespace
{

using testsupport::LookupOrder;
using testsupport::TableText;

}

TEST(StringTableLoad, ArchivesInOrder)
{
	testsupport::TempDir dir;
	auto first = dir.write("first.wad",
		testsupport::WadBuilder()
			.lump("LMACROS", "name,c,m,f,n,o\nwho,,first,first,first,first\n")
			.lump("LANGUAGE", "[enu]\nWHO = \"@[who]\";\nKEEP = \"kept\";\n[fr]\nKEEP = \"garde\";\n")
			.build());
	auto second = dir.write("second.wad",
		testsupport::WadBuilder()
			.lump("LMACROS", "name,c,m,f,n,o\nwho,,second,second,second,second\n")
			.lump("LANGUAGE", "identifier,default\nKEEP,new default\n")
			.build());
	FileSys::FileSystem files;
	std::vector<std::string> names{ first.string(), second.string() };
	ASSERT_TRUE(files.InitMultipleFiles(names));

	FStringTable table;
	table.LoadStrings(files, "fr");
	EXPECT_EQ(TableText(table.GetLanguageString("WHO", english_table)), "second") << "the last LMACROS lump counts";
	EXPECT_EQ(TableText(table.GetString("KEEP")), "new default") << "the newer default clears the older translation";
	EXPECT_EQ(table.GetLanguageString("KEEP", english_table), nullptr) << "the older enu entry went too";
	EXPECT_EQ(LookupOrder(table), (std::vector<std::string>{ "fr", "**" }));
	table.UpdateLanguage("enu");
	EXPECT_EQ(TableText(table.GetString("WHO")), "second");

	table.LoadStrings(files, "auto");
	EXPECT_EQ(TableText(table.GetString("WHO")), "second") << "loading again starts over";
}

// The string table holds its lumps whole, like any text parser: a LANGUAGE
// or LMACROS lump larger than a text lump may be is refused by its declared
// size before it is read or inflated (a 1 GiB LANGUAGE took 3.1 GB).
TEST(StringTableLoad, TextLumpsLargerThanTheLimitAreRefusedUnread)
{
	for (const char* name : { "language.txt", "lmacros.txt" })
	{
		SCOPED_TRACE(name);
		testsupport::TempDir dir;
		const std::string big(4096, ' ');
		auto pk3 = dir.write("strings.pk3", testsupport::ZipBuilder().member(name, big, testsupport::ZipBuilder::Deflated).build());
		FileSys::FileSystem files;
		std::vector<std::string> names{ pk3.string() };
		ASSERT_TRUE(files.InitMultipleFiles(names));
		FileSys::ResourceLimits lowered;
		lowered.textLumpSize = 1000;
		archivetest::ScopedLimits limits(lowered);
		FStringTable table;
		std::string message;
		const int64_t largest = archivetest::LargestAllocationDuring([&] {
			try
			{
				table.LoadStrings(files, "auto");
			}
			catch (const FileSys::FileSystemException& error)
			{
				message = error.what();
			}
		});
		EXPECT_EQ(message, std::string("strings.pk3:") + name + ": The text lump holds 4096 bytes, more than the 1000 a text lump may hold");
		if (largest >= 0)
		{
			EXPECT_LT(largest, 4096) << "the lump was read";
		}
	}
}
