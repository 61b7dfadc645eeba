#include <gtest/gtest.h>

#include <string>
#include <vector>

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
