// The text-map reader: namespaces, the block loop, things and vertices, and
// the level assembled from the blocks read.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "level/gamedefs/editor_numbers.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/text_map.h"
#include "level/setup/translation_language.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

// The number after a key's stem, such as the 12 of "Skill12"; 0 when the
// rest of the name is not a number from 1 to 16.
static int NumberedKey(const char* name, const char* stem)
{
	const size_t length = strlen(stem);
	if (strncasecmp(name, stem, length) != 0) return 0;
	const char* digits = name + length;
	if (digits[0] < '1' || digits[0] > '9') return 0;
	if (digits[1] != 0 && (digits[1] < '0' || digits[1] > '9' || digits[2] != 0)) return 0;
	const int number = atoi(digits);
	return number <= 16 ? number : 0;
}

static const char* GameTypeName(int gametype)
{
	if (gametype & GAME_Heretic) return "Heretic";
	if (gametype & GAME_Hexen) return "Hexen";
	if (gametype & GAME_Strife) return "Strife";
	if (gametype & GAME_Chex) return "Chex";
	return "Doom";
}

TextMapReader::TextMapReader(MapLoader* loader, FMissingTextureTracker& tally)
	: loader(loader), level(loader->Level), tally(tally)
{
}

void TextMapReader::UnknownKey(const char* message, FName key, bool extendedOnly)
{
	if (extendedOnly && !IsExtended()) return;
	if (IsKey(key, "comment")) return;
	DPrintf(2, message, key.GetChars());
}

void TextMapReader::ParseNamespace()
{
	struct NamespaceEntry
	{
		const char* name;
		int mask;
		const char* translator;
		bool translate;
		bool dummySwitches;
		bool floorDrop;
	};
	static const NamespaceEntry namespaces[] = {
		{ "Doom", NSMASK_Doom, "xlat/doom_base.txt", true, true, true },
		{ "Heretic", NSMASK_Heretic, "xlat/heretic_base.txt", true, true, true },
		{ "Hexen", NSMASK_Hexen, nullptr, false, false, false },
		{ "Strife", NSMASK_Strife, "xlat/strife_base.txt", true, true, true },
		{ "Orvik", NSMASK_Orvik, nullptr, false, false, false },
		{ "Eternity", NSMASK_Orvik, nullptr, false, false, false },
		{ "Dsda", NSMASK_Orvik, nullptr, false, false, false },
		{ "OrvikTranslated", NSMASK_OrvikTranslated, nullptr, true, true, false },
		{ "Vavoom", NSMASK_Vavoom, nullptr, false, false, false },
	};

	sc.MustGetToken('=');
	sc.MustGetString();
	namespaceName = FName(sc.TokenText);
	const char* translator = nullptr;
	const NamespaceEntry* found = nullptr;
	for (const NamespaceEntry& entry : namespaces)
	{
		if (strcasecmp(entry.name, sc.TokenText) == 0) found = &entry;
	}
	if (found != nullptr)
	{
		namespaceMask = found->mask;
		translator = found->translator;
		translateSpecials = found->translate;
		floorDropSectors = found->floorDrop;
		if (found->dummySwitches) level->flags2 |= LEVEL2_DUMMYSWITCHES;
	}
	else
	{
		Printf("Unknown namespace %s. Using defaults for %s\n", sc.TokenText, GameTypeName(gameinfo.gametype));
		if (gameinfo.gametype & GAME_Heretic)
		{
			namespaceMask = NSMASK_Heretic;
			translator = "xlat/heretic_base.txt";
		}
		else if (gameinfo.gametype & GAME_Hexen)
		{
			namespaceMask = NSMASK_Hexen;
			translateSpecials = false;
		}
		else if (gameinfo.gametype & GAME_Strife)
		{
			namespaceMask = NSMASK_Strife;
			translator = "xlat/strife_base.txt";
		}
		else
		{
			namespaceMask = NSMASK_Doom;
			translator = "xlat/doom_base.txt";
		}
	}
	if (translator != nullptr) level->Translator = P_LoadTranslator(translator);
	sc.MustGetToken(';');
}

void TextMapReader::ParseThing(FMapThing* th)
{
	*th = FMapThing();
	th->Gravity = 1;
	th->Alpha = -1;
	th->Health = 1;
	th->RenderStyle = 19;
	th->FloatbobPhase = -1;
	FString arg0str, arg1str;

	static const char* const renderStyles[] = { "None", "Normal", "Fuzzy", "SoulTrans", "OptFuzzy", "Stencil",
		"Translucent", "Add", "Shaded", "TranslucentStencil", "Shadow", "Subtract", "AddStencil", "AddShaded",
		"Multiply", nullptr, "ColorBlend", nullptr, "ColorAdd" };
	const int styleCount = int(sizeof(renderStyles) / sizeof(renderStyles[0]));

	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		const FName key = ParseKey();
		const char* name = key.GetChars();
		auto flag = [&](uint32_t bit) {
			if (CheckBool(key)) th->flags |= bit;
			else th->flags &= ~bit;
		};
		int number = 0;
		if (IsKey(key, "Id")) th->thingid = CheckInt(key);
		else if (IsKey(key, "X")) th->pos.X = CheckCoordinate(key);
		else if (IsKey(key, "Y")) th->pos.Y = CheckCoordinate(key);
		else if (IsKey(key, "Height")) th->pos.Z = CheckCoordinate(key);
		else if (IsKey(key, "Angle")) th->angle = int16_t(CheckInt(key));
		else if (IsKey(key, "Type"))
		{
			th->EdNum = int16_t(CheckInt(key));
			th->info = FindEditorNumber(th->EdNum);
		}
		else if ((number = NumberedKey(name, "Skill")) != 0)
		{
			if (CheckBool(key)) th->SkillFilter |= 1 << (number - 1);
			else th->SkillFilter &= ~(1 << (number - 1));
		}
		else if ((number = NumberedKey(name, "Class")) != 0 && Allows(NSMASK_Hexen | NSMASK_Extended))
		{
			if (CheckBool(key)) th->ClassFilter |= 1 << (number - 1);
			else th->ClassFilter &= ~(1 << (number - 1));
		}
		else if (IsKey(key, "Ambush")) flag(0x8);
		else if (IsKey(key, "Dormant") && Allows(NSMASK_Hexen | NSMASK_Extended)) flag(0x10);
		else if (IsKey(key, "Single")) flag(0x100);
		else if (IsKey(key, "Coop")) flag(0x200);
		else if (IsKey(key, "Dm")) flag(0x400);
		else if (IsKey(key, "Translucent") && Allows(NSMASK_Strife | NSMASK_Extended)) flag(0x800);
		else if (IsKey(key, "Invisible") && Allows(NSMASK_Strife | NSMASK_Extended)) flag(0x1000);
		else if (IsKey(key, "Friend") && Allows(NSMASK_Doom | NSMASK_Extended)) flag(0x2000);
		else if (IsKey(key, "Strifeally") && Allows(NSMASK_Strife | NSMASK_Extended)) flag(0x2000);
		else if (IsKey(key, "Standing") && Allows(NSMASK_Strife | NSMASK_Extended)) flag(0x4000);
		else if (IsKey(key, "Countsecret") && IsExtended()) flag(0x80000);
		else if (IsKey(key, "NoCount") && IsNative()) flag(0x200000);
		else if (IsKey(key, "Special") && Allows(NSMASK_Hexen | NSMASK_Extended)) th->special = CheckInt(key);
		else if (strncasecmp(name, "Arg", 3) == 0 && name[3] >= '0' && name[3] <= '4' && name[4] == 0
			&& Allows(NSMASK_Hexen | NSMASK_Extended))
		{
			th->args[name[3] - '0'] = CheckInt(key);
		}
		else if (IsKey(key, "Arg0Str") && Allows(NSMASK_Orvik))
		{
			arg0str = CheckString(key);
			th->arg0str = FName(arg0str.GetChars());
		}
		else if (IsKey(key, "Arg1Str") && Allows(NSMASK_Orvik)) arg1str = CheckString(key);
		else if (IsKey(key, "Conversation") && IsNative()) th->Conversation = CheckInt(key);
		else if (IsKey(key, "Gravity") && IsNative()) th->Gravity = CheckFloat(key);
		else if (IsKey(key, "Alpha")) th->Alpha = CheckFloat(key);
		else if (IsKey(key, "Health")) th->Health = CheckFloat(key);
		else if (IsKey(key, "Score")) th->score = CheckInt(key);
		else if (IsKey(key, "Pitch")) th->pitch = int16_t(CheckInt(key));
		else if (IsKey(key, "Roll")) th->roll = int16_t(CheckInt(key));
		else if (IsKey(key, "Scale")) th->ScaleX = th->ScaleY = float(CheckFloat(key));
		else if (IsKey(key, "ScaleX")) th->ScaleX = float(CheckFloat(key));
		else if (IsKey(key, "ScaleY")) th->ScaleY = float(CheckFloat(key));
		else if (IsKey(key, "FillColor")) th->fillcolor = uint32_t(CheckInt(key));
		else if (IsKey(key, "FriendlySeeBlocks") && IsNative()) th->friendlyseeblocks = CheckInt(key);
		else if (IsKey(key, "Floatbobphase") && IsNative()) th->FloatbobPhase = CheckInt(key);
		else if (IsKey(key, "Renderstyle"))
		{
			CheckString(key);
			for (int i = 0; i < styleCount; i++)
			{
				if (renderStyles[i] != nullptr && lastString.CompareNoCase(renderStyles[i]) == 0) th->RenderStyle = i;
			}
			if (lastString.CompareNoCase("Additive") == 0) th->RenderStyle = 7;
			if (lastString.CompareNoCase("Subtractive") == 0) th->RenderStyle = 11;
		}
		else if (IsKey(key, "lm_sampledist") || IsKey(key, "lm_suncolor") || IsKey(key, "light_softshadowradius")) {}
		else if (IsNative() && strncasecmp(name, "user_", 5) == 0)
		{
			FUDMFKeyValue value = ReadUserValue();
			value.Key = key;
			loader->MapThingsUserData.Push(value);
		}
		else if (IsNative()) UnknownKey("Unknown UDMF thing key %s\n", key);
	}

	auto isScriptSpecial = [](int special) { return special == 0 || (special >= 80 && special <= 85) || special == 226; };
	auto isSpawnSpecial = [](int special) {
		return special == 0 || (special >= 134 && special <= 137) || special == 139 || special == 175 || special == 178;
	};
	if (arg0str.IsNotEmpty() && isScriptSpecial(th->special)) th->args[0] = -FName(arg0str.GetChars()).GetIndex();
	if (arg1str.IsNotEmpty() && isSpawnSpecial(th->special)) th->args[1] = -FName(arg1str.GetChars()).GetIndex();

	if (namespaceName != NAME_None && IsKey(namespaceName, "OrvikTranslated") && th->special != 0)
	{
		maplinedef_t record = {};
		record.special = int16_t(th->special);
		record.tag = int16_t(th->args[0]);
		line_t scratch;
		level->TranslateLineDef(&scratch, &record, -1);
		th->special = scratch.special;
		for (int i = 0; i < 5; i++) th->args[i] = scratch.args[i];
	}
	else if (translateSpecials)
	{
		th->special = 0;
		for (int& arg : th->args) arg = 0;
	}
}

void TextMapReader::ParseVertex(vertex_t* vertex, TextMapVertexHeights* heights)
{
	*heights = TextMapVertexHeights();
	vertex->set(0, 0);
	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		const FName key = ParseKey();
		if (IsKey(key, "X")) vertex->p.X = CheckCoordinate(key);
		else if (IsKey(key, "Y")) vertex->p.Y = CheckCoordinate(key);
		else if (IsKey(key, "ZFloor"))
		{
			heights->zFloor = CheckCoordinate(key);
			heights->flags |= 0x2;
		}
		else if (IsKey(key, "ZCeiling"))
		{
			heights->zCeiling = CheckCoordinate(key);
			heights->flags |= 0x1;
		}
	}
}

void TextMapReader::ParseText(const char* name, const char* text, int size)
{
	translateSpecials = true;
	extendedSides = false;
	floorDropSectors = false;
	sc.OpenMem(name, text, size);
	sc.SetCMode(true);

	if (sc.CheckString("namespace")) ParseNamespace();
	else Printf("Map does not define a namespace.\n");

	while (sc.GetString())
	{
		if (sc.Compare("thing"))
		{
			const unsigned userDataStart = loader->MapThingsUserData.Size();
			FMapThing thing;
			ParseThing(&thing);
			loader->MapThingsConverted.Push(thing);
			if (loader->MapThingsUserData.Size() > userDataStart)
			{
				loader->MapThingsUserDataIndex[loader->MapThingsConverted.Size() - 1] = userDataStart;
				loader->MapThingsUserData.Push(FUDMFKeyValue());
			}
		}
		else if (sc.Compare("linedef"))
		{
			line_t line;
			ParseLinedef(&line, int(readLines.Size()));
			readLines.Push(line);
		}
		else if (sc.Compare("sidedef"))
		{
			side_t side;
			intmapsidedef_t names;
			names.toptexture = names.bottomtexture = names.midtexture = "-";
			ParseSidedef(&side, &names, int(readSides.Size()));
			readSides.Push(side);
			readSideTextures.Push(names);
		}
		else if (sc.Compare("sector"))
		{
			sector_t sector;
			ParseSector(&sector, int(readSectors.Size()));
			readSectors.Push(sector);
		}
		else if (sc.Compare("vertex"))
		{
			vertex_t vertex;
			TextMapVertexHeights heights;
			ParseVertex(&vertex, &heights);
			readVertices.Push(vertex);
			loader->vertexdatas.Push(heights);
		}
		else
		{
			Skip();
		}
	}
	AssembleLevel();
}

void TextMapReader::ParseTextMap(MapData* map)
{
	TArray<uint8_t> text = map->Read(ML_TEXTMAP);
	ParseText("TEXTMAP", reinterpret_cast<const char*>(text.Data()), int(text.Size()));
}

void TextMapReader::ProcessLineDefs()
{
	const unsigned vertexCount = readVertices.Size();
	int sideCount = 0;
	TArray<line_t> kept;
	TArray<int> keptNumbers;
	for (unsigned i = 0; i < readLines.Size(); i++)
	{
		line_t& line = readLines[i];
		const size_t v1 = size_t(reinterpret_cast<uintptr_t>(line.v1));
		const size_t v2 = size_t(reinterpret_cast<uintptr_t>(line.v2));
		if (v1 >= vertexCount || v2 >= vertexCount)
		{
			I_Error("Line %d has invalid vertices: %zd and/or %zd.\nThe map only contains %u vertices.", int(i),
				v1, v2, vertexCount);
		}
		const vertex_t& a = level->vertexes[unsigned(v1)];
		const vertex_t& b = level->vertexes[unsigned(v2)];
		if (v1 == v2 || (a.p.X == b.p.X && a.p.Y == b.p.Y))
		{
			Printf("Removing 0-length line %d\n", int(i));
			loader->NeedNodeBuild = true;
			continue;
		}
		line.v1 = &level->vertexes[unsigned(v1)];
		line.v2 = &level->vertexes[unsigned(v2)];
		loader->linemap.Push(int(i));
		for (side_t* slot : line.sidedef)
		{
			if (slot != nullptr) sideCount++;
		}
		kept.Push(line);
		keptNumbers.Push(int(i));
	}

	sideReferences.Clear();
	sideReferences.Resize(readSides.Size());
	level->sides.Resize(sideCount);
	level->lines.Resize(kept.Size());

	int side = 0;
	for (unsigned n = 0; n < kept.Size(); n++)
	{
		line_t* line = &level->lines[n];
		*line = kept[n];
		int16_t alpha[2] = { -32768, -32768 };
		for (int slot = 0; slot < 2; slot++)
		{
			const size_t reference = size_t(reinterpret_cast<uintptr_t>(line->sidedef[slot]));
			line->sidedef[slot] = nullptr;
			if (reference == 0 || reference > readSides.Size()) continue;
			const unsigned record = unsigned(reference - 1);
			sideReferences[record].Push(side);
			side_t* sd = &level->sides[side];
			*sd = readSides[record];
			sd->linedef = line;
			const size_t sectorNumber = size_t(reinterpret_cast<uintptr_t>(readSides[record].sector));
			if (sectorNumber >= level->sectors.Size())
			{
				// A wrong number must not reach past the sectors; the binary
				// reader answers the same fault with sector 0.
				Printf("Sidedef %d has a bad sector\n", side);
				sd->sector = &level->sectors[0];
			}
			else
			{
				sd->sector = &level->sectors[unsigned(sectorNumber)];
			}
			line->sidedef[slot] = sd;
			loader->ProcessSideTextures(!extendedSides, sd, sd->sector, &readSideTextures[record], line->special,
				line->args[0], &alpha[slot], tally);
			side++;
		}
		line->AdjustLine();
		loader->FinishLoadingLineDef(line, alpha[0]);

		// Ids and user keys follow the line to its final number; those of
		// removed lines go with them.
		const int textNumber = keptNumbers[n];
		for (int id : lineIds[textNumber]) level->tagManager.AddLineID(int(n), id);
		for (const FUDMFKeyValue& value : lineUserKeys[textNumber])
		{
			FUDMFKeys& keys = level->udmfUserKeys[UDMF_Line][int(n)];
			bool replaced = false;
			for (FUDMFKeyValue& entry : keys)
			{
				if (entry.Key == value.Key)
				{
					entry = value;
					replaced = true;
				}
			}
			if (!replaced) keys.Push(value);
			keys.mSorted = false;
		}
	}
	if (side < sideCount)
	{
		Printf("Map had %d invalid side references\n", sideCount - side);
		level->sides.Resize(side);
	}

}

void TextMapReader::AssembleLevel()
{
	if (readVertices.Size() == 0) I_Error("Map has no vertices.");
	if (readSectors.Size() == 0) I_Error("Map has no sectors. ");
	if (readLines.Size() == 0) I_Error("Map has no linedefs.");
	if (readSides.Size() == 0) I_Error("Map has no sidedefs.");
	if (coordinatesOutOfRange) I_Error("Map has out of range coordinates");

	level->vertexes.Resize(readVertices.Size());
	for (unsigned i = 0; i < readVertices.Size(); i++) level->vertexes[i] = readVertices[i];
	level->sectors.Resize(readSectors.Size());
	for (unsigned i = 0; i < readSectors.Size(); i++) level->sectors[i] = readSectors[i];
	level->extsectors.Resize(readSectors.Size());
	for (unsigned i = 0; i < readSectors.Size(); i++) level->sectors[i].e = &level->extsectors[i];

	ProcessLineDefs();
	for (const TextMapScroll& request : sectorScrolls)
	{
		sector_t* sector = &level->sectors[unsigned(request.element)];
		if (request.scrolltype & 0x1)
		{
			loader->CreateScroller(request.where == 1 ? EScroll::sc_ceiling : EScroll::sc_floor, -request.x,
				request.y, sector, nullptr, 0, 7, 15);
		}
		if (request.scrolltype & 0xE)
		{
			loader->CreateScroller(request.where == 1 ? EScroll::sc_carry_ceiling : EScroll::sc_carry, request.x,
				request.y, sector, nullptr, 0, 7, request.scrolltype);
		}
	}
	// A sidedef that several lines share scrolls on every copy of it.
	for (const TextMapScroll& request : wallScrolls)
	{
		if (unsigned(request.element) >= sideReferences.Size()) continue;
		for (int sideNumber : sideReferences[request.element])
		{
			loader->CreateScroller(EScroll::sc_side, request.x, request.y, nullptr, &level->sides[sideNumber], 0,
				request.where, 15);
		}
	}
	for (const TextMapThrust& request : thrusts)
	{
		FThrusterRequest thruster;
		thruster.sector = &level->sectors[unsigned(request.sector)];
		thruster.x = request.x;
		thruster.y = request.y;
		thruster.group = request.group;
		thruster.location = request.location;
		loader->Thrusters.Push(thruster);
	}
	sideReferences.Clear();
}

void MapLoader::ParseTextMap(MapData* map, FMissingTextureTracker& missingtex)
{
	linemap.Clear();
	TextMapReader reader(this, missingtex);
	reader.ParseTextMap(map);
}
