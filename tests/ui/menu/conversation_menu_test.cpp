// The conversation menu: the class a page asks for, its Init with the
// preselected reply and the position it answers, and closing only a
// conversation menu.

#include "menu_fixture.h"

#include "level/conversation_pages.h"
#include "ui/menu/conversation_menu.h"
#include "world/player.h"

namespace
{

using menutest::MenuTest;

TEST_F(MenuTest, ConversationMenuOfThePagesClassOrTheDefault)
{
	ASSERT_EQ(LoadMenus({ "LISTMENU \"Mainmenu\" { }" }), "") << printed;
	FStrifeDialogueNode page;
	const struct
	{
		const char* pageClass;
		const char* opened;
		int position;
	} cases[] = {
		{ nullptr, "ConversationMenu", 32 },
		{ "ShopMenu", "ShopMenu", 50 },
		{ "GenericMenu", "ConversationMenu", 32 }, // a menu, but no conversation menu
		{ "NoSuchMenu", "ConversationMenu", 32 },
	};
	for (const auto& c : cases)
	{
		page.MenuClassName = c.pageClass != nullptr ? FName(c.pageClass) : NAME_None;
		int position = -1;
		ASSERT_TRUE(M_OpenConversationMenu(&page, &players[0], 2, &position)) << c.opened;
		EXPECT_EQ(position, c.position) << c.opened;
		DMenu* menu = Current();
		ASSERT_NE(menu, nullptr);
		EXPECT_STREQ(menu->GetClass()->TypeName(), c.opened);
		EXPECT_EQ(ScriptInt(menu, "preselected"), 2);
		EXPECT_EQ(menuactive, MENU_OnNoPause) << "the game goes on";
		M_CloseConversationMenu();
		EXPECT_NE(Current(), menu) << c.opened;
		M_ClearMenus();
	}

	// Another menu stays open.
	M_StartControlPanel(false, false);
	M_SetMenu(FName("Mainmenu"), -1);
	DMenu* main = Current();
	ASSERT_NE(main, nullptr);
	M_CloseConversationMenu();
	EXPECT_EQ(Current(), main);
}

}
