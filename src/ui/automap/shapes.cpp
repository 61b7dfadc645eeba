// The shapes the automap draws that the game definition names (the player
// arrow, the cheat arrow and the key shapes) and the digit graphics of the
// marks, read once at start-up.

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "ui/automap/automap.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

TArray<mline_t> MapArrow;
TArray<mline_t> CheatMapArrow;
TArray<mline_t> CheatKey;
TArray<mline_t> EasyKey;
FTextureID MarkNumbers[10];

namespace
{

// Shape lumps are written in units of a player's diameter, a little more
// than 18 map units wide.
constexpr double SHAPE_SCALE = 18;

void ParseShapeIfNamed(TArray<mline_t>& lines, const FString& lumpName)
{
	if (lumpName.IsNotEmpty())
	{
		AM_ParseArrow(lines, lumpName.GetChars());
	}
}

} // namespace

void AM_ParseArrow(TArray<mline_t>& lines, const char* lumpName)
{
	const int lump = fileSystem.CheckNumForFullName(lumpName, true);
	if (lump < 0)
	{
		return;
	}
	FScanner sc(lump);
	sc.SetCMode(true);
	while (sc.GetToken())
	{
		sc.UnGet();
		mline_t line;
		sc.MustGetToken('(');
		sc.MustGetFloat();
		line.a.x = sc.Float * SHAPE_SCALE;
		sc.MustGetToken(',');
		sc.MustGetFloat();
		line.a.y = sc.Float * SHAPE_SCALE;
		sc.MustGetToken(')');
		sc.MustGetToken(',');
		sc.MustGetToken('(');
		sc.MustGetFloat();
		line.b.x = sc.Float * SHAPE_SCALE;
		sc.MustGetToken(',');
		sc.MustGetFloat();
		line.b.y = sc.Float * SHAPE_SCALE;
		sc.MustGetToken(')');
		lines.Push(line);
	}
}

void AM_StaticInit()
{
	MapArrow.Clear();
	CheatMapArrow.Clear();
	CheatKey.Clear();
	EasyKey.Clear();

	ParseShapeIfNamed(MapArrow, gameinfo.maparrow);
	ParseShapeIfNamed(CheatMapArrow, gameinfo.cheatmaparrow);
	ParseShapeIfNamed(CheatKey, gameinfo.cheatKey);
	ParseShapeIfNamed(EasyKey, gameinfo.easyKey);
	if (MapArrow.Size() == 0)
	{
		I_FatalError("No automap arrow defined");
	}

	for (int i = 0; i < 10; i++)
	{
		FString name;
		name.Format("AMMNUM%d", i);
		MarkNumbers[i] = TexMan.CheckForTexture(name.GetChars(), TexUse_Graphic, TEXMAN_TryAny);
	}
}
