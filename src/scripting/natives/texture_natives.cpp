// The texture manager as scripts see it ("TexMan"): read-only questions
// about the textures of the table.

#include <cmath>

#include "filesystem/filesystem.h"
#include "utility/fstring.h"
#include "textures/textures.h"
#include "draw2d/canvas.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{
// Ids come straight from scripts, which may hold any integer; anything
// outside the table, or a slot without a texture, has no texture.
FGameTexture* ScriptTexture(int id)
{
	if (unsigned(id) >= unsigned(TexMan.NumTextures()))
	{
		return nullptr;
	}
	return TexMan.GetGameTexture(FTextureID(id));
}

int TexMan_CheckForTexture(const FString& name, int useType, int flags)
{
	// The direct entry's caller packs the use type into a byte.
	return TexMan.CheckForTexture(name.GetChars(), uint8_t(useType), unsigned(flags)).GetIndex();
}

int TexMan_CheckRealHeight(int id)
{
	FGameTexture* texture = ScriptTexture(id);
	if (texture == nullptr || texture->GetTexture() == nullptr)
	{
		return -1;
	}
	const double height = texture->GetTexture()->CheckRealHeight() / double(texture->GetScaleY());
	return int(std::floor(height + 0.5));
}

int TexMan_OkForLocalization(int id, const FString& name)
{
	if (OkForLocalization == nullptr)
	{
		return 0;
	}
	return OkForLocalization(FTextureID(id), name.GetChars());
}

int TexMan_UseGamePalette(int id)
{
	FGameTexture* texture = ScriptTexture(id);
	if (texture == nullptr || texture->GetTexture() == nullptr)
	{
		return false;
	}
	FImageSource* image = texture->GetTexture()->GetSourceImage();
	return image != nullptr && image->UsesGamePalette;
}

FString TexMan_GetName(int id)
{
	FGameTexture* texture = ScriptTexture(id);
	if (texture == nullptr)
	{
		return FString();
	}
	if (texture->GetName().IsNotEmpty())
	{
		return texture->GetName();
	}
	// A texture made from a lump has no name of its own; it goes by its
	// lump's, but only while it is still the texture linked to that lump.
	FTexture* base = texture->GetTexture();
	if (base == nullptr || base->GetSourceLump() < 0 || TexMan.GetLinkedTexture(base->GetSourceLump()) != texture)
	{
		return FString();
	}
	const char* lumpName = fileSystem.GetFileFullName(base->GetSourceLump(), true);
	return lumpName != nullptr ? FString(lumpName) : FString();
}
}

VELMOR_NATIVE_DIRECT(_TexMan, CheckForTexture, TexMan_CheckForTexture)
{
	const FTextureID id = TexMan.CheckForTexture(NativeStringParam(param, 0).GetChars(), param[1].i, unsigned(param[2].i));
	return NativeReturnInt(ret, returnCount, id.GetIndex());
}

VELMOR_NATIVE(_TexMan, GetSize)
{
	FGameTexture* texture = ScriptTexture(param[0].i);
	int width = -1;
	int height = -1;
	if (texture != nullptr)
	{
		width = int(texture->GetDisplayWidth() + 0.5);
		height = int(texture->GetDisplayHeight() + 0.5);
	}
	const int results[] = { width, height };
	int written = 0;
	for (; written < returnCount && written < 2; written++)
	{
		ret[written].SetInt(results[written]);
	}
	return written;
}

VELMOR_NATIVE(_TexMan, GetScaledSize)
{
	FGameTexture* texture = ScriptTexture(param[0].i);
	double size[2] = { -1, -1 };
	if (texture != nullptr)
	{
		size[0] = texture->GetDisplayWidth();
		size[1] = texture->GetDisplayHeight();
	}
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetVector(size, 2);
	return 1;
}

VELMOR_NATIVE(_TexMan, GetScaledOffset)
{
	FGameTexture* texture = ScriptTexture(param[0].i);
	double offset[2] = { -1, -1 };
	if (texture != nullptr)
	{
		offset[0] = texture->GetTexelLeftOffset() / double(texture->GetScaleX());
		offset[1] = texture->GetTexelTopOffset() / double(texture->GetScaleY());
	}
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetVector(offset, 2);
	return 1;
}

VELMOR_NATIVE_DIRECT(_TexMan, CheckRealHeight, TexMan_CheckRealHeight)
{
	const int height = TexMan_CheckRealHeight(param[0].i);
	return NativeReturnInt(ret, returnCount, height);
}

VELMOR_NATIVE_DIRECT(_TexMan, OkForLocalization, TexMan_OkForLocalization)
{
	const int allowed = TexMan_OkForLocalization(param[0].i, NativeStringParam(param, 1));
	return NativeReturnInt(ret, returnCount, allowed);
}

VELMOR_NATIVE_DIRECT(_TexMan, UseGamePalette, TexMan_UseGamePalette)
{
	const int usesGamePalette = TexMan_UseGamePalette(param[0].i);
	return NativeReturnInt(ret, returnCount, usesGamePalette);
}

VELMOR_NATIVE_DIRECT(_TexMan, GetName, TexMan_GetName)
{
	const FString name = TexMan_GetName(param[0].i);
	return NativeReturnString(ret, returnCount, name);
}

VELMOR_NATIVE(_TexMan, GetCanvas)
{
	FCanvas* canvas = GetTextureCanvas(NativeStringParam(param, 0));
	return NativeReturnPointer(ret, returnCount, canvas);
}
