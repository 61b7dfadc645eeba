#pragma once
// The build records of composite textures and the builder that reads them:
// what a texture directory (PNAMES with TEXTURE1 and TEXTURE2) or a TEXTURES
// definition says about one texture, before its pixel source is made. Each
// record's game texture is registered at once, so that other definitions can
// name it; the pixel sources follow when every file has been read. The
// texture manager hands each record to the game's fix-up hook just before
// that step, so that known defects of released data can be mended.

#include <cstdint>

#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/scanner.h"
#include "utility/tarray.h"

struct FRemapTable;
class FScanner;

// One name of a PNAMES list, at most 8 characters.
struct FPatchLookup
{
	FString Name;
};

// One part as parsed: where its patch goes and how it is drawn, and the
// patch's texture once resolved. The fields follow CompositePart.
struct TexPartBuild
{
	// Lives in the image arena; null for none.
	FRemapTable* Translation = nullptr;
	// Null until the patch name is resolved.
	FTexture* TexImage = nullptr;
	PalEntry Blend = 0;
	int32_t Alpha = 65536;
	int16_t OriginX = 0;
	int16_t OriginY = 0;
	uint8_t Rotate = 0;
	uint8_t op = 0;
};

// How a part's patch is to be found.
struct TexInit
{
	FString TexName;
	ETextureType UseType = TexUse_Null;
	FGameTexture* GameTexture = nullptr;
	// No message when the patch is missing.
	bool Silent = false;
	bool HasLine = false;
	// The patch's own offsets are taken off the origin.
	bool UseOffsets = false;
	FScriptPosition Position;
};

// One composite definition.
struct BuildInfo
{
	FString Name;
	TArray<TexPartBuild> Parts;
	TArray<TexInit> Inits;
	int Width = 0;
	int Height = 0;
	double ScaleX = 1.0;
	double ScaleY = 1.0;
	bool WorldPanning = false;
	int DefinitionLump = 0;
	// Must be composed in true colour.
	bool Complex = false;
	// Came from a TEXTURES lump.
	bool Textual = false;
	bool NoDecals = false;
	bool NoTrim = false;
	int LeftOffset[2] = {};
	int TopOffset[2] = {};
	// Created with the record; the fix-up keeps its size in step.
	FGameTexture* texture = nullptr;
};

// Called once for each texture step of the loading pass.
using TextureProgressCallback = void (*)();
// Called with each record just before its pixel source is made.
using TextureFixupCallback = void (*)(BuildInfo& build);

class FMultipatchTextureBuilder
{
public:
	FMultipatchTextureBuilder(FTextureManager& manager, TextureProgressCallback progress, TextureFixupCallback fixup)
		: TexMan(manager), Progress(progress), CheckForHacks(fixup)
	{
	}
	~FMultipatchTextureBuilder();
	FMultipatchTextureBuilder(const FMultipatchTextureBuilder&) = delete;
	FMultipatchTextureBuilder& operator=(const FMultipatchTextureBuilder&) = delete;

	void AddTexturesLumps(int lump1, int lump2, int patcheslump);
	// firstdup 0 means the current texture count.
	void AddTexturesLump(const void* lumpdata, int lumpsize, int deflumpnum, int patcheslump, int firstdup,
		bool texture1);
	void ParseTexture(FScanner& sc, ETextureType usetype, int deflump);
	void ResolveAllPatches();

	unsigned PendingCount() const { return BuiltTextures.Size(); }

private:
	void BuildTexture(const void* texdef, const FPatchLookup* patchlookup, int maxpatchnum, bool strife, int deflumpnum,
		ETextureType usetype);
	void ParsePatch(FScanner& sc, BuildInfo& info, TexPartBuild& part, TexInit& init);
	void MakeTexture(BuildInfo& buildinfo, ETextureType usetype);
	void AddImageToTexture(FTexture* tex, BuildInfo& buildinfo);
	void ResolvePatches(BuildInfo& buildinfo);
	// Reports a patch problem where the definition names it, or plainly.
	void ReportPatch(const TexInit& init, const char* format, const char* name, const char* texture) const;

	FTextureManager& TexMan;
	TextureProgressCallback Progress;
	TextureFixupCallback CheckForHacks;
	// Records are kept by pointer: TArray moves its elements with memcpy,
	// which their strings and arrays would not survive being copied by value.
	TArray<BuildInfo*> BuiltTextures;
};
