#include "platform/launcher_folders.h"

#include <strings.h>

#include "utility/user_paths.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

namespace
{

const char* const steamGameFolders[] = {
	"Doom 2/base",
	"Final Doom/base",
	"Heretic Shadow of the Serpent Riders/base",
	"Hexen/base",
	"Hexen Deathkings of the Dark Citadel/base",
	"Ultimate Doom/base",
	"DOOM 3 BFG Edition/base/wads",
	"Strife",
	"Ultimate Doom/rerelease/DOOM_Data/StreamingAssets",
	"Doom 2/rerelease/DOOM II_Data/StreamingAssets",
	"Doom 2/finaldoombase",
	"Master Levels of Doom/doom2",
};

// Skips to the closing brace of the block whose opening brace was read.
void SkipBlock(FScanner& sc)
{
	int depth = 1;
	while (depth > 0)
	{
		sc.MustGetAnyToken();
		if (sc.TokenKind == '{')
			depth++;
		else if (sc.TokenKind == '}')
			depth--;
	}
}

// Reads pairs of the current block until one named key opens a block (true)
// or the block ends (false, the brace put back).
bool FindBlock(FScanner& sc, const char* key)
{
	if (!sc.GetToken()) return false;
	while (sc.TokenKind != '}')
	{
		sc.TokenMustBe(TK_StringConst);
		if (sc.Compare(key))
		{
			sc.MustGetToken('{');
			return true;
		}
		sc.MustGetAnyToken();
		if (sc.TokenKind != TK_StringConst)
		{
			sc.TokenMustBe('{');
			SkipBlock(sc);
		}
		if (!sc.GetToken()) return false;
	}
	sc.UnGet();
	return false;
}

TArray<FString> ReadSteamLibraries(const FString& configPath)
{
	TArray<FString> libraries;
	FScanner sc;
	if (!sc.OpenFile(configPath.GetChars())) return libraries;
	sc.SetCMode(true);
	static const char* const blocks[] = {"InstallConfigStore", "Software", "Valve", "Steam"};
	int entered = 0;
	while (entered < 4 && FindBlock(sc, blocks[entered])) entered++;
	if (entered == 4)
	{
		while (sc.GetToken() && sc.TokenKind != '}')
		{
			sc.TokenMustBe(TK_StringConst);
			if (strncasecmp(sc.TokenText, "BaseInstallFolder_", 18) == 0)
			{
				sc.MustGetToken(TK_StringConst);
				libraries.Push(FString(sc.TokenText) + "/steamapps/common");
				continue;
			}
			sc.MustGetAnyToken();
			if (sc.TokenKind != TK_StringConst)
			{
				sc.TokenMustBe('{');
				SkipBlock(sc);
			}
		}
		entered--;
	}
	// The blocks around the one read are closed off, so that a file cut
	// inside any of them counts as damaged.
	while (entered-- > 0) SkipBlock(sc);
	return libraries;
}

}

TArray<FString> I_GetGogPaths()
{
	return {};
}

TArray<FString> I_GetSteamPath()
{
	TArray<FString> result;
	const FString base = M_GetMacAppSupportPath(true);
	TArray<FString> libraries;
	try
	{
		libraries = ReadSteamLibraries(base + "/Steam/config/config.vdf");
	}
	catch (const CRecoverableError&)
	{
		// Steam writes this file; one it did not finish is no guide at all.
		return result;
	}
	libraries.Push(base + "/Steam/steamapps/common");
	for (const FString& library : libraries)
	{
		for (const char* folder : steamGameFolders)
		{
			FString path = library + "/" + folder;
			if (DirExists(path)) result.Push(path);
		}
	}
	return result;
}
