#pragma once
// Texture ids, use types and the texture table. The table grows into the full
// texture manager; until then it holds named entries so lookups by name and
// use work for the code that needs them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/cvars.h"
#include "textures/bitmap.h"
#include "textures/image.h"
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
	SWCanvas = 16,
};

// The use types under the names the texture table's callers spell them with.
constexpr ETextureType TexUse_Any = ETextureType::Any;
constexpr ETextureType TexUse_Wall = ETextureType::Wall;
constexpr ETextureType TexUse_Flat = ETextureType::Flat;
constexpr ETextureType TexUse_Sprite = ETextureType::Sprite;
constexpr ETextureType TexUse_WallPatch = ETextureType::WallPatch;
constexpr ETextureType TexUse_Graphic = ETextureType::MiscPatch;
constexpr ETextureType TexUse_FontChar = ETextureType::FontChar;
constexpr ETextureType TexUse_Override = ETextureType::Override;
constexpr ETextureType TexUse_SkinGraphic = ETextureType::SkinGraphic;
constexpr ETextureType TexUse_Null = ETextureType::Null;
constexpr ETextureType TexUse_FirstDefined = ETextureType::FirstDefined;
constexpr ETextureType TexUse_SWCanvas = ETextureType::SWCanvas;

// Lookup flags of CheckForTexture.
enum : unsigned
{
	// Take a texture of another use type when none of the asked type exists.
	TEXMAN_TryAny = 1,
	TEXMAN_Overridable = 2,
	TEXMAN_ReturnFirst = 4,
	TEXMAN_AllowSkins = 8,
};

// The same lookup flags, with the ones the older names never had.
enum : unsigned
{
	TexLookup_AnyUseType = 0x1,
	TexLookup_AllowOverride = 0x2,
	TexLookup_AllowFirstDefined = 0x4,
	TexLookup_AllowSkinGraphic = 0x8,
	TexLookup_ShortNamesOnly = 0x10,
	TexLookup_NoCreate = 0x20,
	TexLookup_PathLookup = 0x80,
	TexLookup_NoAliases = 0x100,
	TexLookup_Unfiltered = 0x200,
};

// Bits of FGameTexture's flags.
enum : uint32_t
{
	GTex_NoDecals = 0x1,
	// Offsets and panning are in world units, not texels.
	GTex_WorldPanning = 0x2,
	// The name is a full lump path, which short-name lookups must not match.
	GTex_FullName = 0x4,
	GTex_Glowing = 0x8,
	GTex_AutoGlowColor = 0x10,
	GTex_FullbrightGlow = 0x20,
	GTex_DisableFullbright = 0x40,
	GTex_BrightmapChecked = 0x80,
	GTex_AutoMaterialsAdded = 0x100,
	GTex_NoTrim = 0x400,
	// Drawn at least once since the textures were loaded (precaching keeps it).
	GTex_UsedForDrawing = 0x800,
	GTex_NoMipmap = 0x1000,
	// GLDEFS "fullbright": drawn at full light whatever the sector's.
	GTex_Fullbright = 0x2000,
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
	// Stepping through neighbouring textures (animation ranges): an invalid
	// or null id stays as it is, and a step past the table's end gives -1.
	FTextureID operator+(int offset) const;

private:
	int texnum = -1;
};

class IHardwareTexture;
struct BuildInfo;
class FMultipatchTextureBuilder;

// The hardware textures a backend made for one texture: four fixed slots for
// the untranslated forms, and a growable list for translated and upscaled
// ones, keyed by translation and scale flags.
class FHardwareTextureSlots
{
public:
	struct Slot
	{
		IHardwareTexture* Texture = nullptr;
		int32_t Key = 0;
		// Set by the level precache for the slots the new level uses.
		uint8_t bKeep = 0;
	};

	FHardwareTextureSlots() = default;
	~FHardwareTextureSlots();
	FHardwareTextureSlots(const FHardwareTextureSlots&) = delete;
	FHardwareTextureSlots& operator=(const FHardwareTextureSlots&) = delete;

	// The slot for a translation and scale flags, appended empty to the list
	// when no slot has that key.
	Slot& GetSlot(int translation, int scaleFlags);
	// Deletes the hardware textures of fixed slots 0 and 1 and of the list,
	// and empties the list; with all, the fixed slots 2 and 3 as well.
	void Clean(bool all = false);
	unsigned ListSize() const { return Translated.Size(); }
	void ClearKeepMarks();
	// Deletes the hardware textures of the slots without keep mark; the
	// list drops those slots.
	void DeleteUnkept();

	// The key of a translation: negative → 0x80000000, luminosity → its
	// colour range | 0xFF0000, otherwise the stored index of its table.
	static int32_t TranslationKey(int translation);

private:
	Slot Fixed[4];
	TArray<Slot> Translated;
};

// Bits of CreateTexBuffer's flags; the first three also select hardware
// textures.
enum
{
	TexBuf_Expand = 0x1,
	TexBuf_Upscale = 0x2,
	TexBuf_Indexed = 0x4,
	TexBuf_CheckOnly = 0x8,
	TexBuf_ProcessData = 0x10,
};

struct FloatRect
{
	float left;
	float top;
	float width;
	float height;
};

// An upload-ready pixel buffer: BGRA rows, or 8-bit rows with TexBuf_Indexed.
struct FTextureBuffer
{
	uint8_t* Pixels = nullptr;
	bool OwnsPixels = true;
	int Width = 0;
	int Height = 0;
	// Bits 0-23: the image number; 32-47: the resolved translation; 48: the
	// expand flag; 49-52 and 53-56: the upscaling scaler and factor
	// (textures/upscalers/upscale.h). 0 for textures without an image source.
	uint64_t ContentKey = 0;

	FTextureBuffer() = default;
	~FTextureBuffer()
	{
		if (OwnsPixels) delete[] Pixels;
	}
	FTextureBuffer(FTextureBuffer&& other) noexcept { *this = std::move(other); }
	FTextureBuffer& operator=(FTextureBuffer&& other) noexcept
	{
		if (this != &other)
		{
			if (OwnsPixels) delete[] Pixels;
			Pixels = other.Pixels;
			OwnsPixels = other.OwnsPixels;
			Width = other.Width;
			Height = other.Height;
			ContentKey = other.ContentKey;
			other.Pixels = nullptr;
		}
		return *this;
	}
	FTextureBuffer(const FTextureBuffer&) = delete;
	FTextureBuffer& operator=(const FTextureBuffer&) = delete;
};

// An int32 reference count; the object deletes itself when the last
// reference goes.
class RefCountedBase
{
public:
	void IncRef() { RefCount++; }
	void DecRef()
	{
		if (--RefCount <= 0) delete this;
	}
	int GetRefCount() const { return RefCount; }

protected:
	RefCountedBase() = default;
	virtual ~RefCountedBase() = default;

private:
	int32_t RefCount = 0;
};

// The pixel side of a texture: its size in texels, the lump it was made from,
// transparency facts about its pixels and the hardware textures made from it.
// Sizes are 16-bit, as every texture format stores them.
class FTexture : public RefCountedBase
{
public:
	explicit FTexture(int lump = -1) : LumpNumber(lump) {}
	// A texture of a known size whose pixels come from elsewhere.
	FTexture(int width, int height, int sourceLump = -1)
		: LumpNumber(sourceLump), Width(uint16_t(width)), Height(uint16_t(height))
	{
	}
	~FTexture() override;
	FTexture(const FTexture&) = delete;
	FTexture& operator=(const FTexture&) = delete;

	int GetTexelWidth() const { return Width; }
	int GetTexelHeight() const { return Height; }
	// -1 for textures that were not made from one lump.
	int GetSourceLump() const { return LumpNumber; }
	bool isMasked() const { return Masked; }
	int GetTranslucency() const { return Translucency; }
	int GetAreaCount() const { return AreaCount; }
	const FloatRect* GetAreas() const { return Areas; }
	bool isHardwareCanvas() const { return HardwareCanvas; }

	// Null for textures whose pixels come from no image source.
	virtual FImageSource* GetSourceImage() const { return nullptr; }
	// The pixels as palette indices, column by column; zeros here.
	virtual TArray<uint8_t> Get8BitPixels(bool alphatex);
	// The pixels as BGRA; a texture without an image is transparent black.
	virtual FBitmap GetBgraBitmap(const PalEntry* remap, int* trans = nullptr);
	// Kept free for the renderer's per-texture set-up.
	virtual void ReservedHook() {}
	// Whether some texel is partly transparent; sets Translucency.
	virtual bool DetermineTranslucency();
	// The row of the lowest non-zero texel, counted from the top; 0 when no
	// texel is set.
	virtual int CheckRealHeight();

	FTextureBuffer CreateTexBuffer(int translation, int flags);
	IHardwareTexture* GetHardwareTexture(int translation, int scaleFlags);
	// The smallest {x, y, width, height} holding every visible texel; false
	// when the pixels cannot be judged.
	bool TrimBorders(uint16_t* rect);
	bool SmoothEdges(uint8_t* buffer, int w, int h);
	bool FindHoles(const uint8_t* buffer, int w, int h);
	// Enlarges the buffer's pixels with the scaler and factor the upscaling
	// settings choose, or only its size and content key when checkOnly is
	// set (textures/upscalers/upscale.h); hasAlpha has no effect.
	void CreateUpsampledTextureBuffer(FTextureBuffer& texbuffer, bool hasAlpha, bool checkOnly);
	void CleanHardwareTextures(bool all = false) { HardwareTextures.Clean(all); }

	FHardwareTextureSlots HardwareTextures;
	FloatRect* Areas = nullptr;
	int32_t LumpNumber;
	uint16_t Width = 0;
	uint16_t Height = 0;
	bool Masked = false;
	bool HardwareCanvas = false;
	bool HdrCanvas = false;
	int8_t Translucency = -1;
	int8_t AreaCount = 0;
};

// A texture whose pixels come from an image source.
class FImageTexture : public FTexture
{
public:
	explicit FImageTexture(FImageSource* img, int frame = 0);
	FImageSource* GetSourceImage() const override { return SourceImage; }
	TArray<uint8_t> Get8BitPixels(bool alphatex) override;
	FBitmap GetBgraBitmap(const PalEntry* remap, int* trans = nullptr) override;
	bool DetermineTranslucency() override;
	void SetFromImage();
	void SetKeepIndexZero(bool on) { KeepIndexZero = on; }

protected:
	FImageSource* SourceImage;
	bool KeepIndexZero = false;
	int32_t Frame;
};

// A texture that exists only as a hardware texture (screen captures).
class FWrapperTexture : public FTexture
{
public:
	// Format 0: the hardware texture holds palette indices; else true colour.
	FWrapperTexture(int width, int height, int format = 1);
	int GetColorFormat() const { return Format; }
	IHardwareTexture* GetSystemTexture() { return HardwareTextures.GetSlot(0, 0).Texture; }

private:
	int32_t Format;
};

// The base of render-target textures.
class FCanvas;

class FCanvasTexture : public FTexture
{
public:
	FCanvasTexture(int width, int height, bool hdr = false) : FTexture(width, height)
	{
		HardwareCanvas = true;
		HdrCanvas = hdr;
		aspectRatio = height > 0 ? float(width) / float(height) : 1.f;
	}

	// The script canvas that draws into this texture, made on first use.
	FCanvas* Canvas = nullptr;
	// The texture was seen or drawn into and wants a new picture.
	bool needsUpdate = false;
	// The picture source changed: the next render must not reuse the old one.
	bool firstUpdate = true;
	// The last picture came from a script canvas rather than a camera.
	bool lastUpdateType = false;
	// The shape of the view a camera draws into the texture: its own width
	// over height unless a script asks for another.
	float aspectRatio = 1;
};

FTexture* CreateImageTexture(FImageSource* img, int frame = 0);

class FGameTexture;

// A sky box: six face textures standing in for one sky texture, whose
// picture it shows where a single image is wanted.
class FSkyBox : public FImageTexture
{
public:
	// Stands in for the texture of that name, when there is one.
	explicit FSkyBox(const char* name);
	// Takes the replaced texture's picture (or the first face's, when no
	// texture is replaced) once the faces are known.
	void SetSize();

	FGameTexture* ReplacedTexture = nullptr;
	FGameTexture* FaceTextures[6] = {};
	bool FlipTopFace = false;
};

// A counted reference to a texture: several game textures and materials may
// share one pixel texture (a brightmap found for one texture is another
// texture's base), and the last reference deletes it.
template <class T>
class RefCountedPtr
{
public:
	RefCountedPtr() = default;
	explicit RefCountedPtr(T* pointer) : ptr(pointer)
	{
		if (ptr != nullptr) ptr->IncRef();
	}
	RefCountedPtr(const RefCountedPtr& other) : RefCountedPtr(other.ptr) {}
	RefCountedPtr& operator=(const RefCountedPtr& other)
	{
		reset(other.ptr);
		return *this;
	}
	~RefCountedPtr() { reset(nullptr); }

	void reset(T* pointer)
	{
		if (pointer != nullptr) pointer->IncRef();
		T* old = ptr;
		ptr = pointer;
		if (old != nullptr) old->DecRef();
	}
	T* get() const { return ptr; }
	T* operator->() const { return ptr; }
	explicit operator bool() const { return ptr != nullptr; }

private:
	T* ptr = nullptr;
};

// The software renderer's copy of a texture; the game texture owns it.
class ISoftwareTexture
{
public:
	virtual ~ISoftwareTexture() = default;
};

class FMaterial;

// The material layers beyond base and brightmap, in the order the shaders
// bind them.
struct FGameTextureLayers
{
	RefCountedPtr<FTexture> Detailmap;
	RefCountedPtr<FTexture> Glowmap;
	RefCountedPtr<FTexture> Normal;
	RefCountedPtr<FTexture> Specular;
	RefCountedPtr<FTexture> Metallic;
	RefCountedPtr<FTexture> Roughness;
	RefCountedPtr<FTexture> AmbientOcclusion;
	// The textures a user shader samples, by slot.
	RefCountedPtr<FTexture> CustomShaderTextures[15];
};

// Where a sprite is drawn relative to its origin: [0] as it is, [1] with a
// transparent one-texel frame, trimmed to the visible texels.
struct SpriteRectInfo
{
	uint16_t Trim[4] = {};
	int32_t FrameWidth = 0;
	int32_t FrameHeight = 0;
	float RangeU[2] = { 0, 1 };
	float RangeV[2] = { 0, 1 };
	FloatRect SpriteRect = {};
	bool Trimmed = false;
};

// Which offset set ([0] the picture's own, [1] adjusted by SPROFS) each
// renderer positions sprites with; r_spriteadjust sets both.
extern int hwSpriteOffsetSet;
extern int swSpriteOffsetSet;

// A texture as the game sees it: the pixel texture with its name, use,
// offsets, the scale from texels to world units, and the material layers
// and shader settings of the hardware renderer.
class FGameTexture
{
public:
	explicit FGameTexture(const char* name, ETextureType useType = TexUse_Wall) : name(name), useType(useType) {}
	// Display size and offsets start as the texel size and the image's own
	// offsets, at scale 1.
	FGameTexture(std::unique_ptr<FTexture> texture, const char* name, ETextureType useType = TexUse_Wall);
	FGameTexture(FTexture* texture, const char* name, ETextureType useType = TexUse_Wall);
	~FGameTexture();
	FGameTexture(const FGameTexture&) = delete;
	FGameTexture& operator=(const FGameTexture&) = delete;

	// Takes another base texture and resets id, sizes, offsets and scales as
	// the constructor does.
	void Setup(FTexture* texture);
	// Takes another base texture and keeps sizes, offsets and scales: a
	// composite's definition decided them before its pixels were known.
	void SetBaseTexture(FTexture* texture) { base.reset(texture); }

	const FString& GetName() const { return name; }
	void SetName(const char* newName) { name = newName; }
	ETextureType GetUseType() const { return useType; }
	void SetUseType(ETextureType newUse) { useType = newUse; }
	uint32_t GetFlags() const { return flags; }
	void SetFlags(uint32_t bits) { flags |= bits; }
	void ClearFlags(uint32_t bits) { flags &= ~bits; }
	bool useWorldPanning() const { return (flags & GTex_WorldPanning) != 0; }
	bool isFullNameTexture() const { return (flags & GTex_FullName) != 0; }
	bool isGlowing() const { return (flags & GTex_Glowing) != 0; }
	// Null for a texture that has no pixels (the null texture, placeholders).
	FTexture* GetTexture() const { return base.get(); }
	FTextureID GetID() const { return id; }
	void SetID(FTextureID newId) { id = newId; }
	// Whether the pixels come from a file loaded after the base game's.
	bool isUserContent() const;

	int GetTexelWidth() const { return pixelWidth; }
	int GetTexelHeight() const { return pixelHeight; }
	float GetDisplayWidth() const { return displayWidth; }
	float GetDisplayHeight() const { return displayHeight; }
	int GetTexelLeftOffset(int which = 0) const { return leftOffset[which & 1]; }
	int GetTexelTopOffset(int which = 0) const { return topOffset[which & 1]; }
	float GetScaleX() const { return scaleX; }
	float GetScaleY() const { return scaleY; }

	// Texel and display size both width × height at scale 1, for textures
	// whose pixels are replaced at run time.
	void SetSize(int width, int height)
	{
		pixelWidth = uint16_t(width);
		pixelHeight = uint16_t(height);
		displayWidth = float(width);
		displayHeight = float(height);
		scaleX = scaleY = 1;
	}
	void SetDisplaySize(float width, float height)
	{
		displayWidth = width;
		displayHeight = height;
	}
	// Both offset sets.
	void SetOffsets(int16_t left, int16_t top)
	{
		leftOffset[0] = leftOffset[1] = left;
		topOffset[0] = topOffset[1] = top;
	}
	void SetOffsets(int which, int16_t left, int16_t top)
	{
		leftOffset[which & 1] = left;
		topOffset[which & 1] = top;
	}
	// Every size in world units is divided by the scale, so a zero scale is
	// refused and leaves the old one.
	void SetScale(float x, float y)
	{
		if (x != 0) scaleX = x;
		if (y != 0) scaleY = y;
	}
	// Shows the texels at the given size; the scale is nudged up by 1/65536
	// where float rounding would make the texel count come out one short.
	void ScaleToShownSize(float width, float height);

	// Bit 0: may be upscaled; bit 1: decided by hand.
	int GetUpscaleFlag() const { return upscaleMark; }
	void SetUpscaleFlag(int mark) { upscaleMark = int8_t(mark); }

	// Drops the hardware copies (all of them with full) and every material's
	// descriptors, so that the next draw rebuilds them from the pixels.
	void CleanHardwareData(bool full = true);
	int GetCleanCount() const { return cleanCount; }
	// Render threads make the software copy on first use and read the slot
	// without a lock: the copy is published whole (release) and read with
	// acquire.
	ISoftwareTexture* GetSoftwareTexture() const { return softwareCopy.load(std::memory_order_acquire); }
	void SetSoftwareTexture(std::unique_ptr<ISoftwareTexture> copy)
	{
		delete softwareCopy.exchange(copy.release(), std::memory_order_acq_rel);
	}
	// Index 0-3: the scale flags; 4: indexed.
	FMaterial* GetMaterial(int slot) const { return materialCache[slot]; }
	void SetMaterial(int slot, FMaterial* material) { materialCache[slot] = material; }

	// Material layers.
	FTexture* GetBrightmap() const { return brightmapLayer.get(); }
	void SetBrightmap(FTexture* layer) { brightmapLayer.reset(layer); }
	// Null until a layer beyond the brightmap is set.
	FGameTextureLayers* GetLayers() const { return extraLayers.get(); }
	FGameTextureLayers& Layers();
	FTexture* GetDetailmap() const { return extraLayers ? extraLayers->Detailmap.get() : nullptr; }
	FTexture* GetGlowmap() const { return extraLayers ? extraLayers->Glowmap.get() : nullptr; }
	// Looks once for layer lumps named after the texture in the brightmap and
	// material folders, filling only the layers still empty.
	void AddAutoMaterials();
	// Looks once for fullbright palette colours in the pixels and makes a
	// brightmap of them.
	void CreateDefaultBrightmap();
	// The glow colour as three components 0..1, computed from the pixels on
	// first use; a texture whose pixels average to black stops glowing.
	void GetGlowColor(float* rgb);
	PalEntry GetGlowColorValue() const { return glowColor; }
	void SetGlowColor(PalEntry color) { glowColor = color; }
	int GetGlowHeight() const { return glowHeight; }
	void SetGlowHeight(int height) { glowHeight = uint16_t(height); }

	int GetShaderIndex() const { return shaderNumber; }
	void SetShaderIndex(int index) { shaderNumber = index; }
	float GetShaderSpeed() const { return shaderTimeScale; }
	void SetShaderSpeed(float speed) { shaderTimeScale = speed; }
	int GetWarpKind() const { return warpKind; }
	void SetWarpKind(int kind) { warpKind = uint8_t(kind); }
	float GetGlossiness() const { return glossiness; }
	float GetSpecularLevel() const { return specularLevel; }
	void SetSpecular(float gloss, float level)
	{
		glossiness = gloss;
		specularLevel = level;
	}
	void SetDetailScale(float x, float y)
	{
		detailMapScale[0] = x;
		detailMapScale[1] = y;
	}
	float GetDetailScaleX() const { return detailMapScale[0]; }
	float GetDetailScaleY() const { return detailMapScale[1]; }
	int GetSkyOffset() const { return skyOffset; }
	void SetSkyOffset(int offset) { skyOffset = int16_t(offset); }
	int GetRotations() const { return rotations; }
	void SetRotations(int index) { rotations = uint16_t(index); }

	// Whether the sprite may get a transparent frame: not with a user shader
	// nor with a brightmap or glow map of another size, whose texels would
	// no longer line up.
	bool ShouldExpandSprite();
	void SetupSpriteData();
	// Recomputes the sprite rectangles for the current offset set.
	void SetSpriteRect();
	// Null until SetupSpriteData has run.
	const SpriteRectInfo* GetSpriteInfo() const { return spriteInfo.get(); }
	// 0 with a texture shader; else the base texture's row bands and their
	// count (-1: searched, none found).
	int GetAreas(FloatRect** areas) const;

private:
	void ResetFromBase();

	RefCountedPtr<FTexture> base;
	RefCountedPtr<FTexture> brightmapLayer;
	std::unique_ptr<FGameTextureLayers> extraLayers;
	FString name;
	FTextureID id;
	uint16_t pixelWidth = 0;
	uint16_t pixelHeight = 0;
	int16_t leftOffset[2] = {};
	int16_t topOffset[2] = {};
	float displayWidth = 0;
	float displayHeight = 0;
	float scaleX = 1;
	float scaleY = 1;
	int8_t upscaleMark = 1;
	ETextureType useType;
	std::unique_ptr<SpriteRectInfo[]> spriteInfo;
	std::atomic<ISoftwareTexture*> softwareCopy{nullptr};
	FMaterial* materialCache[5] = {};
	float detailMapScale[2] = { 1, 1 };
	float glossiness = 10;
	float specularLevel = 0.1f;
	float shaderTimeScale = 1;
	int32_t shaderNumber = 0;
	uint32_t flags = 0;
	uint8_t warpKind = 0;
	int8_t expandDecision = -1;
	uint16_t glowHeight = 128;
	PalEntry glowColor = 0;
	int16_t skyOffset = 0;
	uint16_t rotations = 0xFFFF;
	// Read by the hardware renderer only.
	float pixelRatio = 0.5f;
	int cleanCount = 0;
};

// How wall code maps a texture onto a surface with a per-side scale.
struct FTexCoordInfo
{
	int UnitsWide = 0;
	int UnitsHigh = 0;
	int SourceWidth = 0;
	float Scale[2] = { 1, 1 };
	float ExtraScale[2] = { 1, 1 };
	bool WorldPanning = false;

	// x and y are the side's extra scale; a scale of exactly 1 keeps the
	// texture's own display size.
	void GetFromTexture(const FGameTexture* texture, float x, float y, bool forceWorldPanning);
	float RowOffset(float offset) const;
	float TextureOffset(float offset) const;
	float TextureAdjustWidth() const;
};

// The colour manipulation GLDEFS sets for a texture name.
struct TextureManipulation
{
	// Low 24 bits the colour; top byte: blend mode (bits 0-2), 8 inverts,
	// 16 is always set.
	PalEntry AddColor = 0;
	// Low 24 bits the colour; top byte the multiplier.
	PalEntry ModulateColor = 0;
	// Low 24 bits the colour; top byte the blend alpha.
	PalEntry BlendColor = 0;
	float DesaturationFactor = 0;
};

// One texture of the table with the facts derived from it on demand.
struct TexTableEntry
{
	std::unique_ptr<FGameTexture> Texture;
	// Index of the paletted replacement, -1 for none.
	int32_t PalettedVariant = -1;
	// -1 until GetFrontSkyLayer has decided.
	int32_t FrontSkyLayer = -1;
	// -1 until GetRawTexture has decided.
	int32_t RawTexture = -1;
	// The next entry of the same hash bucket, -1 at the end.
	int32_t NextInBucket = -1;
	// Bit 0: the texture has localized variants.
	uint64_t EntryFlags = 0;
};

class FTextureManager
{
public:
	// A prime near a quarter of the textures a large game defines, so chains
	// stay a few entries long.
	static constexpr int HASH_SIZE = 1027;

	FTextureManager();
	~FTextureManager();
	FTextureManager(const FTextureManager&) = delete;
	FTextureManager& operator=(const FTextureManager&) = delete;

	// Empties the table and registers the textures that exist in every game,
	// ids 0 to 7: the null texture, the 1 x 1 placeholder materials bind to
	// unused units, the four bar shaders and the two frames movie players
	// fill, "AnimTextureFrame1" and "AnimTextureFrame2".
	void Init();
	// Fills the table from every loaded resource file in load order. progress
	// is called once per texture step, checkForHacks with each composite just
	// before its pixels are made, customTextureHandler (may be null) once
	// after the files, for textures of formats that no lump lookup finds.
	void AddTextures(void (*progress)(), void (*checkForHacks)(BuildInfo&), void (*customTextureHandler)());
	// The number of texture steps AddTextures will report, for the start-up
	// progress display.
	int GuesstimateNumTextures();
	// Reads one TEXTURES or HIRESTEX lump; composite definitions go to the
	// builder.
	void ParseTextureDef(int lump, FMultipatchTextureBuilder& build);

	// Takes ownership and returns the new texture's id. A nameless texture,
	// or one added without addToHash, is never found by name.
	FTextureID AddGameTexture(std::unique_ptr<FGameTexture> texture, bool addToHash = true);
	// Puts newTexture in the entry of id under the old texture's name, use
	// type and id; the old texture moves to a new unnamed entry so that
	// pointers to it stay valid.
	void ReplaceTexture(FTextureID id, std::unique_ptr<FGameTexture> newTexture);
	// A texture of the lump's short name made from the lump's picture; -1
	// when the lump holds no picture a format accepts.
	FTextureID CreateTexture(int lump, ETextureType useType);
	// Drops every texture except the null texture at index 0, and every image
	// source with them.
	void DeleteAll();
	// Drops every hardware copy so that the next draw rebuilds it.
	void FlushAll();

	FTextureID CheckForTexture(const char* name, ETextureType use, unsigned flags = 0) const;
	FTextureID CheckForTexture(const char* name, int use, unsigned flags = 0) const
	{
		return CheckForTexture(name, ETextureType(use), flags);
	}
	// Null when there is no such texture.
	FGameTexture* FindGameTexture(const char* name, ETextureType use = TexUse_Graphic, unsigned flags = TexLookup_AnyUseType) const
	{
		return GetGameTexture(CheckForTexture(name, use, flags));
	}
	// Appends the newest texture of each use type with that name (every one
	// with listAll), newest first; returns the list's size.
	int ListTextures(const char* name, TArray<FTextureID>& list, bool listAll = false) const;
	// Null for an id outside the table.
	FGameTexture* GetGameTexture(FTextureID id) const;
	// The texture drawn for id now, following animations.
	FGameTexture* GetTranslatedGameTexture(FTextureID id) const;
	int NumTextures() const { return int(Entries.size()); }
	// Compiled scripts read the count through this address when they check a
	// texture id computed by arithmetic, so it must stay a 32-bit word at a
	// fixed place for the manager's lifetime.
	const int32_t* NumTexturesAddress() const { return &textureCount; }

	// The texture made for a lump (a patch, flat or graphic found by its lump
	// rather than by a texture definition), null when there is none; may be
	// NoPicture for a lump known to hold no picture.
	FGameTexture* GetLinkedTexture(int lump) const;
	void SetLinkedTexture(int lump, FGameTexture* texture);
	// Clears the lump's link when it points at that texture (which is going
	// away).
	void UnlinkTexture(int lump, const FGameTexture* texture);
	// The link of a lump that was probed and holds no usable picture, so that
	// it is not probed again.
	static FGameTexture* const NoPicture;

	// The texture of that name and use type; 0 for a null or empty name. An
	// unknown name is reported and gives the default texture, so that a
	// reference to a texture that went away still draws something.
	FTextureID GetTextureID(const char* name, ETextureType useType, unsigned flags = 0) const;
	FTextureID GetDefaultTexture() const { return FallbackTexture; }
	void SetDefaultTexture(FTextureID id) { FallbackTexture = id; }

	// Whether two textures belong to one animation range: same use type and
	// defined by the same resource file.
	bool AreTexturesCompatible(FTextureID a, FTextureID b) const;
	void AddFileRangeStart(int index) { FileRangeStarts.Push(index); }

	void AddAlias(const char* name, int index);
	void Listaliases() const;

	// The paletted replacement (PALVERS) of a texture; -1 for none.
	void SetPalettedVariant(FTextureID id, FTextureID variant);
	int GetPalettedVariant(FTextureID id) const;

	// A new, empty pixel store for a Build-engine tile file; it lives until
	// DeleteAll, as the tiles' image sources point into it.
	TArray<uint8_t>& GetNewBuildTileData();
	unsigned NumBuildTileFiles() const { return BuildTilePixels.Size(); }

	// A later manipulation of the same name replaces the earlier one.
	void InsertTextureManipulation(FName name, const TextureManipulation& manipulation) { Colorizations[name] = manipulation; }
	// Null when the name has none.
	const TextureManipulation* GetTextureManipulation(FName name) const { return Colorizations.CheckKey(name); }
	void RemoveTextureManipulation(FName name) { Colorizations.Remove(name); }

	void SetTranslation(FTextureID from, FTextureID to);
	const int16_t* GetWarpSineTable() const { return WarpSineTable; }

	void AddLocalizedVariant(int index, uint32_t languageCode, int variant);
	int ResolveLocalizedTexture(int index) const;
	// Whether a graphic is drawn rather than the text that may replace it:
	// substitute is the text's "$LABEL"; mode 2 prefers any text not from the
	// default table, 3 keeps graphics of add-on files, 4 always takes text.
	bool OkForLocalization(FTextureID texture, const char* substitute, int mode) const;
	FTextureID GetRawTexture(FTextureID id, bool dontLookup = false);
	FTextureID GetFrontSkyLayer(FTextureID id);

	FTextureID GlPartTexture2 = FTextureID(-1);
	FTextureID GlPartTexture = FTextureID(-1);
	FTextureID MirrorSurfaceTexture = FTextureID(-1);

private:
	void ResetTable();
	bool InTable(FTextureID id) const { return id.GetIndex() >= 0 && id.GetIndex() < NumTextures(); }

	// The loading steps, in the order AddTextures runs them.
	void AddTexturesForWad(int wadnum, FMultipatchTextureBuilder& build);
	void AddGroup(int wadnum, int ns, ETextureType usetype);
	void AddPatches(int lumpnum);
	void LoadTextureX(int wadnum, FMultipatchTextureBuilder& build);
	void LoadTextureDefs(int wadnum, const char* lumpname, FMultipatchTextureBuilder& build);
	void AddHiresTextures(int wadnum);
	void SortTexturesByType(int start, int end);
	void InitPalettedVersions();
	void AdjustSpriteOffsets();
	void AddLocalizedVariants();
	int CountTexturesX();
	int CountLumpTextures(int lumpnum);
	// A nameless texture over a picture that takes the place of another,
	// shown at the replaced texture's size and offsets.
	static std::unique_ptr<FGameTexture> MakeReplacement(FImageSource* image, const FGameTexture& replaced);
	// The lumps of one resource file in order, from the walk of the whole
	// directory that AddTextures makes once.
	const TArray<int>& LumpsOfFile(int wadnum) const;

	void (*ProgressCallback)() = nullptr;
	TArray<TArray<int>> FileLumps;
	// The lumps whose TEXTURES definitions are being read, innermost last,
	// so that an #include cycle is caught.
	TArray<int> DefinitionStack;

	std::unordered_map<int, FGameTexture*> LumpTextures;
	std::vector<TexTableEntry> Entries;
	std::unordered_map<uint64_t, int32_t> LocalizedVariants;
	int32_t HashHeads[HASH_SIZE];
	FTextureID FallbackTexture = FTextureID(0);
	TArray<int32_t> FileRangeStarts;
	// Each store is allocated on its own, so growing the list never moves
	// the pixels the tiles point into.
	TArray<std::unique_ptr<TArray<uint8_t>>> BuildTilePixels;
	TMap<FName, TextureManipulation> Colorizations;
	TMap<FName, int32_t> Aliases;
	int16_t WarpSineTable[2048];
	TArray<int32_t> AnimTranslation;
	int32_t textureCount = 0;
};

// A fixed list of pictures addressed by number, resolved by name once.
class FImageCollection
{
public:
	FImageCollection() = default;
	FImageCollection(const char** names, int count);
	void Init(const char** names, int count, ETextureType useType = TexUse_Graphic);
	// Names not found keep their position with id -1.
	void Add(const char** names, int count, ETextureType useType = TexUse_Graphic);
	void Uninit() { ImageMap.Clear(); }
	// Null for a position past the list or a name that was not found.
	FGameTexture* operator[](int index) const;
	const TArray<FTextureID>& GetIds() const { return ImageMap; }

private:
	TArray<FTextureID> ImageMap;
};

extern FTextureManager TexMan;
inline FTextureManager& texManager = TexMan;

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

EXTERN_CVAR(Int, r_spriteadjust)
