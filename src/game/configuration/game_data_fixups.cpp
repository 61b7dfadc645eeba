#include "game/configuration/game_data_fixups.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "filesystem/filesystem.h"
#include "filesystem/md5.h"
#include "game/configuration/iwad.h"
#include "level/gamedefs/game_info.h"
#include "textures/multipatch_build.h"
#include "utility/arguments.h"
#include "utility/fstring.h"
#include "utility/printf.h"

namespace
{

// The MD5 of the whole file as lower-case hex; empty when it cannot be read.
FString FileDigest(FileSys::FileSystem& files, int fileNumber)
{
	FileSys::FileReader* reader = files.GetFileReader(fileNumber);
	if (reader == nullptr || !reader->isOpen()) return FString();
	FileSys::md5::md5_state_s state;
	FileSys::md5::md5_init(&state);
	reader->Seek(0, SEEK_SET);
	uint8_t buffer[65536];
	for (;;)
	{
		auto got = reader->Read(buffer, sizeof(buffer));
		if (got <= 0) break;
		FileSys::md5::md5_append(&state, buffer, size_t(got));
	}
	uint8_t digest[16];
	FileSys::md5::md5_finish(&state, digest);
	FString text;
	for (uint8_t byte : digest) text.AppendFormat("%02x", byte);
	return text;
}

int64_t FileSize(FileSys::FileSystem& files, int fileNumber)
{
	FileSys::FileReader* reader = files.GetFileReader(fileNumber);
	return reader != nullptr && reader->isOpen() ? int64_t(reader->GetLength()) : -1;
}

struct RenamePair
{
	char from[5];
	char to[5];
};

const RenamePair hereticRenames[] = {{"HEAD", "LICH"}};
const RenamePair hexenRenames[] = {{"BARL", "ZBAR"}, {"ARM1", "AR_1"}, {"ARM2", "AR_2"}, {"ARM3", "AR_3"},
	{"ARM4", "AR_4"}, {"SUIT", "ZSUI"}, {"TRE1", "ZTRE"}, {"TRE2", "TRES"}, {"CAND", "BCAN"}, {"ROCK", "ROKK"},
	{"WATR", "HWAT"}, {"GIBS", "POL5"}, {"EGGM", "PRKM"}, {"INVU", "DEFN"}};
const RenamePair strifeRenames[] = {{"MISL", "SMIS"}, {"ARM1", "ARM3"}, {"ARM2", "ARM4"}, {"PMAP", "SMAP"},
	{"TLMP", "TECH"}, {"TRE1", "TRET"}, {"BAR1", "BARC"}, {"SHT2", "MPUF"}, {"BARL", "BBAR"}, {"TRCH", "TRHL"},
	{"SHRD", "SHAR"}, {"BLST", "MAUL"}, {"LOGG", "LOGW"}, {"VASE", "VAZE"}, {"CNDL", "KNDL"}, {"POT1", "MPOT"},
	{"SPID", "STLK"}};

// A lump of one of the base game's files (a required parent counts too).
bool FromBaseGame(FileSys::FileSystem& files, int lump)
{
	int container = files.GetFileContainer(lump);
	return container >= files.iwadFile && container <= files.lastIwadFile;
}

}

void GetReserved(FileSys::LumpFilterInfo& filter)
{
	filter.specialFolders = {"flats/", "textures/", "hires/", "sprites/", "voxels/", "colormaps/", "acs/", "maps/",
		"voices/", "patches/", "graphics/", "sounds/", "music/", "materials/", "models/", "fonts/", "brightmaps/"};
	filter.definitionLumpNames = {"mapinfo", "omapinfo", "umapinfo", "gameinfo", "sndinfo", "sndseq", "sbarinfo",
		"menudef", "gldefs", "animdefs", "zovavivo", "fennic", "iwadinfo", "complvl", "terrain", "maps/"};
	filter.rejectPatterns = {"*.bat", "*.exe", "__macosx/*", "*/__macosx/*"};
}

void RenameNerve(FileSys::FileSystem& files, int gameType)
{
	if (gameType != GAME_Doom) return;
	static const int64_t sizes[] = {3819855, 3821966, 3821885, 4003409};
	static const char* const digests[] = {"967d5ae23daf45196212ae1b605da3b0", "4214c47651b63ee2257b1c2490a518c9",
		"3544e1903091c50ba50049db74cd7d25", "9143b392392a7ac870c2ca36ac65af45"};
	for (int file = files.lastIwadFile + 1; file < files.GetNumFiles(); file++)
	{
		const int64_t size = FileSize(files, file);
		int known = -1;
		for (int i = 0; i < 4; i++)
		{
			if (sizes[i] == size) known = i;
		}
		if (known < 0) continue;
		if (FileDigest(files, file).Compare(digests[known]) != 0) continue;

		for (int lump = files.GetFirstEntry(file); lump >= 0 && lump <= files.GetLastEntry(file); lump++)
		{
			char* name = files.GetShortName(lump);
			if (strncmp(name, "MAP0", 4) == 0)
			{
				const char digit = name[4];
				memcpy(name, "LEVEL0", 6);
				name[6] = digit;
				name[7] = 0;
			}
			else if (strncmp(name, "CWIL", 4) == 0)
			{
				name[0] = 'N';
			}
		}
		return;
	}
}

void FixMacHexen(FileSys::FileSystem& files, int gameType)
{
	if (gameType != GAME_Hexen) return;
	const int baseFile = files.lastIwadFile;
	const int64_t size = FileSize(files, baseFile);
	if (size != 13596228 && size != 21078584 && size != 13749984) return;
	const FString digest = FileDigest(files, baseFile);
	int offset;
	if (digest.Compare("2af1b27cd11fb159e608472a1b53e40e") == 0)
		offset = -12;
	else if (digest.Compare("925f9f5000e17dc84b0a6a3bed3a6f31") == 0 ||
		digest.Compare("b68140a796f6fd7f3a5d3226a32b93be") == 0)
		offset = 0;
	else
		return;
	const int last = files.GetLastEntry(baseFile) + offset;
	for (int lump = last - 298; lump <= last; lump++)
	{
		if (lump < files.GetFirstEntry(baseFile)) continue;
		memset(files.GetShortName(lump), 0, 8);
	}
}

void RenameSpritesAndFonts(FileSys::FileSystem& files, int gameType, const FIWADInfo& baseGame, bool noSpriteRename)
{
	const RenamePair* renames = nullptr;
	size_t renameCount = 0;
	const char* bigFont = "DBIGFONT";
	switch (gameType)
	{
	case GAME_Heretic:
		renames = hereticRenames;
		renameCount = std::size(hereticRenames);
		bigFont = "HBIGFONT";
		break;
	case GAME_Hexen:
		renames = hexenRenames;
		renameCount = std::size(hexenRenames);
		bigFont = "HBIGFONT";
		break;
	case GAME_Strife:
		renames = strifeRenames;
		renameCount = std::size(strifeRenames);
		bigFont = "SBIGFONT";
		break;
	default:
		break;
	}

	const int count = files.GetNumEntries();
	// A set with its own late frames (MNTRZ) has no use for the shift of the
	// minotaur's F-K frames out of the way of the later ones.
	bool minotaurHasLateFrames = false;
	for (int lump = 0; lump < count; lump++)
	{
		if (files.GetFileNamespace(lump) == FileSys::ns_sprites &&
			strncmp(files.GetFileShortName(lump), "MNTRZ", 5) == 0)
		{
			minotaurHasLateFrames = true;
			break;
		}
	}
	const bool oldSprites = Args != nullptr && Args->CheckParm("-oldsprites") != 0;

	for (int lump = 0; lump < count; lump++)
	{
		char* name = files.GetShortName(lump);
		const int ns = files.GetFileNamespace(lump);
		if (ns == FileSys::ns_sprites)
		{
			if (oldSprites || noSpriteRename || files.GetFileContainer(lump) == files.lastIwadFile)
			{
				for (size_t i = 0; i < renameCount; i++)
				{
					if (memcmp(name, renames[i].from, 4) == 0) memcpy(name, renames[i].to, 4);
				}
				if (gameType == GAME_Hexen && memcmp(name, "ARTIINVU", 8) == 0) memcpy(name + 4, "DEFN", 4);
			}
			if (!minotaurHasLateFrames && memcmp(name, "MNTR", 4) == 0)
			{
				for (int position : {4, 6})
				{
					if (name[position] >= 'F' && name[position] <= 'K') name[position] += 15;
				}
			}
			if (gameType != GAME_Doom && gameType != GAME_Chex && memcmp(name, "BLOD", 4) == 0)
			{
				memcpy(name, "BLUD", 4);
			}
		}
		else if (ns == FileSys::ns_global)
		{
			bool deleted = false;
			if (FromBaseGame(files, lump))
			{
				for (const FString& doomed : baseGame.DeleteLumps)
				{
					if (doomed.Len() <= 8 && strncmp(name, doomed.GetChars(), 8) == 0)
					{
						memset(name, 0, 8);
						deleted = true;
						break;
					}
				}
			}
			if (!deleted && strncmp(name, bigFont, 8) == 0) memcpy(name, "BIGFONT\0", 8);
		}
	}
}

void MoveStrifeVoices(FileSys::FileSystem& files, int gameType, const FIWADInfo& baseGame)
{
	if (gameType != GAME_Strife || (baseGame.Flags & GI_SHAREWARE) == 0) return;
	const int baseFile = files.lastIwadFile;
	for (int lump = files.GetFirstEntry(baseFile); lump >= 0 && lump <= files.GetLastEntry(baseFile); lump++)
	{
		if (files.GetFileNamespace(lump) != FileSys::ns_global) continue;
		const char* name = files.GetFileShortName(lump);
		if (strncmp(name, "VOC", 3) != 0) continue;
		bool digits = true;
		for (int i = 3; i < 8 && name[i] != 0; i++)
		{
			if (!isdigit(uint8_t(name[i]))) digits = false;
		}
		if (digits) files.SetFileNamespace(lump, FileSys::ns_voices);
	}
}

void PostProcessGameData(FileSys::FileSystem& files, int gameType, const FIWADInfo& baseGame, bool noSpriteRename)
{
	RenameNerve(files, gameType);
	RenameSpritesAndFonts(files, gameType, baseGame, noSpriteRename);
	FixMacHexen(files, gameType);
	MoveStrifeVoices(files, gameType, baseGame);
}

int FileSystemMessage(FileSys::FSMessageLevel level, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	FString message;
	message.VFormat(format, arguments);
	va_end(arguments);
	switch (level)
	{
	case FileSys::FSMessageLevelError:
		Printf("\x1cG%s", message.GetChars());
		break;
	case FileSys::FSMessageLevelWarning:
		Printf("\x1cK%s", message.GetChars());
		break;
	case FileSys::FSMessageLevelNotice:
		Printf("\x1cH%s", message.GetChars());
		break;
	case FileSys::FSMessageLevelMessage:
		Printf("%s", message.GetChars());
		break;
	case FileSys::FSMessageLevelDebugWarn:
		DPrintf(2, "%s", message.GetChars());
		break;
	case FileSys::FSMessageLevelDebugNotify:
		DPrintf(3, "%s", message.GetChars());
		break;
	default:
		break;
	}
	return int(message.Len());
}

void FixupTexture(BuildInfo& texture, int gameType, bool mapsNamedMAPxx)
{
	if (gameType == GAME_Doom && !mapsNamedMAPxx)
	{
		if (texture.Name.Len() == 4 && texture.Name.Compare("SKY1") == 0)
		{
			if (texture.Parts.Size() == 1 && texture.Height == 128 && texture.Parts[0].OriginY == -8)
			{
				texture.Parts[0].OriginY = 0;
			}
		}
		else if (texture.Name.CompareNoCase("BIGDOOR7") == 0 && texture.Parts.Size() == 2 && texture.Height == 128 &&
			texture.Parts[0].OriginY == -4 && texture.Parts[1].OriginY == -4)
		{
			texture.Parts[0].OriginY = 0;
			texture.Parts[1].OriginY = 0;
		}
	}
	else if (gameType == GAME_Heretic)
	{
		const bool sky = texture.Name.Len() == 4 && strncmp(texture.Name.GetChars(), "SKY", 3) == 0 &&
			texture.Name[3] >= '1' && texture.Name[3] <= '3';
		if (!sky || texture.Parts.Size() != 1 || texture.Height != 128 || texture.Parts[0].TexImage == nullptr)
		{
			return;
		}
		texture.Height = texture.Parts[0].TexImage->GetTexelHeight();
		if (texture.texture != nullptr)
		{
			texture.texture->SetSize(texture.Width, texture.Height);
			texture.texture->SetScale(float(texture.ScaleX), float(texture.ScaleY));
			texture.texture->SetDisplaySize(float(texture.Width / texture.texture->GetScaleX()),
				float(texture.Height / texture.texture->GetScaleY()));
		}
	}
}
