// The start-up fill of the texture table: the built-in textures, then every
// resource file's textures in load order and, within a file, in a fixed order
// of kinds, so that ids, hash chains and per-file ranges come out the same on
// every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/anim_texture.h"
#include "textures/bar_shader.h"
#include "textures/doom_images.h"
#include "textures/multipatch_build.h"
#include "textures/textures.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{
bool IsBaseGameFile(int file)
{
	return file >= fileSystem.iwadFile && file <= fileSystem.lastIwadFile;
}

// The base game's small-font glyphs stay available even where a later file
// replaces them.
bool IsBaseFontGlyph(const char* name)
{
	return strncasecmp(name, "STCFN", 5) == 0 || strncasecmp(name, "FONTA", 5) == 0;
}

bool IsMapLumpName(const char* name)
{
	static const char* const mapLumps[] = { "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES",
		"SECTORS", "REJECT", "BLOCKMAP", "BEHAVIOR" };
	for (const char* mapLump : mapLumps)
	{
		if (strcasecmp(name, mapLump) == 0) return true;
	}
	return false;
}

uint32_t SpriteKey(const char* name)
{
	uint32_t key = 0;
	for (int i = 0; i < 4 && name[i] != 0; i++)
	{
		key |= uint32_t(uint8_t(name[i])) << (8 * i);
	}
	return key;
}
} // namespace

void FTextureManager::Init()
{
	DeleteAll();
	// ResetTable left a null texture at index 0; the real one has a picture
	// so that everything drawing it gets a size.
	auto nullTexture = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(CreateEmptyTexture()), "", TexUse_Null);
	nullTexture->SetID(FTextureID(0));
	Entries[0].Texture = std::move(nullTexture);

	auto placeholder = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(CreateEmptyTexture()), "", TexUse_Override);
	placeholder->SetSize(1, 1);
	AddGameTexture(std::move(placeholder));

	for (const bool vertical : { false, true })
	{
		for (const bool reverse : { false, true })
		{
			AddGameTexture(std::unique_ptr<FGameTexture>(CreateShaderTexture(vertical, reverse)));
		}
	}
	for (const char* name : { "AnimTextureFrame1", "AnimTextureFrame2" })
	{
		const FTextureID id = AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<AnimTexture>(), name, TexUse_Override));
		// Movie frames are never upscaled: decided by hand.
		GetGameTexture(id)->SetUpscaleFlag(2);
	}
}

const TArray<int>& FTextureManager::LumpsOfFile(int wadnum) const
{
	static const TArray<int> none;
	return wadnum >= 0 && unsigned(wadnum) < FileLumps.Size() ? FileLumps[unsigned(wadnum)] : none;
}

void FTextureManager::AddTextures(void (*progress)(), void (*checkForHacks)(BuildInfo&), void (*customTextureHandler)())
{
	ProgressCallback = progress;
	FMultipatchTextureBuilder build(*this, progress, checkForHacks);

	// Lumps moved out of a folder count as part of a later file than the one
	// they sit in, so the files' lumps come from one walk of the directory.
	FileLumps.Clear();
	FileLumps.Resize(unsigned(fileSystem.GetNumFiles()));
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		const int file = fileSystem.GetFileContainer(lump);
		if (file >= 0 && unsigned(file) < FileLumps.Size())
		{
			FileLumps[unsigned(file)].Push(lump);
		}
	}

	for (int file = 0; file < fileSystem.GetNumFiles(); file++)
	{
		AddTexturesForWad(file, build);
	}
	build.ResolveAllPatches();

	// Custom textures form a range of their own.
	FileRangeStarts.Push(NumTextures());
	if (customTextureHandler != nullptr)
	{
		customTextureHandler();
	}
	FileRangeStarts.Push(NumTextures());

	const FTextureID fallback = CheckForTexture("-NOFLAT-", TexUse_Override, 0);
	if (fallback.Exists())
	{
		FallbackTexture = fallback;
	}
	InitPalettedVersions();
	AdjustSpriteOffsets();

	const int count = NumTextures();
	for (int i = 0; i < count; i++)
	{
		GetGameTexture(FTextureID(i))->AddAutoMaterials();
	}

	GlPartTexture2 = CheckForTexture("glstuff/glpart2.png", TexUse_Graphic, TexLookup_AnyUseType);
	GlPartTexture = CheckForTexture("glstuff/glpart.png", TexUse_Graphic, TexLookup_AnyUseType);
	MirrorSurfaceTexture = CheckForTexture("glstuff/mirror.png", TexUse_Graphic, TexLookup_AnyUseType);

	AddLocalizedVariants();
	for (int i = 0; i < NumTextures(); i++)
	{
		GetGameTexture(FTextureID(i))->SetID(FTextureID(i));
	}
	FileLumps.Clear();
	ProgressCallback = nullptr;
}

void FTextureManager::AddTexturesForWad(int wadnum, FMultipatchTextureBuilder& build)
{
	const int start = NumTextures();
	FileRangeStarts.Push(start);

	AddGroup(wadnum, FileSys::ns_sprites, TexUse_Sprite);
	AddGroup(wadnum, FileSys::ns_patches, TexUse_WallPatch);
	LoadTextureX(wadnum, build);
	AddGroup(wadnum, FileSys::ns_flats, TexUse_Flat);
	AddGroup(wadnum, FileSys::ns_textures, TexUse_Override);

	const bool baseGame = IsBaseGameFile(wadnum);
	for (const int lump : LumpsOfFile(wadnum))
	{
		const char* name = fileSystem.GetFileShortName(lump);
		const int ns = fileSystem.GetFileNamespace(lump);
		ETextureType useType = TexUse_Graphic;
		if (ns == FileSys::ns_graphics)
		{
			if (fileSystem.CheckNumForName(name, FileSys::ns_graphics) != lump && !(baseGame && IsBaseFontGlyph(name)))
			{
				continue;
			}
		}
		else if (ns == FileSys::ns_global)
		{
			if ((fileSystem.GetFileFlags(lump) & FileSys::ENTRYF_PATHNAME) != 0 || name[0] == 0 || IsMapLumpName(name))
			{
				continue;
			}
			if (fileSystem.CheckNumForName(name, FileSys::ns_graphics) == lump)
			{
				// Already made as a wall patch of the same name.
				if (CheckForTexture(name, TexUse_WallPatch, 0).Exists())
				{
					continue;
				}
			}
			else if (!(baseGame && IsBaseFontGlyph(name)))
			{
				continue;
			}
		}
		else if (ns >= FileSys::ns_firstskin)
		{
			if (fileSystem.CheckNumForName(name, ns) != lump)
			{
				continue;
			}
			useType = TexUse_SkinGraphic;
		}
		else
		{
			continue;
		}
		FImageSource* image = FImageSource::GetImage(lump, false);
		if (image != nullptr)
		{
			AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), name, useType));
		}
	}

	LoadTextureDefs(wadnum, "TEXTURES", build);
	LoadTextureDefs(wadnum, "HIRESTEX", build);
	AddHiresTextures(wadnum);
	SortTexturesByType(start, NumTextures());
}

void FTextureManager::AddGroup(int wadnum, int ns, ETextureType usetype)
{
	for (const int lump : LumpsOfFile(wadnum))
	{
		const char* name = fileSystem.GetFileShortName(lump);
		if (fileSystem.GetFileNamespace(lump) == ns)
		{
			// The last lump of a name wins, at the place of the file it
			// comes from.
			if (fileSystem.CheckNumForName(name, ns) == lump)
			{
				CreateTexture(lump, usetype);
			}
			if (ProgressCallback != nullptr) ProgressCallback();
		}
		else if (ns == FileSys::ns_flats && (fileSystem.GetFileFlags(lump) & FileSys::ENTRYF_POSSIBLEFLAT) != 0)
		{
			if (fileSystem.CheckNumForName(name, ns) < lump)
			{
				CreateTexture(lump, TexUse_Flat);
			}
			if (ProgressCallback != nullptr) ProgressCallback();
		}
	}
}

void FTextureManager::AddPatches(int lumpnum)
{
	const FileSys::FileData data = fileSystem.ReadFile(lumpnum);
	// A lump too short for its own count, or a count with the top bit set,
	// holds no names.
	if (data.size() < 4)
	{
		return;
	}
	const uint8_t* bytes = data.bytes();
	const uint32_t declared = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
	if ((declared & 0x80000000u) != 0)
	{
		return;
	}
	const uint64_t count = std::min<uint64_t>(declared, (data.size() - 4) / 8);
	for (uint64_t i = 0; i < count; i++)
	{
		char name[9];
		memcpy(name, bytes + 4 + i * 8, 8);
		name[8] = 0;
		if (CheckForTexture(name, TexUse_WallPatch, 0).GetIndex() == -1)
		{
			const int patch = fileSystem.CheckNumForName(name, FileSys::ns_patches);
			if (patch >= 0)
			{
				CreateTexture(patch, TexUse_WallPatch);
			}
		}
		if (ProgressCallback != nullptr) ProgressCallback();
	}
}

void FTextureManager::LoadTextureX(int wadnum, FMultipatchTextureBuilder& build)
{
	const int pnames = fileSystem.CheckNumForName("PNAMES", FileSys::ns_global, wadnum, false);
	if (pnames < 0)
	{
		return;
	}
	if (fileSystem.GetFileContainer(pnames) == wadnum)
	{
		AddPatches(pnames);
	}
	const int texture1 = fileSystem.CheckNumForName("TEXTURE1", FileSys::ns_global, wadnum, true);
	const int texture2 = fileSystem.CheckNumForName("TEXTURE2", FileSys::ns_global, wadnum, true);
	build.AddTexturesLumps(texture1, texture2, pnames);
}

void FTextureManager::LoadTextureDefs(int wadnum, const char* lumpname, FMultipatchTextureBuilder& build)
{
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump(lumpname, &lastLump)) != -1)
	{
		if (fileSystem.GetFileContainer(lump) == wadnum)
		{
			ParseTextureDef(lump, build);
		}
	}
}

void FTextureManager::AddHiresTextures(int wadnum)
{
	for (const int lump : LumpsOfFile(wadnum))
	{
		if (fileSystem.GetFileNamespace(lump) != FileSys::ns_hires)
		{
			continue;
		}
		const char* name = fileSystem.GetFileShortName(lump);
		if (fileSystem.CheckNumForName(name, FileSys::ns_hires) != lump)
		{
			continue;
		}
		TArray<FTextureID> list;
		ListTextures(name, list, false);
		FImageSource* image = FImageSource::GetImage(lump, false);
		if (list.Size() == 0)
		{
			if (image != nullptr)
			{
				AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), name, TexUse_Override));
			}
		}
		else if (image != nullptr)
		{
			for (const FTextureID& id : list)
			{
				ReplaceTexture(id, MakeReplacement(image, *GetGameTexture(id)));
			}
		}
		if (ProgressCallback != nullptr) ProgressCallback();
	}
}

void FTextureManager::SortTexturesByType(int start, int end)
{
	// The file's textures always sit at the heads of their chains.
	for (int32_t& head : HashHeads)
	{
		while (head >= start)
		{
			head = Entries[size_t(head)].NextInBucket;
		}
	}
	std::vector<std::unique_ptr<FGameTexture>> newest;
	for (int i = start; i < end; i++)
	{
		newest.push_back(std::move(Entries[size_t(i)].Texture));
	}
	Entries.resize(size_t(start));
	AnimTranslation.Resize(unsigned(start));
	textureCount = start;

	static const ETextureType order[] = { TexUse_Sprite, TexUse_Null, TexUse_FirstDefined, TexUse_WallPatch, TexUse_Wall,
		TexUse_Flat, TexUse_Override, TexUse_Graphic, TexUse_SkinGraphic };
	for (const ETextureType use : order)
	{
		for (auto& texture : newest)
		{
			if (texture != nullptr && texture->GetUseType() == use)
			{
				AddGameTexture(std::move(texture), true);
			}
		}
	}
	for (auto& texture : newest)
	{
		if (texture != nullptr)
		{
			Printf("Texture %s has unknown type!\n", texture->GetName().GetChars());
			AddGameTexture(std::move(texture), true);
		}
	}
}

void FTextureManager::InitPalettedVersions()
{
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("PALVERS", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetString())
		{
			const FTextureID pic1 = CheckForTexture(sc.TokenText, TexUse_Any, TexLookup_AnyUseType);
			if (pic1.GetIndex() < 1)
			{
				sc.ScriptMessage("Unknown texture %s to replace", sc.TokenText);
			}
			sc.MustGetString();
			const FTextureID pic2 = CheckForTexture(sc.TokenText, TexUse_Any, TexLookup_AnyUseType);
			if (pic2.GetIndex() <= 0)
			{
				sc.ScriptMessage("Unknown texture %s to use as paletted replacement", sc.TokenText);
			}
			if (pic1.GetIndex() > 0 && pic2.GetIndex() > 0)
			{
				SetPalettedVariant(pic1, pic2);
			}
		}
	}
}

void FTextureManager::AdjustSpriteOffsets()
{
	const int lastBaseFile = fileSystem.lastIwadFile;
	TArray<uint32_t> replaced;
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		const int file = fileSystem.GetFileContainer(lump);
		if (file > lastBaseFile)
		{
			break;
		}
		if (!IsBaseGameFile(file) || fileSystem.GetFileNamespace(lump) != FileSys::ns_sprites)
		{
			continue;
		}
		const char* name = fileSystem.GetFileShortName(lump);
		const FTextureID id = CheckForTexture(name, TexUse_Sprite, 0);
		if (id.GetIndex() <= 0)
		{
			continue;
		}
		const FTexture* base = GetGameTexture(id)->GetTexture();
		if (base != nullptr && base->GetSourceLump() >= 0 && fileSystem.GetFileContainer(base->GetSourceLump()) > lastBaseFile)
		{
			const uint32_t key = SpriteKey(name);
			if (replaced.Find(key) == replaced.Size())
			{
				replaced.Push(key);
			}
		}
	}

	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("SPROFS", &lastLump)) != -1)
	{
		const int definingFile = fileSystem.GetFileContainer(lump);
		FScanner sc(lump);
		sc.SetCMode(true);
		while (sc.GetString())
		{
			const FTextureID id = CheckForTexture(sc.TokenText, TexUse_Sprite, TexLookup_AnyUseType);
			sc.MustGetStringName(",");
			sc.MustGetNumber();
			const int x = sc.Number;
			sc.MustGetStringName(",");
			sc.MustGetNumber();
			const int y = sc.Number;
			bool iwadOnly = false;
			bool forced = false;
			if (sc.CheckString(","))
			{
				sc.MustGetString();
				iwadOnly = sc.Compare("iwad") || sc.Compare("iwadforced");
				forced = sc.Compare("iwadforced");
			}
			if (id.GetIndex() < 1)
			{
				continue;
			}
			FGameTexture* texture = GetGameTexture(id);
			const FTexture* base = texture->GetTexture();
			const int source = base != nullptr ? base->GetSourceLump() : -1;
			if (source < 0 || source >= fileSystem.GetNumEntries())
			{
				continue;
			}
			const int sourceFile = fileSystem.GetFileContainer(source);
			if (iwadOnly ? !IsBaseGameFile(sourceFile) : sourceFile != definingFile)
			{
				continue;
			}
			if (IsBaseGameFile(sourceFile) && iwadOnly && !forced &&
				replaced.Find(SpriteKey(texture->GetName().GetChars())) < replaced.Size())
			{
				continue;
			}
			texture->SetOffsets(1, int16_t(x), int16_t(y));
		}
	}
}

void FTextureManager::AddLocalizedVariants()
{
	std::vector<FileSys::FolderEntry> content;
	fileSystem.GetFilesInFolder("localized/textures/", content, false);
	for (const FileSys::FolderEntry& entry : content)
	{
		const char* fullName = entry.name;
		const TArray<FString, FString> pieces = FString(fullName).Split(".", FString::SkipEmpty);
		static const char* const pictureExtensions[] = { "png", "jpg", "gfx", "tga", "lmp" };
		bool plainPicture = pieces.Size() < 2;
		if (pieces.Size() == 2)
		{
			for (const char* extension : pictureExtensions)
			{
				plainPicture = plainPicture || pieces[1].CompareNoCase(extension) == 0;
			}
		}
		if (plainPicture)
		{
			Printf("%s contains no language IDs and will be ignored\n", fullName);
			continue;
		}
		const FString base = ExtractFileBase(pieces[0].GetChars());
		const FTextureID original = CheckForTexture(base.GetChars(), TexUse_Graphic, TexLookup_AnyUseType);
		if (original.GetIndex() <= 0)
		{
			Printf("Unknown texture %s for localized variant %s\n", pieces[0].GetChars(), fullName);
			continue;
		}
		const FTextureID localized = CheckForTexture(fullName, TexUse_Graphic, TexLookup_AnyUseType);
		if (localized.GetIndex() < 1)
		{
			Printf("%s is not a texture\n", fullName);
			continue;
		}
		const FGameTexture* originalTexture = GetGameTexture(original);
		const FGameTexture* localizedTexture = GetGameTexture(localized);
		if (originalTexture->GetDisplayWidth() != localizedTexture->GetDisplayWidth() ||
			originalTexture->GetDisplayHeight() != localizedTexture->GetDisplayHeight())
		{
			Printf("Localized texture %s must be the same size as the one it replaces\n", fullName);
			continue;
		}
		FString languages = pieces[1];
		languages.ToLower();
		for (const FString& language : languages.Split("-", FString::SkipEmpty))
		{
			if (language.Len() != 2 && language.Len() != 3)
			{
				Printf("Invalid language ID in texture %s\n", fullName);
				continue;
			}
			const uint32_t code = uint32_t(uint8_t(language[0])) | uint32_t(uint8_t(language[1])) << 8 |
				(language.Len() == 3 ? uint32_t(uint8_t(language[2])) << 16 : 0);
			AddLocalizedVariant(original.GetIndex(), code, localized.GetIndex());
		}
	}
}

int FTextureManager::CountLumpTextures(int lumpnum)
{
	if (lumpnum < 0 || fileSystem.FileLength(lumpnum) < 4)
	{
		return 0;
	}
	uint8_t bytes[4];
	FileSys::FileReader reader = fileSystem.OpenFileReader(lumpnum, FileSys::READERKIND_WINDOW, 0);
	if (reader.Read(bytes, 4) != 4)
	{
		return 0;
	}
	const int32_t count = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
	return count < 0 ? 0 : count;
}

int FTextureManager::CountTexturesX()
{
	int64_t count = 0;
	for (int file = 0; file < fileSystem.GetNumFiles(); file++)
	{
		const int pnames = fileSystem.CheckNumForName("PNAMES", FileSys::ns_global, file, false);
		if (pnames < 0)
		{
			continue;
		}
		if (fileSystem.GetFileContainer(pnames) == file)
		{
			count += CountLumpTextures(pnames);
		}
		count += CountLumpTextures(fileSystem.CheckNumForName("TEXTURE1", FileSys::ns_global, file, true)) - 1;
		count += CountLumpTextures(fileSystem.CheckNumForName("TEXTURE2", FileSys::ns_global, file, true)) - 1;
	}
	return int(std::min<int64_t>(count, INT32_MAX));
}

int FTextureManager::GuesstimateNumTextures()
{
	int64_t count = 0;
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		switch (fileSystem.GetFileNamespace(lump))
		{
		case FileSys::ns_sprites:
		case FileSys::ns_flats:
		case FileSys::ns_textures:
		case FileSys::ns_hires:
		case FileSys::ns_patches:
		case FileSys::ns_graphics:
			count++;
			break;
		default:
			if ((fileSystem.GetFileFlags(lump) & FileSys::ENTRYF_POSSIBLEFLAT) != 0)
			{
				count++;
			}
			break;
		}
	}
	return int(std::min<int64_t>(count + CountTexturesX(), INT32_MAX));
}
