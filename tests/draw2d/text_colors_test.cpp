#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw2d/font.h"
#include "utility/scanner.h"

namespace
{

// The names of each colour definition of the engine archive's TEXTCOLO, in
// file order; the steps inside the braces are skipped.
std::vector<std::vector<std::string>> ShippedColorNames()
{
	std::ifstream stream(std::filesystem::path(VELMOR_SOURCE_DIR) / "data/velmor/textcolo.txt");
	std::stringstream text;
	text << stream.rdbuf();
	FScanner sc;
	sc.OpenString("textcolo.txt", text.str().c_str());
	std::vector<std::vector<std::string>> definitions;
	while (sc.GetString())
	{
		std::vector<std::string> names{sc.TokenText};
		while (sc.GetString() && !sc.Compare("{"))
		{
			names.push_back(sc.TokenText);
		}
		while (sc.GetString() && !sc.Compare("}"))
		{
		}
		definitions.push_back(names);
	}
	return definitions;
}

} // namespace

// The escape letters and the colour names the font code knows are numbered
// by this file's order: a colour out of place would recolour every text that
// names it, and anything but "Untranslated" at 11 would tint text that must
// keep the font's own colours.
TEST(ShippedTextColors, DefinitionsFollowTheEscapeLetterOrder)
{
	const auto definitions = ShippedColorNames();
	ASSERT_EQ(definitions.size(), size_t(NUM_TEXT_COLORS));
	EXPECT_EQ(definitions[CR_UNTRANSLATED], std::vector<std::string>{"Untranslated"});
	for (size_t index = 0; index < definitions.size(); index++)
	{
		for (const std::string& name : definitions[index])
		{
			EXPECT_EQ(int(V_FindFontColor(name.c_str())), int(index)) << name;
		}
	}
	EXPECT_EQ(V_FindFontColor("Nope"), CR_UNTRANSLATED);
}
