#include "textures/textures.h"

#include <cstring>
#include <strings.h>

#include "console/printf.h"
#include "textures/anim_texture.h"
#include "textures/color_tables.h"

FTextureManager TexMan;
int (*OkForLocalization)(FTextureID texture, const char* name) = nullptr;

FGameTexture::FGameTexture(std::unique_ptr<FTexture> texture, const char* name, ETextureType useType)
	: base(std::move(texture)), name(name), useType(useType)
{
	if (base != nullptr)
	{
		displayWidth = float(base->GetTexelWidth());
		displayHeight = float(base->GetTexelHeight());
	}
}

FGameTexture::~FGameTexture() = default;

FTextureManager::FTextureManager()
{
	// The image arena may not be constructed yet when the global manager is.
	ResetTable();
}

void FTextureManager::Init()
{
	DeleteAll();
	for (const char* name : {"AnimTextureFrame1", "AnimTextureFrame2"})
	{
		AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<AnimTexture>(), name, ETextureType::Override));
	}
}

void FTextureManager::DeleteAll()
{
	ResetTable();
	// The textures are gone, so nothing refers to the image sources any more.
	FImageSource::ClearImages();
}

void FTextureManager::ResetTable()
{
	textures.clear();
	linkedTextures.clear();
	defaultTexture = FTextureID(0);
	// Index 0 stays the null texture so that id 0 always means "draw nothing".
	textures.push_back(std::make_unique<FGameTexture>("-", ETextureType::Null));
	textures.back()->SetID(FTextureID(0));
	textureCount = 1;
}

FTextureID FTextureManager::AddGameTexture(std::unique_ptr<FGameTexture> texture)
{
	if (texture == nullptr)
	{
		return FTextureID(-1);
	}
	textures.push_back(std::move(texture));
	const FTextureID id(int(textures.size()) - 1);
	textures.back()->SetID(id);
	textureCount = int32_t(textures.size());
	return id;
}

FTextureID FTextureManager::CheckForTexture(const char* name, ETextureType use, unsigned flags) const
{
	if (name == nullptr || name[0] == '\0')
	{
		return FTextureID(-1);
	}
	if (strcmp(name, "-") == 0 && (flags & TEXMAN_AllowSkins) == 0)
	{
		return FTextureID(0);
	}
	int otherUse = -1;
	// Newest first: a later definition replaces an earlier one of that name.
	for (size_t i = textures.size(); i-- > 1;)
	{
		const FGameTexture& texture = *textures[i];
		if (strcasecmp(texture.GetName().GetChars(), name) != 0)
		{
			continue;
		}
		if (use == ETextureType::Any || texture.GetUseType() == use)
		{
			return FTextureID(int(i));
		}
		if (otherUse < 0)
		{
			otherUse = int(i);
		}
	}
	if ((flags & TEXMAN_TryAny) != 0 && otherUse > 0)
	{
		return FTextureID(otherUse);
	}
	return FTextureID(-1);
}

FGameTexture* FTextureManager::GetGameTexture(FTextureID id) const
{
	const int index = id.GetIndex();
	if (index < 0 || size_t(index) >= textures.size())
	{
		return nullptr;
	}
	return textures[size_t(index)].get();
}

FGameTexture* FTextureManager::GetLinkedTexture(int lump) const
{
	auto found = linkedTextures.find(lump);
	return found != linkedTextures.end() ? found->second : nullptr;
}

void FTextureManager::SetLinkedTexture(int lump, FGameTexture* texture)
{
	if (texture == nullptr)
	{
		linkedTextures.erase(lump);
		return;
	}
	linkedTextures[lump] = texture;
}

FTextureID FTextureManager::GetTextureID(const char* name, ETextureType useType, unsigned flags) const
{
	if (name == nullptr || name[0] == '\0')
	{
		return FTextureID(0);
	}
	const FTextureID id = CheckForTexture(name, useType, flags);
	if (id.Exists())
	{
		return id;
	}
	Printf("Unknown texture: \"%s\"\n", name);
	return defaultTexture;
}
