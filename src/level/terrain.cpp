#include "level/terrain.h"

#include <algorithm>

#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/mapload/map_records.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "textures/textures.h"
#include "utility/printf.h"
#include "utility/scanner.h"

TArray<FTerrainDef> Terrains;
TArray<FSplashKind> Splashes;
TArray<uint16_t> FlatTerrainTable;
int DefaultTerrain = 0;

namespace
{
constexpr uint16_t NoTerrain = 0xFFFF;

bool IsNoName(const char* text)
{
	return FName(text, true) == NAME_None || FName(text, true) == FName("Null") ||
		strcasecmp(text, "None") == 0 || strcasecmp(text, "Null") == 0;
}

void OpenBrace(FScanner& sc)
{
	sc.MustGetString();
	if (!sc.Compare("{")) sc.ScriptError("Expected {");
}

PClassActor* ReadClass(FScanner& sc, const char* block, FName blockName)
{
	sc.MustGetString();
	if (strcasecmp(sc.TokenText, "None") == 0) return nullptr;
	PClass* cls = PClass::FindClass(FName(sc.TokenText, true));
	if (cls == nullptr)
	{
		Printf("Unknown actor %s in %s %s\n", sc.TokenText, block, blockName.GetChars());
		return nullptr;
	}
	if (!cls->IsDescendantOf(PClass::FindClass(NAME_Actor)))
	{
		Printf("%s is not an Actor (in %s %s)\n", sc.TokenText, block, blockName.GetChars());
		return nullptr;
	}
	return cls;
}

int ReadSound(FScanner& sc)
{
	sc.MustGetString();
	return GlobalSoundEngine->FindSound(sc.TokenText).index();
}

template<class T>
T& FindOrAdd(TArray<T>& table, FName T::*nameField, FName name, bool modify)
{
	for (T& entry : table)
	{
		if (entry.*nameField != name) continue;
		if (!modify)
		{
			entry = T();
			entry.*nameField = name;
		}
		return entry;
	}
	T added;
	added.*nameField = name;
	table.Push(added);
	return table.Last();
}

void ParseSplash(FScanner& sc)
{
	static const char* const keys[] = { "smallsound", "sound", "smallclass", "baseclass", "chunkclass", "chunkxvelshift",
		"chunkyvelshift", "chunkzvelshift", "noalert", "chunkbasezvel", "smallclip", nullptr };
	sc.MustGetString();
	const FName name(sc.TokenText);
	const bool modify = sc.CheckString("modify");
	FSplashKind& splash = FindOrAdd(Splashes, &FSplashKind::SplashName, name, modify);
	OpenBrace(sc);
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		switch (sc.MustMatchString(keys))
		{
		case 0: splash.SmallSplashSound = ReadSound(sc); break;
		case 1: splash.NormalSplashSound = ReadSound(sc); break;
		case 2: splash.SmallSplash = ReadClass(sc, "splash", name); break;
		case 3: splash.SplashBase = ReadClass(sc, "splash", name); break;
		case 4: splash.SplashChunk = ReadClass(sc, "splash", name); break;
		case 5: sc.MustGetNumber(); splash.ChunkXVelShift = uint8_t(sc.Number); break;
		case 6: sc.MustGetNumber(); splash.ChunkYVelShift = uint8_t(sc.Number); break;
		case 7: sc.MustGetNumber(); splash.ChunkZVelShift = uint8_t(sc.Number); break;
		case 8: splash.NoAlert = true; break;
		case 9: sc.MustGetFloat(); splash.ChunkBaseZVel = sc.Float; break;
		default: sc.MustGetFloat(); splash.SmallSplashClip = sc.Float; break;
		}
	}
}

// Friction as the movement code stores it: the fraction of speed kept each
// tic, and the matching acceleration factor, both out of 65536.
void SetFriction(FTerrainDef& terrain, double amount)
{
	const double friction = std::clamp(amount * 100 * 7864 / 128 + 53249, 0.0, 65536.0);
	double movefactor = friction > 59392 ? (65682 - friction) * 1024 / 4352 + 568 : (friction - 56116) * 10 / 128;
	movefactor = std::max(movefactor, 32.0);
	terrain.Friction = friction / 65536;
	terrain.MoveFactor = movefactor / 65536;
}

void ParseTerrain(FScanner& sc)
{
	static const char* const keys[] = { "splash", "damageamount", "damagetype", "damagetimemask", "footclip",
		"stepvolume", "walksteptics", "runsteptics", "leftstepsounds", "rightstepsounds", "liquid", "friction",
		"allowprotection", "damageonland", "stepsounds", "stepdistance", "stepdistanceminvel", nullptr };
	sc.MustGetString();
	const FName name(sc.TokenText);
	const bool modify = sc.CheckString("modify");
	FTerrainDef& terrain = FindOrAdd(Terrains, &FTerrainDef::TerrainName, name, modify);
	OpenBrace(sc);
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		switch (sc.MustMatchString(keys))
		{
		case 0:
		{
			sc.MustGetString();
			terrain.Splash = -1;
			const FName splash(sc.TokenText);
			for (unsigned i = 0; i < Splashes.Size(); i++)
			{
				if (Splashes[i].SplashName == splash) terrain.Splash = int(i);
			}
			if (terrain.Splash < 0)
				Printf("Splash %s is not defined yet (in %s %s)\n", sc.TokenText, "terrain", name.GetChars());
			break;
		}
		case 1: sc.MustGetNumber(); terrain.DamageAmount = sc.Number; break;
		case 2:
			sc.MustGetString();
			terrain.DamageMOD = sc.Compare("Lava") ? FName("Fire") : FName(sc.TokenText);
			break;
		case 3: sc.MustGetNumber(); terrain.DamageTimeMask = sc.Number; break;
		case 4: sc.MustGetFloat(); terrain.FootClip = sc.Float; break;
		case 5: sc.MustGetFloat(); terrain.StepVolume = float(sc.Float); break;
		case 6: sc.MustGetNumber(); terrain.WalkStepTics = sc.Number; break;
		case 7: sc.MustGetNumber(); terrain.RunStepTics = sc.Number; break;
		case 8: terrain.LeftStepSound = ReadSound(sc); break;
		case 9: terrain.RightStepSound = ReadSound(sc); break;
		case 10: terrain.IsLiquid = true; break;
		case 11: sc.MustGetFloat(); SetFriction(terrain, sc.Float); break;
		case 12: terrain.AllowProtection = true; break;
		case 13: terrain.DamageOnLand = true; break;
		case 14: terrain.StepSound = ReadSound(sc); break;
		case 15: sc.MustGetFloat(); terrain.StepDistance = sc.Float; break;
		default: sc.MustGetFloat(); terrain.StepDistanceMinVel = sc.Float; break;
		}
	}
}

void ParseFloor(FScanner& sc)
{
	sc.MustGetString();
	const bool optional = sc.Compare("optional");
	if (optional) sc.MustGetString();
	const FTextureID flat = TexMan.CheckForTexture(sc.TokenText, int(ETextureType::Flat), 3);
	if (!flat.isValid())
	{
		if (!optional) Printf("Unknown flat %s\n", sc.TokenText);
		sc.MustGetString();
		return;
	}
	sc.MustGetString();
	const unsigned index = unsigned(flat.GetIndex());
	while (FlatTerrainTable.Size() <= index) FlatTerrainTable.Push(NoTerrain);
	if (IsNoName(sc.TokenText))
	{
		FlatTerrainTable[index] = NoTerrain;
		return;
	}
	const int terrain = P_FindTerrain(FName(sc.TokenText));
	if (terrain < 0) Printf("Unknown terrain %s\n", sc.TokenText);
	FlatTerrainTable[index] = terrain < 0 ? NoTerrain : uint16_t(terrain);
}

void SkipConditional(FScanner& sc)
{
	int depth = 0;
	while (sc.GetString())
	{
		if (sc.Compare("{")) depth++;
		else if (sc.Compare("}"))
		{
			if (depth == 0) sc.ScriptError("Too many left braces ('}')");
			depth--;
		}
		else if (depth == 0 && sc.Compare("endif")) return;
	}
}
} // namespace

FName P_GetTerrainName(int terrain)
{
	if (terrain < 0 || unsigned(terrain) >= Terrains.Size()) return FName("Null");
	return Terrains[terrain].TerrainName;
}

int P_FindTerrain(FName name)
{
	if (name == NAME_None || name == FName("Null")) return -1;
	for (unsigned i = 0; i < Terrains.Size(); i++)
	{
		if (Terrains[i].TerrainName == name) return int(i);
	}
	return -1;
}

void P_InitTerrainTypes()
{
	static const char* const keys[] = { "splash", "terrain", "floor", "defaultterrain", "ifdoom", "ifheretic",
		"ifhexen", "ifstrife", "endif", nullptr };
	Splashes.Clear();
	Terrains.Clear();
	FlatTerrainTable.Clear();
	for (int i = 0; i <= TexMan.NumTextures(); i++) FlatTerrainTable.Push(NoTerrain);
	DefaultTerrain = 0;
	FTerrainDef solid;
	solid.TerrainName = FName("Solid");
	Terrains.Push(solid);

	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("TERRAIN", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetString())
		{
			const int keyword = sc.MustMatchString(keys);
			switch (keyword)
			{
			case 0: ParseSplash(sc); break;
			case 1: ParseTerrain(sc); break;
			case 2: ParseFloor(sc); break;
			case 3:
			{
				sc.MustGetString();
				const int terrain = IsNoName(sc.TokenText) ? -1 : P_FindTerrain(FName(sc.TokenText));
				if (terrain < 0) Printf("Unknown terrain %s\n", sc.TokenText);
				DefaultTerrain = terrain < 0 ? 0 : terrain;
				break;
			}
			case 4: case 5: case 6: case 7:
				if (!CheckGame(keys[keyword] + 2, true)) SkipConditional(sc);
				break;
			default: break;
			}
		}
	}
	Terrains.ShrinkToFit();
	Splashes.ShrinkToFit();
	FlatTerrainTable.ShrinkToFit();
}

int TerrainOfPlane(const sector_t* sector, int plane)
{
	if (sector->terrainnum[plane] >= 0)
	{
		return sector->terrainnum[plane];
	}
	const unsigned texture = unsigned(sector->GetTexture(plane).GetIndex());
	if (texture < FlatTerrainTable.Size() && FlatTerrainTable[texture] != 0xFFFF)
	{
		return FlatTerrainTable[texture];
	}
	return DefaultTerrain;
}

const FTerrainDef* TerrainRecord(int terrain)
{
	return unsigned(terrain) < Terrains.Size() ? &Terrains[unsigned(terrain)] : nullptr;
}
