// The engine archive's reverb editor with Freedoom's second game: the
// environment list its select menu fills, with names from add-on data kept
// to one command argument, the save menu's switches, and the values its
// sliders and switches change through the editor's natives.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/menu_fixture.h"
#include "common/audio/sound/reverb.h"
#include "console/command_line.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "console/events.h"
#include "support/console_commands.h"
#include "support/tempdir.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"
#include "ui/menu/reverb_edit_menus.h"
#include "utility/user_paths.h"

namespace
{

class ArchiveReverbMenus : public archivetest::MenuFixture
{
protected:
	void SetUp() override
	{
		archivetest::MenuFixture::SetUp();
		if (!started)
		{
			return;
		}
		if (const char* old = getenv("VELMOR_HOME"))
		{
			savedHome = old;
		}
		setenv("VELMOR_HOME", home.path().c_str(), 1);
	}

	void TearDown() override
	{
		if (started)
		{
			M_ClearMenus();
			S_UnloadReverbDef();
			SelectEnvironment("Off");
			if (savedHome.empty())
			{
				unsetenv("VELMOR_HOME");
			}
			else
			{
				setenv("VELMOR_HOME", savedHome.c_str(), 1);
			}
		}
		archivetest::MenuFixture::TearDown();
	}

	// An environment of add-on data, as a REVERBS lump would define it.
	static void Add(const char* name, int primary, int secondary)
	{
		auto* environment = new ReverbContainer{};
		environment->Name = strdup(name);
		environment->ID = uint16_t(primary << 8 | secondary);
		environment->Properties = DefaultEnvironments[3]->Properties;
		S_AddEnvironment(environment);
	}

	static DOptionMenuDescriptor* Descriptor(const char* name)
	{
		return dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName(name)));
	}

	static std::string Text(DObject* item, const char* field)
	{
		auto* text = static_cast<FString*>(item->ScriptVar(FName(field), nullptr));
		return text != nullptr ? std::string(text->GetChars()) : std::string("<no field>");
	}

	// Lower case: class names are names, spelt as the name table first saw
	// them.
	static std::string ClassOf(DObject* object)
	{
		std::string name = object != nullptr ? object->GetClass()->TypeName() : "<none>";
		for (char& c : name) c = char(tolower(static_cast<unsigned char>(c)));
		return name;
	}

	testsupport::TempDir home;
	std::string savedHome;
};

} // namespace

TEST_F(ArchiveReverbMenus, SelectMenuListsEveryEnvironmentAsOneArgument)
{
	const char* hostile = "Hall\" ; quit ; \"x\\";
	Add(hostile, 40, 0);
	Add("Bell\x07", 40, 1);
	int environments = 0;
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		environments++;
	}

	testsupport::RunCommand("openmenu reverbedit");
	ASSERT_EQ(ClassOf(CurrentMenu()), "reverbedit");
	// The first line opens the list of environments.
	Key(GK_RETURN);
	ASSERT_EQ(ClassOf(CurrentMenu()), "reverbselectmenu");
	DOptionMenuDescriptor* select = Descriptor("ReverbSelect");
	ASSERT_NE(select, nullptr);
	ASSERT_EQ(int(select->mItems.Size()), environments - 1) << "the name with a control character has no line";
	EXPECT_EQ(Text(select->mItems[0], "mLabel"), "(0, 0) Off");
	EXPECT_EQ(Text(select->mItems[0], "ccmd"), "selectenvironment \"Off\"");

	DMenuItemBase* hall = nullptr;
	for (DMenuItemBase* item : select->mItems)
	{
		if (Text(item, "mLabel") == std::string("(40, 0) ") + hostile) hall = item;
	}
	ASSERT_NE(hall, nullptr);
	const std::string commandText = Text(hall, "ccmd");
	FCommandLine command(commandText.c_str());
	ASSERT_EQ(command.argc(), 2);
	EXPECT_STREQ(command[0], "selectenvironment");
	EXPECT_STREQ(command[1], hostile);

	// Choosing a line selects its environment and goes back to the editor.
	int sewer = -1;
	for (unsigned i = 0; i < select->mItems.Size(); i++)
	{
		if (Text(select->mItems[i], "mLabel") == "(21, 0) Sewer Pipe") sewer = int(i);
	}
	ASSERT_GE(sewer, 0);
	select->mSelectedItem = sewer;
	// Out of start-up, where commands would wait for the game to begin.
	const gamestate_t savedState = gamestate;
	gamestate = GS_TITLELEVEL;
	Key(GK_RETURN);
	gamestate = savedState;
	ASSERT_NE(CurrentEnvironment, nullptr);
	EXPECT_STREQ(CurrentEnvironment->Name, "Sewer Pipe");
	EXPECT_EQ(ClassOf(CurrentMenu()), "reverbedit");
}

TEST_F(ArchiveReverbMenus, SaveMenuSwitchesChooseWhatIsWritten)
{
	Add("Mine", 40, 0);
	Add("Yours", 40, 1);
	DOptionMenuDescriptor* save = Descriptor("ReverbSave");
	ASSERT_NE(save, nullptr);
	const unsigned fixed = save->mItems.Size();
	ASSERT_EQ(fixed, 4u) << "the file name, the save command and two lines of text";
	// Filled twice: the second filling replaces the first one's switches.
	ReverbEditFillSaveMenu(save);
	ReverbEditFillSaveMenu(save);
	ASSERT_EQ(save->mItems.Size(), fixed + 2);
	DMenuItemBase* yours = save->mItems[fixed + 1];
	EXPECT_EQ(ClassOf(yours), "optionmenuitemreverbsaveselect");
	EXPECT_EQ(Text(yours, "mLabel"), "(40, 1) Yours");

	testsupport::RunCommand("openmenu ReverbSave");
	ASSERT_EQ(ClassOf(CurrentMenu()), "reverbsavemenu");
	save->mSelectedItem = int(fixed + 1);
	Key(GK_RIGHT);
	EXPECT_FALSE(ReverbEditGetSaveSelection(0));
	EXPECT_TRUE(ReverbEditGetSaveSelection(1));
	reverbsavename = "chosen.txt";
	testsupport::RunCommand("savereverbs");
	const std::vector<uint8_t> written =
		testsupport::readFile(std::filesystem::path(M_GetDocumentsPath().GetChars()) / "chosen.txt");
	EXPECT_EQ(std::string(written.begin(), written.end()), "\"Yours\" 40 1\n{\n\tEnvironment 3\n}\n\n");
	reverbsavename = "";
}

TEST_F(ArchiveReverbMenus, SlidersAndSwitchesChangeOnlyEnvironmentsOfTheData)
{
	Add("Mine", 40, 0);
	testsupport::RunCommand("openmenu reverbedit");
	ASSERT_EQ(ClassOf(CurrentMenu()), "reverbedit");
	DOptionMenuDescriptor* edit = Descriptor("reverbedit");
	ASSERT_NE(edit, nullptr);
	auto find = [&](const char* cls, int index) -> int {
		for (unsigned i = 0; i < edit->mItems.Size(); i++)
		{
			if (ClassOf(edit->mItems[i]) != cls) continue;
			auto* field = static_cast<int*>(edit->mItems[i]->ScriptVar(FName("mValIndex"), nullptr));
			if (field != nullptr && *field == index) return int(i);
		}
		return -1;
	};
	const int decay = find("optionmenuitemsliderreverbeditoption", 6);
	const int limit = find("optionmenuitemreverboption", 34);
	ASSERT_GE(decay, 0);
	ASSERT_GE(limit, 0);

	// A built-in environment keeps its values.
	SelectEnvironment("Room");
	edit->mSelectedItem = decay;
	Key(GK_RIGHT);
	EXPECT_FLOAT_EQ(S_FindEnvironment("Room")->Properties.DecayTime, 0.4f);

	SelectEnvironment("Mine");
	ReverbContainer* mine = S_FindEnvironment("Mine");
	const float before = mine->Properties.DecayTime;
	Key(GK_RIGHT);
	EXPECT_NEAR(mine->Properties.DecayTime, before + 0.1f, 1e-4);
	EXPECT_TRUE(mine->Modified);
	edit->mSelectedItem = limit;
	const bool wasSet = (mine->Properties.Flags & REVERB_DecayHFLimit) != 0;
	Key(GK_RIGHT);
	EXPECT_NE((mine->Properties.Flags & REVERB_DecayHFLimit) != 0, wasSet);
}
