#include "console/defcvars.h"

#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "console/printf.h"
#include "utility/scanner.h"

namespace
{

// Settings that belong to the machine or to the user's privacy: a game's
// files must never choose them.
const char* const BlacklistedCVars[] = {
	"disablecrashlog", "gl_control_tear", "in_mouse", "joy_dinput", "joy_ps2raw", "joy_xinput",
	"k_allowfullscreentoggle", "k_mergekeys", "m_swapbuttons", "queryiwad_key", "vid_gpuswitch",
	"vr_enable_quadbuffered", "m_filter", "gl_debug", "vid_adapter", "sys_statsenabled47", "sys_statsenabled49",
	"anonstats_statsenabled411", "save_dir", "sys_statsport", "sys_statshost", "anonstats_port", "anonstats_host",
	"sentstats_hwr_done",
};

bool IsBlacklisted(const FString& name, const FBaseCVar* variable)
{
	if (variable != nullptr && (variable->GetFlags() & CVarFlags::SystemOnly))
	{
		return true;
	}
	for (const char* listed : BlacklistedCVars)
	{
		// Variable lookup ignores case, so the list must too.
		if (strcasecmp(listed, name.GetChars()) == 0)
		{
			return true;
		}
	}
	return false;
}

// Names older versions of the format used for variables since renamed.
FString OldVersionName(const char* token)
{
	FString name = token;
	name.ToLower();
	if (name.Compare("gamma") == 0)
	{
		return "vid_gamma";
	}
	if (name.Compare("fullscreen") == 0)
	{
		return "vid_fullscreen";
	}
	return name;
}

void ReadDefCVars(int lump)
{
	FScanner sc(lump);
	if (!sc.GetString() || !sc.Compare("version"))
	{
		sc.ScriptError("Must declare version for defcvars! (currently: %i)", DefCVarsVersion);
	}
	sc.MustGetNumber();
	const int version = sc.Number;
	if (version > DefCVarsVersion)
	{
		sc.ScriptError("Unsupported version %i (%i supported)", version, DefCVarsVersion);
	}
	if (version < DefCVarsMinVersion)
	{
		sc.ScriptError("Version must be at least %i (current version %i)", DefCVarsMinVersion, DefCVarsVersion);
	}

	while (sc.GetString())
	{
		if (sc.Compare("set"))
		{
			sc.MustGetString();
		}
		const FString token = sc.TokenText;
		FString name = token;
		if (version < 220)
		{
			name = OldVersionName(token.GetChars());
			// Everything after this name in such files is a machine's own
			// set-up, never a game's defaults.
			if (name.Compare("cd_drive") == 0)
			{
				return;
			}
		}
		if (version <= 220 && (name.CompareNoCase("mouse_sensitivity") == 0 || name.CompareNoCase("m_noprescale") == 0))
		{
			return;
		}

		FBaseCVar* variable = FindCVar(name.GetChars(), nullptr);
		if (IsBlacklisted(name, variable))
		{
			sc.ScriptMessage("Cannot set cvar default for blacklisted cvar '%s'", token.GetChars());
			sc.MustGetString();
			continue;
		}
		if (variable == nullptr)
		{
			sc.ScriptMessage("Unknown cvar '%s' in defcvars", token.GetChars());
			sc.MustGetString();
			continue;
		}
		if (!(variable->GetFlags() & CVarFlags::Archived))
		{
			sc.ScriptMessage("Cannot set cvar default for non-config cvar '%s'", token.GetChars());
			sc.MustGetString();
			continue;
		}
		sc.MustGetString();
		UCVarValue value;
		value.String = sc.TokenText;
		variable->SetGenericRepDefault(value, ECVarType::String);
	}
}

}

void D_GrabCVarDefaults()
{
	const int baseFile = fileSystem.lastIwadFile;
	const int lastBaseLump =
		baseFile >= 0 && baseFile < fileSystem.GetNumFiles() ? fileSystem.GetLastEntry(baseFile) : -1;
	int cursor = 0;
	int lump;
	while ((lump = fileSystem.FindLump("DEFCVARS", &cursor)) != -1)
	{
		if (lump > lastBaseLump)
		{
			Printf("\x1c" "GCannot load DEFCVARS from a wadfile!\n");
			return;
		}
		ReadDefCVars(lump);
	}
}
