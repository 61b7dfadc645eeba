#include "textures/textures.h"

#include <cstring>
#include <strings.h>

#include "console/printf.h"
#include "textures/anim_texture.h"
#include "textures/color_tables.h"

FTextureManager TexMan;
int (*OkForLocalization)(FTextureID texture, const char* name) = nullptr;

FBitmap FTexture::GetBgraBitmap(const PalEntry* /*remap*/, int* trans)
{
	FBitmap bitmap(Width, Height);
	if (trans != nullptr)
	{
		*trans = Width > 0 && Height > 0 ? 1 : 0;
	}
	return bitmap;
}

int FTexture::DetermineTranslucency()
{
	const FBitmap bitmap = GetBgraBitmap(nullptr);
	for (int y = 0; y < bitmap.GetHeight(); y++)
	{
		const uint8_t* row = bitmap.GetPixels() + y * bitmap.GetPitch();
		for (int x = 0; x < bitmap.GetWidth(); x++)
		{
			if (row[x * 4 + 3] != 255)
			{
				return 1;
			}
		}
	}
	return 0;
}

TArray<uint8_t> FTexture::Get8BitPixels(bool alphatex)
{
	const FBitmap bitmap = GetBgraBitmap(nullptr);
	TArray<uint8_t> pixels;
	pixels.Resize(unsigned(bitmap.GetWidth() * bitmap.GetHeight()));
	unsigned n = 0;
	for (int y = 0; y < bitmap.GetHeight(); y++)
	{
		const uint8_t* pixel = bitmap.GetPixels() + y * bitmap.GetPitch();
		for (int x = 0; x < bitmap.GetWidth(); x++, pixel += 4, n++)
		{
			const int b = pixel[0];
			const int g = pixel[1];
			const int r = pixel[2];
			if (alphatex)
			{
				pixels[n] = uint8_t((r * 77 + g * 143 + b * 36) >> 8);
			}
			else
			{
				pixels[n] = pixel[3] < 128 ? 0 : RGB256k[(r >> 2) * 4096 + (g >> 2) * 64 + (b >> 2)];
			}
		}
	}
	return pixels;
}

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
	DeleteAll();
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
