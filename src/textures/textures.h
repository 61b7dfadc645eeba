#pragma once
// Texture ids, use types and the texture table. The table grows into the full
// texture manager; until then it holds named entries so lookups by name and
// use work for the code that needs them.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "textures/bitmap.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

// What a texture is used as. The numbers are stored by callers that pass use
// types as plain ints, so they never change.
enum class ETextureType : uint8_t
{
	Any = 0,
	Wall = 1,
	Flat = 2,
	Sprite = 3,
	WallPatch = 4,
	Build = 5,
	SkinSprite = 6,
	Decal = 7,
	MiscPatch = 8,
	FontChar = 9,
	Override = 10,
	Autopage = 11,
	SkinGraphic = 12,
	Null = 13,
	FirstDefined = 14,
};

// Lookup flags of CheckForTexture.
enum : unsigned
{
	// Take a texture of another use type when none of the asked type exists.
	TEXMAN_TryAny = 1,
	TEXMAN_Overridable = 2,
	TEXMAN_ReturnFirst = 4,
	TEXMAN_AllowSkins = 8,
};

// An index into the texture table: -1 for "no such texture", 0 for the null
// texture that draws nothing, positive for real textures.
class FTextureID
{
public:
	constexpr FTextureID() = default;
	constexpr explicit FTextureID(int index) : texnum(index) {}

	constexpr bool isNull() const { return texnum == 0; }
	constexpr bool isValid() const { return texnum > 0; }
	constexpr bool Exists() const { return texnum >= 0; }
	constexpr void SetInvalid() { texnum = -1; }
	constexpr void SetNull() { texnum = 0; }
	constexpr int GetIndex() const { return texnum; }

	constexpr bool operator==(const FTextureID& other) const { return texnum == other.texnum; }
	constexpr bool operator!=(const FTextureID& other) const { return texnum != other.texnum; }

private:
	int texnum = -1;
};

// Where a texture's pixels come from (a lump in one of the graphic formats, a
// composition of patches, ...).
class FImageSource
{
public:
	virtual ~FImageSource() = default;

	// A paletted image drawn with the game's palette rather than its own.
	uint8_t bUseGamePalette = false;
};

// The pixel side of a texture: its size in texels, the lump it was made from
// and the image it reads. Sizes are 16-bit, as every texture format stores
// them.
class FTexture
{
public:
	FTexture(int width, int height, int sourceLump = -1)
		: Width(uint16_t(width)), Height(uint16_t(height)), SourceLump(sourceLump)
	{
	}
	virtual ~FTexture() = default;
	FTexture(const FTexture&) = delete;
	FTexture& operator=(const FTexture&) = delete;

	int GetTexelWidth() const { return Width; }
	int GetTexelHeight() const { return Height; }
	// -1 for textures that were not made from one lump.
	int GetSourceLump() const { return SourceLump; }
	// Null for textures whose pixels come from no image source.
	virtual FImageSource* GetSourceImage() const { return nullptr; }
	// The pixels as palette indices (0 where a pixel is mostly transparent),
	// or with alphatex as gray levels for textures used as alpha masks.
	virtual TArray<uint8_t> Get8BitPixels(bool alphatex);
	// The pixels as BGRA; a texture without an image is transparent black.
	// trans, when given, receives DetermineTranslucency's answer.
	virtual FBitmap GetBgraBitmap(const PalEntry* remap, int* trans = nullptr);
	// Kept free for the renderer's per-texture set-up.
	virtual void ReservedHook() {}
	// 1 when some pixel is not fully opaque, 0 otherwise.
	virtual int DetermineTranslucency();
	// The height of the texture's opaque part in texels; textures whose pixels
	// are not known count as opaque to the bottom.
	virtual int CheckRealHeight() { return Height; }

protected:
	uint16_t Width;
	uint16_t Height;
	int SourceLump;
};

// A texture as the game sees it: the pixel texture with its name, use,
// offsets and the scale from texels to world units.
class FGameTexture
{
public:
	FGameTexture(const char* name, ETextureType useType) : name(name), useType(useType) {}
	// Display size and offsets start as the texel size and no offset, at
	// scale 1.
	FGameTexture(std::unique_ptr<FTexture> texture, const char* name, ETextureType useType);
	~FGameTexture();
	FGameTexture(const FGameTexture&) = delete;
	FGameTexture& operator=(const FGameTexture&) = delete;

	const FString& GetName() const { return name; }
	ETextureType GetUseType() const { return useType; }
	// Null for a texture that has no pixels (the null texture, placeholders).
	FTexture* GetTexture() const { return base.get(); }
	FTextureID GetID() const { return id; }
	void SetID(FTextureID newId) { id = newId; }

	float GetDisplayWidth() const { return displayWidth; }
	float GetDisplayHeight() const { return displayHeight; }
	int GetTexelLeftOffset() const { return leftOffset; }
	int GetTexelTopOffset() const { return topOffset; }
	float GetScaleX() const { return scaleX; }
	float GetScaleY() const { return scaleY; }

	// Texel and display size both width × height at scale 1, for textures
	// whose pixels are replaced at run time.
	void SetSize(int width, int height)
	{
		displayWidth = float(width);
		displayHeight = float(height);
		scaleX = scaleY = 1;
	}
	// Drops the hardware and software copies so that the next draw rebuilds
	// them from the pixels. There is no renderer cache to drop yet; the calls
	// are counted so that the texture's owners can be checked.
	void CleanHardwareData(bool reallyClean = true)
	{
		(void)reallyClean;
		cleanCount++;
	}
	int GetCleanCount() const { return cleanCount; }

	void SetDisplaySize(float width, float height)
	{
		displayWidth = width;
		displayHeight = height;
	}
	void SetOffsets(int16_t left, int16_t top)
	{
		leftOffset = left;
		topOffset = top;
	}
	// Every size in world units is divided by the scale, so a zero scale is
	// refused and leaves the old one.
	void SetScale(float x, float y)
	{
		if (x != 0) scaleX = x;
		if (y != 0) scaleY = y;
	}

private:
	std::unique_ptr<FTexture> base;
	FTextureID id;
	FString name;
	ETextureType useType;
	int16_t leftOffset = 0;
	int16_t topOffset = 0;
	float displayWidth = 0;
	float displayHeight = 0;
	float scaleX = 1;
	float scaleY = 1;
	int cleanCount = 0;
};

class FTextureManager
{
public:
	FTextureManager();

	// Empties the table and registers the textures that exist in every game:
	// the two frames movie players fill, "AnimTextureFrame1" and
	// "AnimTextureFrame2".
	void Init();

	// Takes ownership and returns the new texture's id.
	FTextureID AddGameTexture(std::unique_ptr<FGameTexture> texture);
	// Drops every texture except the null texture at index 0.
	void DeleteAll();

	// The id of the newest texture of that name (case-insensitive) and use
	// type; with TEXMAN_TryAny one of another use type when there is none of
	// that type. -1 when absent, 0 for the name "-" (no texture).
	FTextureID CheckForTexture(const char* name, ETextureType use, unsigned flags = 0) const;
	FTextureID CheckForTexture(const char* name, int use, unsigned flags = 0) const
	{
		return CheckForTexture(name, ETextureType(use), flags);
	}
	// Null when there is no such texture.
	FGameTexture* FindGameTexture(const char* name, ETextureType use = ETextureType::MiscPatch, unsigned flags = TEXMAN_TryAny) const
	{
		return GetGameTexture(CheckForTexture(name, use, flags));
	}
	// Null for an id outside the table.
	FGameTexture* GetGameTexture(FTextureID id) const;
	int NumTextures() const { return int(textures.size()); }
	// Compiled scripts read the count through this address when they check a
	// texture id computed by arithmetic, so it must stay a 32-bit word at a
	// fixed place for the manager's lifetime.
	const int32_t* NumTexturesAddress() const { return &textureCount; }

	// The texture made for a lump (a patch, flat or graphic found by its lump
	// rather than by a texture definition), null when there is none.
	FGameTexture* GetLinkedTexture(int lump) const;
	void SetLinkedTexture(int lump, FGameTexture* texture);

	// The texture of that name and use type; 0 for a null or empty name. An
	// unknown name is reported and gives the default texture, so that a
	// reference to a texture that went away still draws something.
	FTextureID GetTextureID(const char* name, ETextureType useType, unsigned flags = 0) const;
	FTextureID GetDefaultTexture() const { return defaultTexture; }
	void SetDefaultTexture(FTextureID id) { defaultTexture = id; }

private:
	std::vector<std::unique_ptr<FGameTexture>> textures;
	std::unordered_map<int, FGameTexture*> linkedTextures;
	FTextureID defaultTexture = FTextureID(0);
	int32_t textureCount = 0;
};

extern FTextureManager TexMan;

// Whether a texture may be replaced by its localised version: set by the game
// that has localised graphics, null otherwise. Answers non-zero to allow it.
extern int (*OkForLocalization)(FTextureID texture, const char* name);

// Translation ids: the table kind in the high half, the index in the low half.
constexpr int TRANSLATION(int kind, int index)
{
	return (kind << 16) | index;
}

// Translations that TRNSLATE lumps define by name.
extern TMap<FName, int> customTranslationMap;

// The id of a translation known by name: 0 for None, the built-in "Ice",
// "RainPillar1".."RainPillar8" and "Player1".."Player8", then the TRNSLATE
// names; -1 when unknown.
int R_FindCustomTranslation(FName name);
