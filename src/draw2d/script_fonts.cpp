// The 2D drawer's answers to the script runtime: font pointers are saved by
// the font's name, since the fonts are rebuilt from the game data.

#include "draw2d/font.h"
#include "scripting/vm/resource_hooks.h"

namespace
{
struct InstallScriptFonts
{
	InstallScriptFonts()
	{
		ScriptResourceHooks.FontName = [](const FFont* font) { return FName(font->GetName()); };
		ScriptResourceHooks.FindFont = [](const char* name) { return V_GetFont(name); };
	}
};

InstallScriptFonts ScriptFontsInstaller;
}
