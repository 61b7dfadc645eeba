#include <strings.h>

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

std::string ShippedText(const char* member)
{
	std::ifstream stream(std::filesystem::path(VELMOR_SOURCE_DIR) / "data/velmor" / member);
	std::stringstream text;
	text << stream.rdbuf();
	return text.str();
}

// A colour name the font code does not know silently falls back to
// untranslated text; only "Untranslated" itself may give that colour.
bool IsKnownColor(const std::string& name)
{
	return V_FindFontColor(name.c_str()) != CR_UNTRANSLATED || strcasecmp(name.c_str(), "Untranslated") == 0;
}

// The names of each colour definition of the engine archive's TEXTCOLO, in
// file order; the steps inside the braces are skipped.
std::vector<std::vector<std::string>> ShippedColorNames()
{
	FScanner sc;
	sc.OpenString("textcolo.txt", ShippedText("textcolo.txt").c_str());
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

// Teams and menus name their text colours; each must be one the font code
// knows, and team games need between 2 and 16 teams.
TEST(ShippedTextColors, TeamsAndMenusNameKnownColors)
{
	FScanner sc;
	sc.OpenString("teaminfo.txt", ShippedText("teaminfo.txt").c_str());
	int teams = 0;
	while (sc.GetString())
	{
		if (sc.Compare("Team"))
		{
			teams++;
		}
		else if (sc.Compare("TextColor"))
		{
			sc.MustGetString();
			EXPECT_TRUE(IsKnownColor(sc.TokenText)) << "team colour " << sc.TokenText;
		}
	}
	EXPECT_GE(teams, 2);
	EXPECT_LE(teams, 16);

	sc.OpenString("mapinfo/doomcommon.txt", ShippedText("mapinfo/doomcommon.txt").c_str());
	int menuColors = 0;
	while (sc.GetString())
	{
		const std::string key = sc.TokenText;
		if (key.rfind("menufontcolor_", 0) == 0 || key == "menuslidercolor" || key == "menusliderbackcolor")
		{
			sc.MustGetStringName("=");
			sc.MustGetString();
			EXPECT_TRUE(IsKnownColor(sc.TokenText)) << key << " = " << sc.TokenText;
			menuColors++;
		}
	}
	EXPECT_EQ(menuColors, 9);
}
