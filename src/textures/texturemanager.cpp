#include "textures.h"

#include <cstring>
#include <strings.h>

FTextureManager TexMan;

FTextureManager::FTextureManager()
{
	DeleteAll();
}

void FTextureManager::DeleteAll()
{
	textures.clear();
	// Index 0 stays the null texture so that id 0 always means "draw nothing".
	textures.push_back(std::make_unique<FGameTexture>("-", ETextureType::Null));
}

FTextureID FTextureManager::AddGameTexture(std::unique_ptr<FGameTexture> texture)
{
	if (texture == nullptr)
	{
		return FTextureID(-1);
	}
	textures.push_back(std::move(texture));
	return FTextureID(int(textures.size()) - 1);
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
