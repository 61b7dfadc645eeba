// The top level of TEXTURES and HIRESTEX lumps: replacements of existing
// textures by pictures, textures defined from a picture with a display size,
// sprite trimming exceptions, includes, and the composite definitions that
// the multi-patch builder reads.

#include <cmath>
#include <memory>

#include "filesystem/filesystem.h"
#include "textures/multipatch_build.h"
#include "textures/textures.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{
// Deeper nesting than any real definition set uses; it also bounds the
// stack when the cycle test cannot see a chain (a lump included under
// several names still has one number).
constexpr unsigned MaxIncludeDepth = 64;

// Patches first, then graphics, each by full name with the short-name
// fallback.
int FindPictureLump(const char* name)
{
	int lump = fileSystem.CheckNumForFullName(name, true, FileSys::ns_patches, false);
	if (lump < 0)
	{
		lump = fileSystem.CheckNumForFullName(name, true, FileSys::ns_graphics, false);
	}
	return lump;
}

FString FirstEight(const char* name)
{
	FString text = name;
	if (text.Len() > 8)
	{
		text.Truncate(8);
	}
	return text;
}

} // namespace

std::unique_ptr<FGameTexture> FTextureManager::MakeReplacement(FImageSource* image, const FGameTexture& replaced)
{
	auto texture = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), "", TexUse_Override);
	texture->SetFlags(GTex_WorldPanning);
	texture->ScaleToShownSize(replaced.GetDisplayWidth(), replaced.GetDisplayHeight());
	for (int k = 0; k < 2; k++)
	{
		const int left = int(std::lround(replaced.GetTexelLeftOffset(k) * texture->GetScaleX() / replaced.GetScaleX()));
		const int top = int(std::lround(replaced.GetTexelTopOffset(k) * texture->GetScaleY() / replaced.GetScaleY()));
		texture->SetOffsets(k, int16_t(left), int16_t(top));
	}
	return texture;
}

void FTextureManager::ParseTextureDef(int lump, FMultipatchTextureBuilder& build)
{
	DefinitionStack.Push(lump);
	// Popped however the lump ends, scanner errors included.
	struct StackGuard
	{
		TArray<int>& stack;
		~StackGuard() { stack.Pop(); }
	} guard{ DefinitionStack };

	FScanner sc(lump);
	while (sc.GetString())
	{
		if (sc.Compare("remap"))
		{
			ETextureType kind = TexUse_Any;
			bool overridesQualify = false;
			sc.MustGetString();
			if (sc.Compare("wall"))
			{
				kind = TexUse_Wall;
				overridesQualify = true;
				sc.MustGetString();
			}
			else if (sc.Compare("flat"))
			{
				kind = TexUse_Flat;
				overridesQualify = true;
				sc.MustGetString();
			}
			else if (sc.Compare("sprite"))
			{
				kind = TexUse_Sprite;
				sc.MustGetString();
			}
			const FString name = FirstEight(sc.TokenText);
			TArray<FTextureID> list;
			ListTextures(name.GetChars(), list, false);
			sc.MustGetString();
			const FString lumpName = sc.TokenText;
			const int picture = FindPictureLump(lumpName.GetChars());
			if (list.Size() == 0)
			{
				Printf("Attempting to remap non-existent texture %s to %s\n", name.GetChars(), lumpName.GetChars());
				continue;
			}
			if (picture < 0)
			{
				Printf("Attempting to remap texture %s to non-existent lump %s\n", name.GetChars(), lumpName.GetChars());
				continue;
			}
			for (const FTextureID& id : list)
			{
				FGameTexture* old = GetGameTexture(id);
				if (old == nullptr)
				{
					continue;
				}
				const ETextureType use = old->GetUseType();
				bool qualifies = kind == TexUse_Any || use == kind || (overridesQualify && use == TexUse_Override);
				if (!qualifies && kind == TexUse_Sprite && use == TexUse_Graphic && old->GetTexture() != nullptr)
				{
					// A graphic taken from the sprites namespace is a sprite.
					const int source = old->GetTexture()->GetSourceLump();
					qualifies = source >= 0 && fileSystem.GetFileNamespace(source) == FileSys::ns_sprites;
				}
				if (!qualifies)
				{
					continue;
				}
				FImageSource* image = FImageSource::GetImage(picture, false);
				if (image != nullptr)
				{
					ReplaceTexture(id, MakeReplacement(image, *old));
				}
			}
		}
		else if (sc.Compare("define"))
		{
			sc.MustGetString();
			const FString name = sc.TokenText;
			const FString base = ExtractFileBase(name.GetChars(), false, false);
			if (base.IsEmpty())
			{
				continue;
			}
			const int picture = FindPictureLump(name.GetChars());
			sc.MustGetString();
			if (!sc.Compare("force32bit"))
			{
				sc.UnGet();
			}
			sc.MustGetNumber();
			const int width = sc.Number;
			sc.MustGetNumber();
			const int height = sc.Number;
			FImageSource* image = picture >= 0 ? FImageSource::GetImage(picture, false) : nullptr;
			if (image == nullptr)
			{
				continue;
			}
			const FString shortName = FirstEight(base.GetChars());
			if (width <= 0 || height <= 0)
			{
				// The display size divides the texel size: none is no size.
				Printf("Texture %s has invalid dimensions (%d, %d)\n", shortName.GetChars(), width, height);
				continue;
			}
			auto texture = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), shortName.GetChars(),
				TexUse_Override);
			texture->SetFlags(GTex_WorldPanning);
			texture->ScaleToShownSize(float(width), float(height));
			const FTextureID old = CheckForTexture(shortName.GetChars(), TexUse_Graphic, TexLookup_AnyUseType);
			if (old.GetIndex() > 0)
			{
				FGameTexture* made = texture.get();
				ReplaceTexture(old, std::move(texture));
				made->SetUseType(TexUse_Override);
			}
			else
			{
				AddGameTexture(std::move(texture));
			}
		}
		else if (sc.Compare("notrim"))
		{
			sc.MustGetString();
			const FTextureID id = CheckForTexture(sc.TokenText, TexUse_Sprite, TexLookup_AnyUseType);
			if (id.GetIndex() < 1)
			{
				sc.ScriptError("NoTrim: %s is not a sprite", sc.TokenText);
			}
			FGameTexture* texture = GetGameTexture(id);
			if (texture == nullptr)
			{
				sc.ScriptError("NoTrim: %s not found", sc.TokenText);
			}
			texture->SetFlags(GTex_NoTrim);
		}
		else if (sc.Compare("texture"))
		{
			build.ParseTexture(sc, TexUse_Override, lump);
		}
		else if (sc.Compare("sprite"))
		{
			build.ParseTexture(sc, TexUse_Sprite, lump);
		}
		else if (sc.Compare("walltexture"))
		{
			build.ParseTexture(sc, TexUse_Wall, lump);
		}
		else if (sc.Compare("flat"))
		{
			build.ParseTexture(sc, TexUse_Flat, lump);
		}
		else if (sc.Compare("graphic"))
		{
			build.ParseTexture(sc, TexUse_Graphic, lump);
		}
		else if (sc.Compare("#include"))
		{
			sc.MustGetString();
			const FString name = sc.TokenText;
			const int included = fileSystem.CheckNumForFullName(name.GetChars(), true, 0, false);
			if (included < 0)
			{
				sc.ScriptError("Lump '%s' not found", name.GetChars());
			}
			bool recursive = DefinitionStack.Size() > MaxIncludeDepth;
			for (int open : DefinitionStack)
			{
				recursive = recursive || open == included;
			}
			if (recursive)
			{
				sc.ScriptError("Recursive #include of '%s'", name.GetChars());
			}
			ParseTextureDef(included, build);
		}
		else
		{
			sc.ScriptError("Texture definition expected, found '%s'", sc.TokenText);
		}
	}
}
