// The DeHackEd blocks of texts and names: Text, include and the BEX
// sections [STRINGS], [PARS], [MUSIC], [SPRITES] and [SOUNDS].

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "level/mapinfo/level_info.h"
#include "scripting/frontend/dehacked_tables.h"
#include "world/sprites.h"
#include "utility/printf.h"

namespace
{
// Sprite numbers beyond this come only from broken patches; growing the name
// table to them would take gigabytes.
constexpr int MaxPatchSprites = 65536;

StringEntry PatchText(const FString& text)
{
	StringEntry entry;
	entry.sourceFile = DehCurrentContainer;
	for (auto& variant : entry.variants)
	{
		variant = text;
	}
	return entry;
}

char* SkipSpace(char* text)
{
	while (*text != 0 && isspace(static_cast<unsigned char>(*text)))
	{
		text++;
	}
	return text;
}

// Up to count characters of the raw text at the read position; carriage
// returns are dropped and not counted. Never reads past the text.
FString ReadRawChars(int count)
{
	const char* end = Deh.PatchFile + Deh.PatchSize;
	std::string text;
	while (count > 0 && Deh.PatchPt < end && *Deh.PatchPt != 0)
	{
		if (*Deh.PatchPt != '\r')
		{
			text += *Deh.PatchPt;
			count--;
		}
		Deh.PatchPt++;
	}
	return FString(text.c_str());
}

// The next raw line of the text, without its newline; null at the end.
char* ReadRawLine()
{
	if (Deh.PatchPt == nullptr || Deh.PatchPt >= Deh.PatchFile + Deh.PatchSize || *Deh.PatchPt == 0)
	{
		return nullptr;
	}
	char* line = Deh.PatchPt;
	char* newline = strchr(line, '\n');
	if (newline != nullptr)
	{
		*newline = 0;
		Deh.PatchPt = newline + 1;
	}
	else
	{
		Deh.PatchPt = line + strlen(line);
	}
	return line;
}

void RenameSprite(const FString& oldText, const FString& newText, int engineSprite)
{
	char newName[4] = {};
	memcpy(newName, newText.GetChars(), newText.Len() < 4 ? newText.Len() : 4);
	if (unsigned(engineSprite) < SpriteDefinitions.Size())
	{
		memcpy(SpriteDefinitions[engineSprite].name, newName, 4);
		ClearSpriteIndexCache();
	}
	for (auto& name : OrgSprNames)
	{
		if (strncasecmp(name.c, oldText.GetChars(), 4) == 0)
		{
			memcpy(name.c, newName, 4);
		}
	}
	if (oldText.CompareNoCase("PLAY") == 0)
	{
		memcpy(deh.PlayerSprite, newName, 4);
		deh.PlayerSprite[4] = 0;
	}
	DehRenamePickupSprite(oldText.GetChars(), newName);
}

int HexDigit(char c)
{
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	if (c >= 'A' && c <= 'F') return c - 'A' + 10;
	return -1;
}

FString DecodeEscapes(const FString& text)
{
	std::string out;
	const char* p = text.GetChars();
	while (*p != 0)
	{
		if (*p != '\\' || p[1] == 0)
		{
			out += *p++;
			continue;
		}
		p++;
		const char c = *p++;
		switch (c)
		{
		case 'n': case 'N': out += '\n'; break;
		case 'r': case 'R': out += '\r'; break;
		case 't': case 'T': out += '\t'; break;
		case 'x': case 'X':
		{
			int value = 0;
			int digits = 0;
			while (digits < 2 && HexDigit(*p) >= 0)
			{
				value = value * 16 + HexDigit(*p++);
				digits++;
			}
			if (digits == 0)
			{
				out += c;
			}
			else
			{
				out += char(value);
			}
			break;
		}
		default:
			if (c >= '0' && c <= '7')
			{
				int value = c - '0';
				for (int digits = 1; digits < 3 && *p >= '0' && *p <= '7'; digits++)
				{
					value = value * 8 + (*p++ - '0');
				}
				out += char(value);
			}
			else
			{
				out += c;
			}
			break;
		}
	}
	return FString(out.c_str());
}

bool HasParentReference(const FString& name)
{
	const char* p = name.GetChars();
	while (*p != 0)
	{
		const char* end = p;
		while (*end != 0 && *end != '/' && *end != '\\')
		{
			end++;
		}
		if (end - p == 2 && p[0] == '.' && p[1] == '.')
		{
			return true;
		}
		p = *end != 0 ? end + 1 : end;
	}
	return false;
}

FString FolderOf(const char* path)
{
	FString folder = path;
	const long slash = folder.LastIndexOfAny("/\\");
	if (slash < 0)
	{
		return FString();
	}
	folder.Truncate(size_t(slash) + 1);
	return folder;
}

// A lump patch includes lumps only: next to itself, as written, or by the
// short name.
void IncludeFromLump(const FString& name, int flags)
{
	const char* ownName = fileSystem.GetFileFullName(Deh.PatchLump, false);
	const FString relative = FolderOf(ownName != nullptr ? ownName : "") + name;
	int lump = fileSystem.CheckNumForFullName(relative.GetChars());
	if (lump < 0)
	{
		lump = fileSystem.CheckNumForFullName(name.GetChars());
	}
	if (lump < 0)
	{
		FString shortName = name;
		const long slash = shortName.LastIndexOfAny("/\\");
		if (slash >= 0)
		{
			shortName = shortName.Mid(size_t(slash) + 1);
		}
		const long dot = shortName.LastIndexOf('.');
		if (dot >= 0)
		{
			shortName.Truncate(size_t(dot));
		}
		lump = fileSystem.CheckNumForName(shortName.GetChars());
	}
	if (lump < 0)
	{
		Printf("Could not open DeHackEd patch \"%s\"\n", name.GetChars());
		return;
	}
	D_LoadDehLump(lump, flags);
}

// A disk patch may include only files below its own folder, so that a patch
// from an add-on cannot read whatever else the disk holds.
void IncludeFromDisk(const FString& name, int flags)
{
	const char first = name[0];
	if (first == '/' || first == '\\' || name.IndexOf(':') >= 0 || HasParentReference(name))
	{
		Printf("Cannot include \"%s\": not below the patch's folder\n", name.GetChars());
		return;
	}
	const FString path = FolderOf(Deh.PatchName.GetChars()) + name;
	D_LoadDehFile(path.GetChars(), flags);
}
}

int PatchText(int oldSize, int)
{
	const char* rest = Deh.Line2;
	while (*rest != 0 && !isspace(static_cast<unsigned char>(*rest)))
	{
		rest++;
	}
	while (*rest != 0 && isspace(static_cast<unsigned char>(*rest)))
	{
		rest++;
	}
	if (*rest == 0)
	{
		Printf("Text chunk is missing size of new string.\n");
		return ReadDehLine();
	}
	const int newSize = atoi(rest);
	if (oldSize < 0 || newSize < 0)
	{
		Printf("Text chunk has a negative size.\n");
		return ReadDehLine();
	}

	const FString oldText = ReadRawChars(oldSize);
	const FString newText = ReadRawChars(newSize);

	if (DehIncluding && DehIncludeNoText)
	{
		Printf("Skipping text chunk in included patch.\n");
		return DehSkipKeys();
	}
	DPrintf(4, "Searching for text:\n%s\n", oldText.GetChars());

	if (oldSize == 4 && oldText.Len() == 4)
	{
		const int engineSprite = DehFindSpriteAtLoad(DehSpriteNameValue(oldText.GetChars()));
		if (engineSprite >= 0)
		{
			RenameSprite(oldText, newText, engineSprite);
			return DehSkipKeys();
		}
	}
	if (oldText.CompareNoCase("Doom") == 0)
	{
		PatchStrings.Insert(FName("MUSIC_DOOM"), PatchText(newText));
		return DehSkipKeys();
	}

	std::string merged;
	for (const char* p = oldText.GetChars(); *p != 0; p++)
	{
		if (*p == ' ' && !merged.empty() && merged.back() == ' ')
		{
			continue;
		}
		merged += *p;
	}
	bool matched = false;
	while (const char* found = DefaultStringsCopy.MatchString(merged.c_str()))
	{
		const FName label(found);
		PatchStrings.Insert(label, PatchText(newText));
		DefaultStringsCopy.Remove(label);
		matched = true;
	}
	if (!matched)
	{
		DPrintf(4, "   (Unmatched)\n");
	}
	return DehSkipKeys();
}

int DoInclude(int, int flags)
{
	if (DehIncluding)
	{
		// The inner patch's include is refused without ending the outer
		// one's, so that no patch can include itself without end.
		Printf("Sorry, can't nest includes\n");
		return ReadDehLine();
	}
	char* value = Deh.Line2;
	if (strncasecmp(value, "notext", 6) == 0 && isspace(static_cast<unsigned char>(value[6])))
	{
		DehIncludeNoText = true;
		value = SkipSpace(value + 6);
	}
	DehTrim(value);
	FString name = value;
	if (value[0] == '"')
	{
		name = value + 1;
		const long quote = name.IndexOf('"');
		if (quote >= 0)
		{
			name.Truncate(size_t(quote));
		}
	}

	if (name.IsEmpty())
	{
		Printf("Include directive is missing filename\n");
	}
	else
	{
		DPrintf(4, "Including %s\n", name.GetChars());
		const DehPatchReader saved = Deh;
		Deh.PatchFile = nullptr;
		DehIncluding = true;
		try
		{
			if (saved.PatchLump >= 0)
			{
				IncludeFromLump(name, flags);
			}
			else
			{
				IncludeFromDisk(name, flags);
			}
		}
		catch (...)
		{
			// The including patch's text is freed by its own reader.
			Deh = saved;
			DehIncluding = false;
			DehIncludeNoText = false;
			throw;
		}
		DPrintf(4, "Done with include\n");
		Deh = saved;
	}
	DehIncluding = false;
	DehIncludeNoText = false;
	return ReadDehLine();
}

int PatchStrings_(int, int flags)
{
	DPrintf(4, "[Strings]\n");
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		FString text = SkipSpace(Deh.Line2);
		text.StripRight();
		while (text.Len() > 0 && text[text.Len() - 1] == '\\')
		{
			text.Truncate(text.Len() - 1);
			char* next = ReadRawLine();
			if (next == nullptr)
			{
				break;
			}
			text += SkipSpace(next);
			text.StripRight();
		}
		if (flags & DEH_SKIP_BEX_STRINGS_IF_LANGUAGE)
		{
			continue;
		}
		const FString decoded = DecodeEscapes(text);
		// The base game's label lost its last letter to an old length limit.
		const char* key = strcasecmp(Deh.Line1, "GOTREDSKULL") == 0 ? "GOTREDSKUL" : Deh.Line1;
		PatchStrings.Insert(FName(key), PatchText(decoded));
		DPrintf(4, "%s set to:\n%s\n", key, decoded.GetChars());
	}
	return result;
}

int PatchPars(int, int)
{
	DPrintf(4, "[Pars]\n");
	for (;;)
	{
		const int result = ReadDehLine();
		if (result == 1)
		{
			Printf("Unknown key in [PARS] section: %s\n", Deh.Line1);
			continue;
		}
		if (result != 2 || strcasecmp(Deh.Line1, "par") != 0)
		{
			return result;
		}
		// Words up to a "#" comment, which some patches put after each line.
		FString words[3];
		int count = 0;
		const char* p = Deh.Line2;
		for (;;)
		{
			while (*p != 0 && isspace(static_cast<unsigned char>(*p)))
			{
				p++;
			}
			if (*p == 0 || *p == '#')
			{
				break;
			}
			const char* start = p;
			while (*p != 0 && !isspace(static_cast<unsigned char>(*p)))
			{
				p++;
			}
			if (count < 3)
			{
				words[count] = FString(start, size_t(p - start));
			}
			count++;
		}
		if (count < 2)
		{
			Printf("Need data after par.\n");
			continue;
		}
		FString mapName;
		int tics;
		if (count >= 3)
		{
			mapName.Format("E%cM%c", words[0][0], words[1][0]);
			tics = atoi(words[2].GetChars());
		}
		else
		{
			mapName.Format("MAP%02d", atoi(words[0].GetChars()) % 100);
			tics = atoi(words[1].GetChars());
		}
		level_info_t* info = FindLevelInfo(mapName.GetChars(), true);
		if (info == nullptr)
		{
			Printf("No map %s\n", mapName.GetChars());
			continue;
		}
		info->partime = tics;
		DPrintf(4, "Par for %s changed to %d\n", mapName.GetChars(), tics);
	}
}

int PatchMusic(int, int)
{
	DPrintf(4, "[Music]\n");
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		const FString value = SkipSpace(Deh.Line2);
		const FString key = FString("MUSIC_") + Deh.Line1;
		PatchStrings.Insert(FName(key.GetChars()), PatchText(value));
		DPrintf(4, "Music %s set to:\n%s\n", key.GetChars(), value.GetChars());
	}
	return result;
}

int PatchSprites(int, int)
{
	DPrintf(4, "[Sprites]\n");
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		char* value = SkipSpace(Deh.Line2);
		DehTrim(value);
		if (strlen(value) != 4)
		{
			Printf("Sprite name must be 4 characters long, got '%s'\n", value);
			continue;
		}
		const long number = strtol(Deh.Line1, nullptr, 10);
		if (number < 0)
		{
			continue;
		}
		if (number >= MaxPatchSprites)
		{
			Printf("Sprite %ld out of range.\n", number);
			continue;
		}
		if (unsigned(number) >= OrgSprNames.Size())
		{
			OrgSprNames.Resize(unsigned(number) + 1);
		}
		const int index = GetSpriteIndex(value, true);
		memcpy(OrgSprNames[number].c, SpriteDefinitions[index].name, 4);
		DPrintf(4, "Sprite %ld set to:\n%s\n", number, value);
	}
	return result;
}

int PatchSoundNames(int, int)
{
	DPrintf(4, "[Sounds]\n");
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		char* value = SkipSpace(Deh.Line2);
		DehTrim(value);
		const int number = atoi(Deh.Line1);
		if (number < 1)
		{
			continue;
		}
		int sound = 0;
		if (unsigned(number - 1) < SoundMap.Size() && SoundMap[number - 1] > 0)
		{
			sound = SoundMap[number - 1];
		}
		else if (DehExtendedNumbering)
		{
			FString name;
			name.Format("~dsdhacked/#%d", number - 1);
			sound = GlobalSoundEngine->FindSoundTentative(name.GetChars(), 2).index();
		}
		if (sfxinfo_t* info = sound > 0 ? GlobalSoundEngine->GetSfx(FSoundID(sound)) : nullptr)
		{
			const FString lumpName = FString("ds") + value;
			// The sound loads anew from its new lump.
			GlobalSoundEngine->UnloadSound(info);
			info->LumpNum = fileSystem.CheckNumForName(lumpName.GetChars(), FileSys::ns_sounds);
		}
		DPrintf(4, "Sound %d set to:\n%s\n", number, value);
	}
	return result;
}
