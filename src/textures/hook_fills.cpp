// The texture manager's answers to the script runtime: texture values are ids
// into the texture table and colour values are RGB numbers, which scripts and
// savegames turn into names and back.

#include "textures/hook_fills.h"

#include "filesystem/filesystem.h"
#include "scripting/vm/resource_hooks.h"
#include "textures/texture_serializer.h"
#include "textures/textures.h"

namespace
{

void SerializeTexture(FSerializer& arc, const char* key, int& index)
{
	FTextureID texture(index);
	Serialize(arc, key, texture, nullptr);
	index = texture.GetIndex();
}

bool TextureName(int index, FString& name)
{
	const FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
	if (texture == nullptr)
	{
		return false;
	}
	name = texture->GetName();
	return true;
}

// The name a texture is found by again: a texture made for a lump goes by the
// lump's full name, any other by its own name.
FString TextureSaveName(FGameTexture* texture)
{
	const FTexture* pixels = texture->GetTexture();
	const int lump = pixels != nullptr ? pixels->GetSourceLump() : -1;
	if (lump >= 0 && TexMan.GetLinkedTexture(lump) == texture)
	{
		if (const char* lumpName = fileSystem.GetFileFullName(lump))
		{
			return lumpName;
		}
	}
	return texture->GetName();
}

bool TextureKeyText(int index, FString& text)
{
	FGameTexture* texture = index > 0 && index < TexMan.NumTextures() ? TexMan.GetGameTexture(FTextureID(index)) : nullptr;
	if (texture == nullptr)
	{
		return false;
	}
	text.Format("%s:%u", TextureSaveName(texture).GetChars(), unsigned(texture->GetUseType()));
	return true;
}

bool TextureKeyFromText(const FString& text, uint32_t& key)
{
	const long colon = text.LastIndexOf(':');
	if (colon < 0)
	{
		return false;
	}
	const auto useType = ETextureType(uint8_t(text.Mid(size_t(colon) + 1).ToULong(0)));
	key = uint32_t(TexMan.GetTextureID(text.Left(size_t(colon)).GetChars(), useType, 0).GetIndex());
	return true;
}

}

void InstallTextureHooks()
{
	ScriptResourceHooks.SerializeTexture = SerializeTexture;
	ScriptResourceHooks.TextureName = TextureName;
	ScriptResourceHooks.TextureKeyText = TextureKeyText;
	ScriptResourceHooks.TextureKeyFromText = TextureKeyFromText;
}
