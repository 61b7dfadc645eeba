#pragma once
// Texture ids, use types and the texture table. The table grows into the full
// texture manager; until then it holds named entries so lookups by name and
// use work for the code that needs them.

#include <memory>
#include <vector>

#include "fstring.h"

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

class FGameTexture
{
public:
	FGameTexture(const char* name, ETextureType useType) : name(name), useType(useType) {}
	const FString& GetName() const { return name; }
	ETextureType GetUseType() const { return useType; }

private:
	FString name;
	ETextureType useType;
};

class FTextureManager
{
public:
	FTextureManager();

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
	// Null for an id outside the table.
	FGameTexture* GetGameTexture(FTextureID id) const;
	int NumTextures() const { return int(textures.size()); }

private:
	std::vector<std::unique_ptr<FGameTexture>> textures;
};

extern FTextureManager TexMan;
