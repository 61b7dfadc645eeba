// Shows a finale text of the string table as the end of the game shows it,
// for writers checking how a text looks on its page.

#include <cctype>
#include <cstring>

#include "console/dispatch.h"
#include "game/flow/intermission.h"
#include "level/gamedefs/game_info.h"
#include "ui/intermission.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "world/world_state.h"

CCMD(testfinale)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: testfinale stringlabel [langId]\n");
		return;
	}
	const char* text = nullptr;
	if (argv.argc() == 2)
	{
		text = LocalStrings.CheckString(argv[1]);
	}
	else
	{
		const char* code = argv[2];
		const size_t length = strlen(code);
		if (length < 2 || length > 3)
		{
			Printf("Language ID must be 2 or 3 characters\n");
			return;
		}
		const uint32_t id = MakeLanguageId(char(tolower(uint8_t(code[0]))), char(tolower(uint8_t(code[1]))),
			char(tolower(uint8_t(code[2]))));
		text = LocalStrings.GetLanguageString(argv[1], id);
	}
	if (text == nullptr)
	{
		Printf("Text does not exist\n");
		return;
	}
	DObject* controller = F_StartFinale(gameinfo.finaleMusic.GetChars(), gameinfo.finaleOrder, -1, 0,
		gameinfo.finaleFlat.GetChars(), text, false, false, true, true, NAME_None);
	RunIntermission(nullptr, nullptr, controller, nullptr, [](bool) { gameaction = ga_nothing; });
}
