// The `language` setting: it chooses the lookup order of the texts and, as
// some languages need glyphs the stock fonts lack, the generic fonts.

#include "console/cvars.h"
#include "draw2d/font.h"
#include "draw2d/language_setting.h"
#include "utility/string_table.h"
#include "utility/system_hooks.h"

CUSTOM_CVAR(String, language, "auto", Archived | GlobalSection | NoInitialCallback)
{
	LocalStrings.UpdateLanguage(*self);
	UpdateGenericUI(ui_generic);
	if (SystemHooks.System_LanguageChanged != nullptr)
	{
		SystemHooks.System_LanguageChanged(*self);
	}
}
