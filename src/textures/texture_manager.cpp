#include "textures/textures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "textures/anim_texture.h"
#include "textures/color_tables.h"
#include "textures/sprite_frames.h"
#include "textures/upscalers/upscale.h"
#include "utility/string_table.h"
#include "utility/superfasthash.h"

TArray<SpriteFrameRecord> SpriteFrameRecords;

FTextureManager TexMan;

namespace
{
// Game textures owned elsewhere (fonts, for one) may be destroyed after the
// manager at exit; their lump links went with it.
bool managerAlive = false;
} // namespace
int (*OkForLocalization)(FTextureID texture, const char* name) = nullptr;

// Any address no texture can have: a link to it means "probed, no picture".
FGameTexture* const FTextureManager::NoPicture = reinterpret_cast<FGameTexture*>(intptr_t(-1));

FTextureID FTextureID::operator+(int offset) const
{
	if (texnum <= 0)
	{
		return *this;
	}
	const int64_t sum = int64_t(texnum) + offset;
	if (sum < 0 || sum >= texManager.NumTextures())
	{
		return FTextureID(-1);
	}
	return FTextureID(int(sum));
}

static unsigned NameBucket(const char* name)
{
	return SuperFastHashI(name, strlen(name)) % unsigned(FTextureManager::HASH_SIZE);
}

FTextureManager::FTextureManager()
{
	for (int i = 0; i < 2048; i++)
	{
		// Truncated, not rounded: the warp effect's stored tables were made so.
		WarpSineTable[i] = int16_t(std::sin(i * M_PI / 1024) * 16384);
	}
	// The image arena may not be constructed yet when the global manager is.
	ResetTable();
	if (this == &TexMan) managerAlive = true;
}

FTextureManager::~FTextureManager()
{
	Entries.clear();
	if (this == &TexMan) managerAlive = false;
}

void FTextureManager::DeleteAll()
{
	ResetTable();
	// The textures are gone, so nothing refers to the image sources or the
	// tile pixels any more.
	FImageSource::ClearImages();
	BuildTilePixels.Clear();
	// Sprite frames name textures of the table just dropped.
	SpriteFrameRecords.Clear();
	Colorizations.Clear();
}

TArray<uint8_t>& FTextureManager::GetNewBuildTileData()
{
	BuildTilePixels.Push(std::make_unique<TArray<uint8_t>>());
	return *BuildTilePixels.Last();
}

void FTextureManager::SetPalettedVariant(FTextureID id, FTextureID variant)
{
	if (InTable(id))
	{
		Entries[size_t(id.GetIndex())].PalettedVariant = InTable(variant) ? variant.GetIndex() : -1;
	}
}

int FTextureManager::GetPalettedVariant(FTextureID id) const
{
	return InTable(id) ? Entries[size_t(id.GetIndex())].PalettedVariant : -1;
}

void FTextureManager::ResetTable()
{
	Entries.clear();
	AnimTranslation.Clear();
	FileRangeStarts.Clear();
	// Every lump link pointed into the table just emptied.
	LumpTextures.clear();
	std::fill(std::begin(HashHeads), std::end(HashHeads), -1);
	FallbackTexture = FTextureID(0);
	textureCount = 0;
	// Index 0 stays the null texture so that id 0 always means "draw nothing".
	AddGameTexture(std::make_unique<FGameTexture>("-", ETextureType::Null));
}

FTextureID FTextureManager::AddGameTexture(std::unique_ptr<FGameTexture> texture, bool addToHash)
{
	if (texture == nullptr)
	{
		return FTextureID(-1);
	}
	if (texture->GetTexture() != nullptr)
	{
		calcShouldUpscale(texture.get());
	}
	const int index = int(Entries.size());
	TexTableEntry entry;
	const char* name = texture->GetName().GetChars();
	if (addToHash && name[0] != '\0')
	{
		const unsigned bucket = NameBucket(name);
		entry.NextInBucket = HashHeads[bucket];
		HashHeads[bucket] = index;
	}
	texture->SetID(FTextureID(index));
	entry.Texture = std::move(texture);
	Entries.push_back(std::move(entry));
	AnimTranslation.Push(index);
	textureCount = int32_t(Entries.size());
	return FTextureID(index);
}

void FTextureManager::ReplaceTexture(FTextureID id, std::unique_ptr<FGameTexture> newTexture)
{
	if (!InTable(id) || newTexture == nullptr)
	{
		return;
	}
	TexTableEntry& entry = Entries[size_t(id.GetIndex())];
	std::unique_ptr<FGameTexture> old = std::move(entry.Texture);
	if (newTexture->GetTexture() != nullptr)
	{
		calcShouldUpscale(newTexture.get());
	}
	newTexture->SetName(old->GetName().GetChars());
	newTexture->SetUseType(old->GetUseType());
	newTexture->SetID(id);
	entry.Texture = std::move(newTexture);
	old->SetName("");
	AddGameTexture(std::move(old));
}

FTextureID FTextureManager::CreateTexture(int lump, ETextureType useType)
{
	if (lump < 0 || lump >= fileSystem.GetNumEntries())
	{
		return FTextureID(-1);
	}
	FImageSource* image = FImageSource::GetImage(lump, useType == TexUse_Flat);
	if (image == nullptr)
	{
		const int container = fileSystem.GetFileContainer(lump);
		Printf("\x1c" "IInvalid data encountered for texture %s:%s\n",
			container >= 0 ? fileSystem.GetResourceFileFullName(container) : "",
			fileSystem.GetFileFullName(lump));
		return FTextureID(-1);
	}
	auto texture = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), fileSystem.GetFileShortName(lump), useType);
	if (useType == TexUse_Flat)
	{
		const int width = image->GetWidth();
		const int height = image->GetHeight();
		// High-resolution flats of old ports were drawn at the 64 x 64 world
		// size of a normal flat.
		int scale = 0;
		if (width == 128 && height == 128) scale = 2;
		else if (width == 256 && height == 256) scale = 4;
		if (scale != 0)
		{
			texture->SetScale(float(scale), float(scale));
			texture->SetDisplaySize(float(width / scale), float(height / scale));
			texture->SetFlags(GTex_WorldPanning);
		}
	}
	return AddGameTexture(std::move(texture));
}

FTextureID FTextureManager::CheckForTexture(const char* name, ETextureType use, unsigned flags) const
{
	if (name == nullptr || name[0] == '\0')
	{
		return FTextureID(-1);
	}
	if (strcmp(name, "-") == 0)
	{
		return FTextureID(0);
	}
	int candidate = -1;
	ETextureType candidateUse = TexUse_Null;
	for (int i = HashHeads[NameBucket(name)]; i >= 0; i = Entries[size_t(i)].NextInBucket)
	{
		const FGameTexture& texture = *Entries[size_t(i)].Texture;
		if (strcasecmp(texture.GetName().GetChars(), name) != 0)
		{
			continue;
		}
		if ((flags & TexLookup_ShortNamesOnly) != 0 && (texture.GetFlags() & GTex_FullName) != 0)
		{
			continue;
		}
		const ETextureType texUse = texture.GetUseType();
		if (use == TexUse_Any)
		{
			if ((flags & TexLookup_Unfiltered) != 0) return FTextureID(i);
			if (texUse == TexUse_FirstDefined && (flags & TexLookup_AllowFirstDefined) == 0) return FTextureID(0);
			if (texUse == TexUse_SkinGraphic && (flags & TexLookup_AllowSkinGraphic) == 0) return FTextureID(0);
			if (texUse == TexUse_Null) return FTextureID(0);
			return FTextureID(i);
		}
		if (texUse == use || (texUse == TexUse_Override && (flags & TexLookup_AllowOverride) != 0))
		{
			return FTextureID(i);
		}
		if (use == TexUse_Wall)
		{
			// TEXTURE1's first texture only marks where the list starts and
			// draws as no texture.
			if (texUse == TexUse_FirstDefined)
			{
				return FTextureID((flags & TexLookup_AllowFirstDefined) != 0 ? i : 0);
			}
			if (texUse == TexUse_Null) return FTextureID(0);
		}
		// A graphic is the weakest stand-in: any other kind found later in the
		// chain takes its place.
		if (candidateUse == TexUse_Null ||
			(candidateUse == TexUse_Graphic && texUse != TexUse_Graphic && texUse != TexUse_Null))
		{
			candidate = i;
			candidateUse = texUse;
		}
	}
	if (use != TexUse_Any && (flags & TexLookup_AnyUseType) != 0 && candidate >= 0)
	{
		if ((flags & TexLookup_Unfiltered) != 0) return FTextureID(candidate);
		if (candidateUse == TexUse_Null) return FTextureID(0);
		if (candidateUse == TexUse_FirstDefined && (flags & TexLookup_AllowFirstDefined) == 0) return FTextureID(0);
		return FTextureID(candidate);
	}
	if ((flags & TexLookup_ShortNamesOnly) == 0 && (strchr(name, '/') != nullptr || (flags & TexLookup_PathLookup) != 0))
	{
		// Only lumps of the loaded resource files: a path never reaches the
		// operating system's file system.
		const int lump = fileSystem.CheckNumForFullName(name, false, 0, false);
		if (lump >= 0)
		{
			FGameTexture* linked = GetLinkedTexture(lump);
			if (linked == NoPicture) return FTextureID(-1);
			if (linked != nullptr) return linked->GetID();
			if ((flags & TexLookup_NoCreate) != 0) return FTextureID(-1);
			// Textures made on demand belong to the table, which a lookup on a
			// const manager may still grow.
			auto* self = const_cast<FTextureManager*>(this);
			FImageSource* image = FImageSource::GetImage(lump, false);
			if (image != nullptr)
			{
				auto texture = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), "", TexUse_Override);
				FGameTexture* made = texture.get();
				made->AddAutoMaterials();
				const FTextureID id = self->AddGameTexture(std::move(texture));
				self->SetLinkedTexture(lump, made);
				return id;
			}
			self->SetLinkedTexture(lump, NoPicture);
		}
	}
	if ((flags & TexLookup_NoAliases) == 0)
	{
		if (const int32_t* alias = Aliases.CheckKey(FName(name)))
		{
			return FTextureID(*alias);
		}
	}
	return FTextureID(-1);
}

int FTextureManager::ListTextures(const char* name, TArray<FTextureID>& list, bool listAll) const
{
	if (name == nullptr || name[0] == '\0' || strcmp(name, "-") == 0)
	{
		return 0;
	}
	for (int i = HashHeads[NameBucket(name)]; i >= 0; i = Entries[size_t(i)].NextInBucket)
	{
		const FGameTexture& texture = *Entries[size_t(i)].Texture;
		if (strcasecmp(texture.GetName().GetChars(), name) != 0 || texture.GetUseType() == TexUse_Null)
		{
			continue;
		}
		bool listed = false;
		if (!listAll)
		{
			for (const FTextureID& known : list)
			{
				const FGameTexture* other = GetGameTexture(known);
				if (other != nullptr && other->GetUseType() == texture.GetUseType())
				{
					listed = true;
					break;
				}
			}
		}
		if (!listed)
		{
			list.Push(FTextureID(i));
		}
	}
	return int(list.Size());
}

FGameTexture* FTextureManager::GetGameTexture(FTextureID id) const
{
	if (!InTable(id))
	{
		return nullptr;
	}
	return Entries[size_t(id.GetIndex())].Texture.get();
}

FGameTexture* FTextureManager::GetTranslatedGameTexture(FTextureID id) const
{
	if (!InTable(id))
	{
		return nullptr;
	}
	return GetGameTexture(FTextureID(AnimTranslation[unsigned(id.GetIndex())]));
}

FGameTexture* FTextureManager::GetLinkedTexture(int lump) const
{
	auto found = LumpTextures.find(lump);
	return found != LumpTextures.end() ? found->second : nullptr;
}

void FTextureManager::UnlinkTexture(int lump, const FGameTexture* texture)
{
	if (this == &TexMan && !managerAlive)
	{
		return;
	}
	auto found = LumpTextures.find(lump);
	if (found != LumpTextures.end() && found->second == texture)
	{
		LumpTextures.erase(found);
	}
}

void FTextureManager::SetLinkedTexture(int lump, FGameTexture* texture)
{
	if (texture == nullptr)
	{
		LumpTextures.erase(lump);
		return;
	}
	LumpTextures[lump] = texture;
}

FTextureID FTextureManager::GetTextureID(const char* name, ETextureType useType, unsigned flags) const
{
	if (name == nullptr || name[0] == '\0')
	{
		return FTextureID(0);
	}
	const FTextureID id = CheckForTexture(name, useType, flags | TexLookup_AnyUseType);
	if (id.Exists())
	{
		return id;
	}
	Printf("Unknown texture: \"%s\"\n", name);
	return FallbackTexture;
}

bool FTextureManager::AreTexturesCompatible(FTextureID a, FTextureID b) const
{
	const FGameTexture* first = GetGameTexture(a);
	const FGameTexture* second = GetGameTexture(b);
	if (first == nullptr || second == nullptr || first->GetUseType() != second->GetUseType())
	{
		return false;
	}
	for (unsigned i = 0; i + 1 < FileRangeStarts.Size(); i++)
	{
		if (a.GetIndex() >= FileRangeStarts[i] && a.GetIndex() < FileRangeStarts[i + 1])
		{
			return b.GetIndex() >= FileRangeStarts[i] && b.GetIndex() < FileRangeStarts[i + 1];
		}
	}
	return false;
}

void FTextureManager::AddAlias(const char* name, int index)
{
	if (index < 0 || index >= NumTextures())
	{
		return;
	}
	Aliases[FName(name)] = index;
}

void FTextureManager::Listaliases() const
{
	TArray<FString> lines;
	for (const auto& pair : Aliases)
	{
		const FGameTexture* texture = GetGameTexture(FTextureID(pair.Value));
		FString line;
		line.Format("%s -> %s%s", pair.Key.GetChars(), texture != nullptr ? texture->GetName().GetChars() : "(null)",
			texture != nullptr && texture->GetUseType() == TexUse_Null ? ", null" : "");
		lines.Push(line);
	}
	std::sort(lines.begin(), lines.end(),
		[](const FString& a, const FString& b) { return strcasecmp(a.GetChars(), b.GetChars()) < 0; });
	for (const FString& line : lines)
	{
		Printf("%s\n", line.GetChars());
	}
}

void FTextureManager::FlushAll()
{
	for (size_t i = Entries.size(); i-- > 0;)
	{
		FGameTexture* texture = Entries[i].Texture.get();
		texture->CleanHardwareData(true);
		texture->SetSoftwareTexture(nullptr);
		calcShouldUpscale(texture);
	}
}

void FTextureManager::SetTranslation(FTextureID from, FTextureID to)
{
	if (from.GetIndex() < 0 || unsigned(from.GetIndex()) >= AnimTranslation.Size())
	{
		return;
	}
	AnimTranslation[unsigned(from.GetIndex())] = InTable(to) ? to.GetIndex() : from.GetIndex();
}

static uint32_t LanguageCode()
{
	FBaseCVar* language = FindCVar("language", nullptr);
	FString value = language != nullptr ? language->GetHumanString() : FString();
	if (value.Len() != 2 && value.Len() != 3)
	{
		value = "enu";
	}
	const char* text = value.GetChars();
	return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16;
}

void FTextureManager::AddLocalizedVariant(int index, uint32_t languageCode, int variant)
{
	if (!InTable(FTextureID(index)) || !InTable(FTextureID(variant)))
	{
		return;
	}
	LocalizedVariants[uint64_t(languageCode) << 32 | uint32_t(index)] = variant;
	Entries[size_t(index)].EntryFlags |= 1;
}

int FTextureManager::ResolveLocalizedTexture(int index) const
{
	if (LocalizedVariants.empty())
	{
		return index;
	}
	const uint32_t code = LanguageCode();
	auto found = LocalizedVariants.find(uint64_t(code) << 32 | uint32_t(index));
	if (found != LocalizedVariants.end()) return found->second;
	found = LocalizedVariants.find(uint64_t(code & 0xFFFF) << 32 | uint32_t(index));
	if (found != LocalizedVariants.end()) return found->second;
	return index;
}

FTextureID FTextureManager::GetRawTexture(FTextureID id, bool dontLookup)
{
	if (!InTable(id))
	{
		return id;
	}
	TexTableEntry& entry = Entries[size_t(id.GetIndex())];
	if (entry.RawTexture >= 0) return FTextureID(entry.RawTexture);
	if (dontLookup) return id;
	FGameTexture* texture = entry.Texture.get();
	FTexture* base = texture->GetTexture();
	FImageSource* image = base != nullptr ? base->GetSourceImage() : nullptr;
	if (texture->GetUseType() != TexUse_Wall || image == nullptr || image->AllowsRawUse() ||
		texture->GetDisplayWidth() != float(base->GetTexelWidth()) || texture->GetDisplayHeight() != float(base->GetTexelHeight()))
	{
		entry.RawTexture = id.GetIndex();
		return id;
	}
	// Only single-part composites deny raw use; their part is drawn as it
	// is when it has the texture's size.
	FImageSource* part = image->GetFirstPartImage();
	if (part == nullptr || part->GetWidth() != base->GetTexelWidth() || part->GetHeight() != base->GetTexelHeight())
	{
		entry.RawTexture = id.GetIndex();
		return id;
	}
	auto raw = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(part), "", TexUse_Wall);
	// Nameless, so it enters no hash chain.
	const FTextureID rawId = AddGameTexture(std::move(raw));
	Entries[size_t(id.GetIndex())].RawTexture = rawId.GetIndex();
	Entries[size_t(rawId.GetIndex())].RawTexture = rawId.GetIndex();
	return rawId;
}

bool FTextureManager::OkForLocalization(FTextureID texture, const char* substitute, int mode) const
{
	if (substitute == nullptr || substitute[0] != '$')
	{
		return true;
	}
	uint32_t table = 0;
	if (LocalStrings.CheckString(substitute + 1, &table) == nullptr)
	{
		return true;
	}
	if (ResolveLocalizedTexture(texture.GetIndex()) != texture.GetIndex())
	{
		return true;
	}
	if (mode == 4)
	{
		return false;
	}
	// A text only in the default table was never translated, so the
	// graphic, drawn in the game's own language, is no worse.
	if ((table & 0xFF) == '*')
	{
		return true;
	}
	if (mode == 2)
	{
		return false;
	}
	const FGameTexture* found = GetGameTexture(texture);
	return found != nullptr && found->isUserContent();
}

FTextureID FTextureManager::GetFrontSkyLayer(FTextureID id)
{
	if (!InTable(id))
	{
		return id;
	}
	const int index = id.GetIndex();
	if (Entries[size_t(index)].FrontSkyLayer >= 0) return FTextureID(Entries[size_t(index)].FrontSkyLayer);
	FGameTexture* texture = Entries[size_t(index)].Texture.get();
	FTexture* base = texture->GetTexture();
	FImageSource* image = base != nullptr ? base->GetSourceImage() : nullptr;
	if (image == nullptr || !image->SupportRemap0() || texture->GetUseType() != TexUse_Wall || texture->useWorldPanning() ||
		texture->GetTexelTopOffset() != 0 || texture->GetDisplayWidth() != float(base->GetTexelWidth()) ||
		texture->GetDisplayHeight() != float(base->GetTexelHeight()))
	{
		Entries[size_t(index)].FrontSkyLayer = index;
		return id;
	}
	auto layerTexture = std::make_unique<FImageTexture>(image);
	layerTexture->SetKeepIndexZero(true);
	auto layer = std::make_unique<FGameTexture>(std::move(layerTexture), texture->GetName().GetChars(), texture->GetUseType());
	// Kept out of the hash so that a name lookup still finds the sky itself.
	const FTextureID layerId = AddGameTexture(std::move(layer), false);
	Entries[size_t(index)].FrontSkyLayer = layerId.GetIndex();
	Entries[size_t(layerId.GetIndex())].FrontSkyLayer = layerId.GetIndex();
	return layerId;
}

FImageCollection::FImageCollection(const char** names, int count)
{
	for (int i = 0; i < count; i++)
	{
		ImageMap.Push(texManager.CheckForTexture(names[i], TexUse_Any, TexLookup_AnyUseType));
	}
}

void FImageCollection::Init(const char** names, int count, ETextureType useType)
{
	ImageMap.Clear();
	Add(names, count, useType);
}

void FImageCollection::Add(const char** names, int count, ETextureType useType)
{
	for (int i = 0; i < count; i++)
	{
		ImageMap.Push(texManager.CheckForTexture(names[i], useType, TexLookup_AnyUseType));
	}
}

FGameTexture* FImageCollection::operator[](int index) const
{
	if (index < 0 || unsigned(index) >= ImageMap.Size() || ImageMap[unsigned(index)].GetIndex() < 0)
	{
		return nullptr;
	}
	return texManager.GetTranslatedGameTexture(ImageMap[unsigned(index)]);
}

CCMD(flushtextures)
{
	texManager.FlushAll();
}

CCMD(listtexturealiases)
{
	texManager.Listaliases();
}
