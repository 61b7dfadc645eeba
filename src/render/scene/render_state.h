#pragma once
// The render state: the one record through which every hardware draw is
// described. Drawing code fills its fields through cheap setters and then
// calls one of the virtual operations, which each backend implements by
// turning the fields into its own state, shader uniforms and bindings.

#include <cstdint>

#include "draw2d/buffers.h"
#include "utility/matrix.h"
#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class FGameTexture;
class FMaterial;
struct TextureManipulation;

// The three light lists of one surface, four floats per element; the light
// buffer uploads them behind a header of their counts.
struct FDynLightData
{
	TArray<float> arrays[3];

	void Clear()
	{
		arrays[0].Clear();
		arrays[1].Clear();
		arrays[2].Clear();
	}
};

enum EPassType : int
{
	NORMAL_PASS = 0,
	GBUFFER_PASS = 1,
};

enum ERenderStateSwitch : uint8_t
{
	RSW_Texture = 1,
	RSW_Glow = 2,
	RSW_Gradient = 4,
	RSW_ModelMatrix = 8,
	RSW_TextureMatrix = 16,
	RSW_Split = 32,
	RSW_Brightmap = 64,
};

enum EAlphaTest : int
{
	Alpha_GEqual = 0,
	Alpha_Greater = 1,
};

// Texture modes the shaders know ("uTextureMode").
enum ETextureMode : int
{
	TM_NORMAL = 0,
	TM_STENCIL = 1,
	TM_OPAQUE = 2,
	TM_INVERSE = 3,
	TM_ALPHATEXTURE = 4,
	TM_CLAMPY = 5,
	TM_INVERTOPAQUE = 6,
	// A colour-map ramp from the object colour to the add colour.
	TM_FIXEDCOLORMAP = 7,
};

// Special effect shaders; -1 draws with the material's shader.
enum EEffect : int
{
	EFF_NONE = -1,
	EFF_FOGBOUNDARY = 0,
	EFF_SPHEREMAP = 1,
	EFF_BURN = 2,
	EFF_STENCIL = 3,
	EFF_DITHERTRANS = 4,
};

// Bits of Clear's argument.
enum EClearTarget : int
{
	CT_Depth = 1,
	CT_Stencil = 2,
	CT_Color = 4,
};

// The per-draw values, laid out so one copy of 384 bytes carries them all.
struct StreamData
{
	FVector4 uObjectColor;
	FVector4 uObjectColor2;
	FVector4 uDynLightColor;
	FVector4 uAddColor;
	FVector4 uTextureAddColor;
	FVector4 uTextureModulateColor;
	FVector4 uTextureBlendColor;
	FVector4 uFogColor;
	float uDesaturationFactor;
	float uInterpolationFactor;
	float timer;
	int useVertexData;
	FVector4 uVertexColor;
	FVector4 uVertexNormal;
	FVector4 uGlowTopPlane;
	FVector4 uGlowTopColor;
	FVector4 uGlowBottomPlane;
	FVector4 uGlowBottomColor;
	FVector4 uGradientTopPlane;
	FVector4 uGradientBottomPlane;
	FVector4 uSplitTopPlane;
	FVector4 uSplitBottomPlane;
	FVector4 uDetailParms;
	FVector4 uNpotEmulation;
	FVector4 padding1, padding2, padding3;
};
static_assert(sizeof(StreamData) == 384, "the stream data is copied whole into GPU buffers");

struct FMaterialState
{
	FMaterial* mMaterial = nullptr;
	int mClampMode = 0;
	int mTranslation = 0;
	int mOverrideShader = -1;
	bool mChanged = false;

	void Reset()
	{
		mMaterial = nullptr;
		mClampMode = 0;
		mTranslation = 0;
		mOverrideShader = -1;
		mChanged = false;
	}
};

struct FDepthBiasState
{
	float mFactor = 0;
	float mUnits = 0;
	bool mChanged = false;

	void Reset()
	{
		mFactor = 0;
		mUnits = 0;
		mChanged = false;
	}
};

class FRenderState
{
public:
	FRenderState() { ResetFields(); }
	virtual ~FRenderState() = default;

	// Every field back to its start value, except the first frame.
	void ResetFields();

	void EnableFog(int mode) { mFogEnabled = uint8_t(mode); }
	void EnableTexture(bool on) { SetSwitch(RSW_Texture, on); }
	void EnableGlow(bool on) { SetSwitch(RSW_Glow, on); }
	void EnableGradient(bool on) { SetSwitch(RSW_Gradient, on); }
	void EnableModelMatrix(bool on) { SetSwitch(RSW_ModelMatrix, on); }
	void EnableTextureMatrix(bool on) { SetSwitch(RSW_TextureMatrix, on); }
	// Switching the split off also forgets its planes.
	void EnableSplit(bool on)
	{
		SetSwitch(RSW_Split, on);
		if (!on)
		{
			mStreamData.uSplitTopPlane = {};
			mStreamData.uSplitBottomPlane = {};
		}
	}
	void EnableBrightmap(bool on) { SetSwitch(RSW_Brightmap, on); }
	bool SwitchIsOn(uint8_t bit) const { return (mSwitches & bit) != 0; }
	// The parts of a built-in material program this draw leaves unused
	// (EShaderSkips), from the state a backend would send: its fog value
	// (-3 for the 2D layer, 0 for no fog) and texture mode with flags.
	unsigned ShaderSkips(int fogValue, int textureMode, bool levelHasLightmap) const;

	void SetLightIndex(int index) { mLightIndex = index; }
	void SetBoneIndexBase(int index) { mBoneIndexBase = index; }
	void SetEffect(int effect) { mSpecialEffect = effect; }
	void SetTextureMode(int mode) { mTextureMode = mode; }
	void SetPassType(EPassType type) { mPassType = type; }
	EPassType GetPassType() const { return mPassType; }
	void SetTextureClamp(bool on) { mTextureClamp = on ? 5 : 0; }
	void SetLightParms(float distance, float factor)
	{
		mLightParms[0] = distance;
		mLightParms[1] = factor;
	}
	void SetLightLevel(float level) { mLightParms[3] = level; }
	// A negative density keeps the previous one.
	void SetFog(PalEntry color, float density);
	PalEntry GetFogColor() const { return mFogColor; }
	void SetAlphaTest(EAlphaTest kind, float threshold)
	{
		mAlphaThreshold = kind == Alpha_Greater ? threshold : threshold - 0.001f;
	}
	// The 2D drawer and the fixed passes give the threshold directly.
	void AlphaFunc(float threshold) { mAlphaThreshold = threshold; }
	void SetClipSplit(float bottom, float top)
	{
		mClipSplit[0] = bottom;
		mClipSplit[1] = top;
	}
	float ClipSplitBottom() const { return mClipSplit[0]; }
	float ClipSplitTop() const { return mClipSplit[1]; }
	void SetColor(float r, float g, float b, float a = 1.f) { mStreamData.uVertexColor = {r, g, b, a}; }
	void SetObjectColor(PalEntry color) { mStreamData.uObjectColor = ColorVector(color); }
	void SetObjectColor2(PalEntry color) { mStreamData.uObjectColor2 = ColorVector(color); }
	void SetAddColor(PalEntry color) { mStreamData.uAddColor = ColorVector(color); }
	void SetDynLight(float r, float g, float b)
	{
		mStreamData.uDynLightColor.X = r;
		mStreamData.uDynLightColor.Y = g;
		mStreamData.uDynLightColor.Z = b;
	}
	// The alpha of the dynamic-light colour: the 2D drawer's fade factor.
	void SetDynLightAlpha(float alpha) { mStreamData.uDynLightColor.W = alpha; }
	void SetDesaturation(float factor) { mStreamData.uDesaturationFactor = factor; }
	void SetInterpolationFactor(float factor) { mStreamData.uInterpolationFactor = factor; }
	void SetNormal(float x, float y, float z) { mStreamData.uVertexNormal = {x, y, z, 0.f}; }
	void SetGlowParams(const float* top, const float* bottom)
	{
		mStreamData.uGlowTopColor = {top[0], top[1], top[2], top[3]};
		mStreamData.uGlowBottomColor = {bottom[0], bottom[1], bottom[2], bottom[3]};
	}
	// Plane vectors: normal x, normal y, the normal's negated inverse z and
	// the distance; the upper plane first.
	void SetGlowPlanes(const FVector4& top, const FVector4& bottom)
	{
		mStreamData.uGlowTopPlane = top;
		mStreamData.uGlowBottomPlane = bottom;
	}
	void SetGradientPlanes(const FVector4& top, const FVector4& bottom)
	{
		mStreamData.uGradientTopPlane = top;
		mStreamData.uGradientBottomPlane = bottom;
	}
	void SetSplitPlanes(const FVector4& top, const FVector4& bottom)
	{
		mStreamData.uSplitTopPlane = top;
		mStreamData.uSplitBottomPlane = bottom;
	}
	// The surface's texture colour record; null (or one whose add colour
	// has alpha 0) switches texture manipulation off.
	void SetTextureColors(const TextureManipulation* colors);
	void SetRenderStyle(FRenderStyle style) { mRenderStyle = style; }
	void SetRenderStyle(ERenderStyle style) { mRenderStyle = LegacyRenderStyles[style]; }
	// The material of a game texture with its sampling: what BindMaterial
	// and the scene's walls, flats and sprites draw with.
	void SetMaterial(FGameTexture* texture, int upscaleMask, int scaleFlags, int clampMode, int translation,
		int overrideShader);
	void SetMaterialState(FMaterial* material, int clampMode, int translation, int overrideShader);
	void SetTextureModeFlags(int flags) { mTextureModeFlags = flags; }
	void SetDetailParms(float x, float y, float z, float w) { mStreamData.uDetailParms = {x, y, z, w}; }
	void SetDepthBias(float factor, float units)
	{
		if (factor != mBias.mFactor || units != mBias.mUnits)
		{
			mBias.mFactor = factor;
			mBias.mUnits = units;
			mBias.mChanged = true;
		}
	}
	void ClearDepthBias() { SetDepthBias(0, 0); }
	void SetVertexBuffer(IVertexBuffer* buffer, int offset0 = 0, int offset1 = 0, IIndexBuffer* indices = nullptr)
	{
		mVertexBuffer = buffer;
		mVertexOffsets[0] = offset0;
		mVertexOffsets[1] = offset1;
		mIndexBuffer = indices;
	}
	void SetModelMatrix(const VSMatrix& matrix) { mModelMatrix = matrix; }
	void SetTextureMatrix(const VSMatrix& matrix) { mTextureMatrix = matrix; }
	void SetFirstFrame(uint64_t milliseconds) { mFirstFrame = milliseconds; }
	uint64_t GetFirstFrame() const { return mFirstFrame; }

	// The operations each backend implements.
	virtual void ClearScreen() = 0;
	virtual void Draw(int primitive, int first, int count, bool apply = true) = 0;
	virtual void DrawIndexed(int primitive, int first, int count, bool apply = true) = 0;
	// Returns the previous setting.
	virtual bool SetDepthClamp(bool on) = 0;
	virtual void SetDepthMask(bool on) = 0;
	virtual void SetDepthFunc(int func) = 0;
	virtual void SetDepthRange(float minimum, float maximum) = 0;
	virtual void SetColorMask(bool r, bool g, bool b, bool a) = 0;
	virtual void SetStencil(int offset, int operation, int flags = -1) = 0;
	virtual void SetCulling(int mode) = 0;
	virtual void EnableClipDistance(int number, bool on) = 0;
	virtual void Clear(int targets) = 0;
	virtual void EnableStencil(bool on) = 0;
	// A negative width switches the scissor off.
	virtual void SetScissor(int x, int y, int width, int height) = 0;
	virtual void SetViewport(int x, int y, int width, int height) = 0;
	virtual void EnableDepthTest(bool on) = 0;
	virtual void EnableMultisampling(bool on) = 0;
	virtual void EnableLineSmooth(bool on) = 0;
	virtual void EnableDrawBuffers(int count, bool apply = false) = 0;

	static FVector4 ColorVector(PalEntry color)
	{
		return {color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f};
	}

	uint8_t mFogEnabled;
	uint8_t mSwitches;
	int mLightIndex;
	int mBoneIndexBase;
	int mSpecialEffect;
	int mTextureMode;
	int mTextureClamp;
	int mTextureModeFlags;
	float mLightParms[4];
	float mAlphaThreshold;
	float mClipSplit[2];
	StreamData mStreamData;
	PalEntry mFogColor;
	FRenderStyle mRenderStyle;
	FMaterialState mMaterial;
	FDepthBiasState mBias;
	IVertexBuffer* mVertexBuffer;
	int mVertexOffsets[2];
	IIndexBuffer* mIndexBuffer;
	EPassType mPassType;
	uint64_t mFirstFrame = 0;
	VSMatrix mModelMatrix;
	VSMatrix mTextureMatrix;

private:
	void SetSwitch(uint8_t bit, bool on)
	{
		if (on)
			mSwitches |= bit;
		else
			mSwitches &= uint8_t(~bit);
	}
};
