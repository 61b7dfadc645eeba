// The binary texture directories (PNAMES with TEXTURE1 and TEXTURE2), the
// registration of each composite's game texture, and the resolution of patch
// names into the composites' pixel sources once every file has been read.

#include <cstring>
#include <memory>
#include <utility>

#include "filesystem/filesystem.h"
#include "textures/multipatch_build.h"
#include "textures/multipatch_texture.h"
#include "textures/upscalers/upscale.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace
{
int16_t ReadLE16(const uint8_t* at)
{
	return int16_t(uint16_t(at[0] | (at[1] << 8)));
}

int32_t ReadLE32(const uint8_t* at)
{
	return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// The name of an 8-byte field, up to its first zero byte.
FString ShortName(const uint8_t* at)
{
	char name[9];
	memcpy(name, at, 8);
	name[8] = 0;
	return FString(name);
}

// Record layouts: the header's size and the size of one patch entry.
constexpr int StandardHeader = 22;
constexpr int StandardPatch = 10;
constexpr int CompactHeader = 18;
constexpr int CompactPatch = 6;

// Texture sizes are 16-bit, and texel counts stay within what an image
// source accepts.
bool ValidTextureSize(int width, int height)
{
	return IsValidImageSize(width, height);
}
} // namespace

FMultipatchTextureBuilder::~FMultipatchTextureBuilder()
{
	for (BuildInfo* info : BuiltTextures)
	{
		delete info;
	}
}

void FMultipatchTextureBuilder::MakeTexture(BuildInfo& buildinfo, ETextureType usetype)
{
	auto texture = std::make_unique<FGameTexture>(buildinfo.Name.GetChars(), usetype);
	FGameTexture* made = texture.get();
	made->SetSize(buildinfo.Width, buildinfo.Height);
	made->SetOffsets(0, int16_t(buildinfo.LeftOffset[0]), int16_t(buildinfo.TopOffset[0]));
	made->SetOffsets(1, int16_t(buildinfo.LeftOffset[1]), int16_t(buildinfo.TopOffset[1]));
	made->SetScale(float(buildinfo.ScaleX), float(buildinfo.ScaleY));
	made->SetDisplaySize(float(buildinfo.Width / made->GetScaleX()), float(buildinfo.Height / made->GetScaleY()));
	if (buildinfo.NoDecals) made->SetFlags(GTex_NoDecals);
	if (buildinfo.WorldPanning) made->SetFlags(GTex_WorldPanning);
	if (buildinfo.NoTrim) made->SetFlags(GTex_NoTrim);
	TexMan.AddGameTexture(std::move(texture));
	buildinfo.texture = made;
}

void FMultipatchTextureBuilder::BuildTexture(const void* texdef, const FPatchLookup* patchlookup, int maxpatchnum,
	bool strife, int deflumpnum, ETextureType usetype)
{
	const uint8_t* record = static_cast<const uint8_t*>(texdef);
	// Listed only once complete: a record refused half-way has no game
	// texture to resolve.
	auto info = std::make_unique<BuildInfo>();
	BuildInfo& build = *info;

	const int numpatches = ReadLE16(record + (strife ? 16 : 20));
	if (numpatches < 0)
	{
		I_Error("Bad texture directory");
	}
	build.Parts.Resize(unsigned(numpatches));
	build.Inits.Resize(unsigned(numpatches));
	build.Width = ReadLE16(record + 12);
	build.Height = ReadLE16(record + 14);
	build.Name = ShortName(record);
	if (record[10] != 0) build.ScaleX = record[10] / 8.0;
	if (record[11] != 0) build.ScaleY = record[11] / 8.0;
	build.WorldPanning = (uint16_t(ReadLE16(record + 8)) & 0x8000) != 0;

	const uint8_t* patch = record + (strife ? CompactHeader : StandardHeader);
	const int patchSize = strife ? CompactPatch : StandardPatch;
	for (int i = 0; i < numpatches; i++, patch += patchSize)
	{
		TexPartBuild& part = build.Parts[unsigned(i)];
		part.OriginX = ReadLE16(patch);
		part.OriginY = ReadLE16(patch + 2);
		const int index = ReadLE16(patch + 4);
		if (index < 0 || index >= maxpatchnum)
		{
			I_Error("Bad PNAMES and/or texture directory:\n\nPNAMES has %d entries, but\n%s wants to use entry %d.",
				maxpatchnum, build.Name.GetChars(), index + 1);
		}
		build.Inits[unsigned(i)].TexName = patchlookup[index].Name;
		build.Inits[unsigned(i)].UseType = TexUse_WallPatch;
	}
	if (numpatches == 0)
	{
		Printf("Texture %s is left without any patches\n", build.Name.GetChars());
	}
	if (!ValidTextureSize(build.Width, build.Height))
	{
		Printf("Texture %s has invalid dimensions (%d, %d)\n", build.Name.GetChars(), build.Width, build.Height);
		build.Width = build.Height = 1;
		usetype = TexUse_Null;
	}
	build.DefinitionLump = deflumpnum;
	MakeTexture(build, usetype);
	BuiltTextures.Push(info.release());
}

void FMultipatchTextureBuilder::AddTexturesLump(const void* lumpdata, int lumpsize, int deflumpnum, int patcheslump,
	int firstdup, bool texture1)
{
	if (firstdup == 0)
	{
		firstdup = TexMan.NumTextures();
	}

	// The patch names.
	TArray<FPatchLookup> patchlookup;
	{
		if (patcheslump < 0 || patcheslump >= fileSystem.GetNumEntries())
		{
			return;
		}
		const FileSys::FileData pnames = fileSystem.ReadFile(patcheslump);
		const int64_t size = int64_t(pnames.size());
		// Too short to hold its own count: there are no names to read.
		if (size < 4)
		{
			return;
		}
		const uint8_t* bytes = pnames.bytes();
		const int32_t count = ReadLE32(bytes);
		if (count < 0)
		{
			Printf("Corrupt PNAMES lump found (negative amount of entries reported)\n");
			return;
		}
		int64_t usable = count;
		const int64_t fits = (size - 4) / 8;
		if (usable > fits)
		{
			Printf("PNAMES lump is shorter than required (%u entries reported but only %d bytes (%d entries) long\n",
				unsigned(count), int(size), int(fits));
			usable = fits;
		}
		patchlookup.Resize(unsigned(usable));
		for (int64_t i = 0; i < usable; i++)
		{
			patchlookup[unsigned(i)].Name = ShortName(bytes + 4 + i * 8);
		}
	}

	const uint8_t* data = static_cast<const uint8_t*>(lumpdata);
	if (lumpsize < 4)
	{
		Printf("Texture directory is too short\n");
		return;
	}
	const int32_t declared = ReadLE32(data);
	const int64_t numtextures = declared < 0 ? 0 : declared;
	if (int64_t(lumpsize) < 4 * numtextures + 4)
	{
		Printf("Texture directory is too short\n");
		return;
	}
	const uint8_t* directory = data + 4;

	// The compact layout (without the unused four bytes) shows itself in the
	// first record whose bytes 18-21 cannot be the standard layout's.
	bool isStrife = false;
	for (int64_t i = 0; i < numtextures; i++)
	{
		const int64_t offset = uint32_t(ReadLE32(directory + i * 4));
		if (offset > lumpsize)
		{
			Printf("Bad texture directory\n");
			return;
		}
		const uint8_t* record = data + offset;
		const int64_t available = lumpsize - offset;
		if ((available > 18 && record[18] != 0) || (available > 19 && record[19] != 0) ||
			(available >= 22 && ReadLE16(record + 20) < 0))
		{
			isStrife = true;
			break;
		}
	}

	const int header = isStrife ? CompactHeader : StandardHeader;
	const int patchSize = isStrife ? CompactPatch : StandardPatch;
	for (int64_t i = 0; i < numtextures; i++)
	{
		const int64_t offset = uint32_t(ReadLE32(directory + i * 4));
		if (offset > lumpsize || offset + header > lumpsize)
		{
			Printf("Bad texture directory\n");
			return;
		}
		const uint8_t* record = data + offset;
		const int count = ReadLE16(record + (isStrife ? 16 : 20));
		if (count >= 0 && offset + header + int64_t(count) * patchSize > lumpsize)
		{
			Printf("Bad texture directory\n");
			return;
		}
		if (i == 0 && texture1)
		{
			// The first texture of TEXTURE1 stands for "no texture" in the
			// map formats; the null texture takes its size.
			const int width = ReadLE16(record + 12);
			const int height = ReadLE16(record + 14);
			if (ValidTextureSize(width, height))
			{
				if (FGameTexture* nullTexture = TexMan.GetGameTexture(FTextureID(0)))
				{
					nullTexture->SetSize(width, height);
				}
			}
		}
		const FString name = ShortName(record);
		const FTextureID existing =
			TexMan.CheckForTexture(name.GetChars(), TexUse_Any, TexLookup_Unfiltered | TexLookup_ShortNamesOnly | TexLookup_NoAliases);
		if (existing.GetIndex() >= firstdup)
		{
			continue;
		}
		BuildTexture(record, patchlookup.Data(), int(patchlookup.Size()), isStrife, deflumpnum,
			i == 0 && texture1 ? TexUse_FirstDefined : TexUse_Wall);
		if (Progress != nullptr)
		{
			Progress();
		}
	}
}

void FMultipatchTextureBuilder::AddTexturesLumps(int lump1, int lump2, int patcheslump)
{
	const int firstdup = TexMan.NumTextures();
	if (lump1 >= 0)
	{
		const FileSys::FileData texdir = fileSystem.ReadFile(lump1);
		AddTexturesLump(texdir.data(), int(texdir.size()), lump1, patcheslump, firstdup, true);
	}
	if (lump2 >= 0)
	{
		const FileSys::FileData texdir = fileSystem.ReadFile(lump2);
		AddTexturesLump(texdir.data(), int(texdir.size()), lump2, patcheslump, firstdup, false);
	}
}

void FMultipatchTextureBuilder::AddImageToTexture(FTexture* tex, BuildInfo& buildinfo)
{
	buildinfo.texture->SetBaseTexture(tex);
	calcShouldUpscale(buildinfo.texture);
}

void FMultipatchTextureBuilder::ReportPatch(const TexInit& init, const char* format, const char* name,
	const char* texture) const
{
	if (init.HasLine)
	{
		init.Position.Message(SevWarning, format, name, texture);
	}
	else
	{
		FString text = "\x1cK";
		text += format;
		Printf(text.GetChars(), name, texture);
	}
}

void FMultipatchTextureBuilder::ResolvePatches(BuildInfo& buildinfo)
{
	for (unsigned i = 0; i < buildinfo.Inits.Size();)
	{
		TexInit& init = buildinfo.Inits[i];
		FTextureID texno = TexMan.CheckForTexture(init.TexName.GetChars(), init.UseType, TexLookup_AnyUseType);
		if (texno.isValid() && TexMan.GetGameTexture(texno) == buildinfo.texture)
		{
			// A definition that names itself means the older picture of
			// that name, which it replaces.
			TArray<FTextureID> list;
			TexMan.ListTextures(init.TexName.GetChars(), list, true);
			texno = FTextureID(-1);
			for (const FTextureID& candidate : list)
			{
				const FGameTexture* older = TexMan.GetGameTexture(candidate);
				if (older == nullptr || older == buildinfo.texture || older->GetTexture() == nullptr)
				{
					continue;
				}
				FImageSource* image = older->GetTexture()->GetSourceImage();
				if (image != nullptr && dynamic_cast<FMultiPatchTexture*>(image) == nullptr)
				{
					texno = candidate;
					break;
				}
			}
			if (!texno.isValid())
			{
				if (init.HasLine)
				{
					init.Position.Message(SevWarning, "Texture '%s' references itself as patch\n", init.TexName.GetChars());
				}
				else
				{
					Printf("\x1cKTexture '%s' references itself as patch\n", init.TexName.GetChars());
				}
				i++;
				continue;
			}
			DPrintf(2, "Resolved self-referencing texture by picking an older entry for %s\n", init.TexName.GetChars());
		}
		if (!texno.isValid())
		{
			if (!init.Silent)
			{
				ReportPatch(init, "Unknown patch '%s' in texture '%s'\n", init.TexName.GetChars(), buildinfo.Name.GetChars());
			}
			i++;
			continue;
		}
		FGameTexture* found = TexMan.GetGameTexture(texno);
		if (found == nullptr || found->GetUseType() == TexUse_Null ||
			(found->GetTexture() != nullptr && dynamic_cast<FImageTexture*>(found->GetTexture()) == nullptr))
		{
			ReportPatch(init, "Invalid patch '%s' in texture '%s'\n", init.TexName.GetChars(), buildinfo.Name.GetChars());
			buildinfo.Inits.Delete(i);
			buildinfo.Parts.Delete(i);
			continue;
		}
		init.GameTexture = found;
		if (init.UseOffsets)
		{
			TexPartBuild& part = buildinfo.Parts[i];
			part.OriginX = int16_t(part.OriginX - found->GetTexelLeftOffset(0));
			part.OriginY = int16_t(part.OriginY - found->GetTexelTopOffset(0));
		}
		i++;
	}
	for (unsigned i = buildinfo.Inits.Size(); i-- > 0;)
	{
		if (buildinfo.Inits[i].GameTexture == nullptr)
		{
			buildinfo.Inits.Delete(i);
			buildinfo.Parts.Delete(i);
		}
	}
}

void FMultipatchTextureBuilder::ResolveAllPatches()
{
	for (BuildInfo* info : BuiltTextures)
	{
		ResolvePatches(*info);
	}
	// Finished records leave from the end of the list, which keeps each pass
	// linear when many definitions wait for each other.
	for (unsigned i = 0, j = BuiltTextures.Size(); i + 1 < j; i++, j--)
	{
		std::swap(BuiltTextures[i], BuiltTextures[j - 1]);
	}

	while (BuiltTextures.Size() > 0)
	{
		bool progress = false;
		for (unsigned i = BuiltTextures.Size(); i-- > 0;)
		{
			BuildInfo& build = *BuiltTextures[i];
			bool ready = true;
			for (unsigned j = 0; j < build.Parts.Size(); j++)
			{
				TexPartBuild& part = build.Parts[j];
				if (part.TexImage != nullptr)
				{
					continue;
				}
				FTexture* base = build.Inits[j].GameTexture->GetTexture();
				if (base != nullptr && base->GetSourceImage() != nullptr)
				{
					part.TexImage = base;
				}
				else
				{
					ready = false;
				}
			}
			if (!ready)
			{
				continue;
			}
			if (CheckForHacks != nullptr)
			{
				CheckForHacks(build);
			}
			if (build.Parts.Size() == 1 && build.Parts[0].OriginX == 0 && build.Parts[0].OriginY == 0 &&
				build.Parts[0].Rotate == 0 && !build.Complex && build.Parts[0].TexImage->GetTexelWidth() == build.Width &&
				build.Parts[0].TexImage->GetTexelHeight() == build.Height)
			{
				AddImageToTexture(build.Parts[0].TexImage, build);
			}
			else
			{
				auto* image = new FMultiPatchTexture(build.Width, build.Height, build.Parts, build.Complex, build.Textual);
				auto* texture = new FImageTexture(image);
				texture->LumpNumber = build.DefinitionLump;
				AddImageToTexture(texture, build);
			}
			delete BuiltTextures[i];
			BuiltTextures.Delete(i);
			progress = true;
		}
		if (!progress)
		{
			break;
		}
	}
	if (BuiltTextures.Size() == 0)
	{
		return;
	}
	Printf("%d Unresolved textures remain\n", int(BuiltTextures.Size()));
	FGameTexture* nullTexture = TexMan.GetGameTexture(FTextureID(0));
	for (BuildInfo* info : BuiltTextures)
	{
		Printf("%s\n", info->Name.GetChars());
		info->texture->SetUseType(TexUse_Null);
		info->texture->SetBaseTexture(nullTexture != nullptr ? nullTexture->GetTexture() : nullptr);
		info->texture->SetName("");
		delete info;
	}
	BuiltTextures.Clear();
}
