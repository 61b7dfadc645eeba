#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "utility/string_table.h"

namespace
{

std::string Code(uint32_t id)
{
	std::string code;
	for (int shift = 0; shift < 24 && ((id >> shift) & 0xff) != 0; shift += 8)
	{
		code += char((id >> shift) & 0xff);
	}
	return code;
}

std::vector<std::string> Order(const FStringTable& table)
{
	std::vector<std::string> codes;
	for (uint32_t id : table.GetLookupOrder())
	{
		codes.push_back(Code(id));
	}
	return codes;
}

std::string Text(const char* text)
{
	return text != nullptr ? text : "<null>";
}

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
	EXPECT_EQ(Text(table.GetLanguageString("WHO", english_table)), "second") << "the last LMACROS lump counts";
	EXPECT_EQ(Text(table.GetString("KEEP")), "new default") << "the newer default clears the older translation";
	EXPECT_EQ(table.GetLanguageString("KEEP", english_table), nullptr) << "the older enu entry went too";
	EXPECT_EQ(Order(table), (std::vector<std::string>{ "fr", "**" }));
	table.UpdateLanguage("enu");
	EXPECT_EQ(Text(table.GetString("WHO")), "second");

	table.LoadStrings(files, "auto");
	EXPECT_EQ(Text(table.GetString("WHO")), "second") << "loading again starts over";
}
