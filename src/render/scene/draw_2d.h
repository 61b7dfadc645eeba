#pragma once
// The 2D renderer: turns a 2D drawer's command list into draw calls on a
// hardware render state, the same code for every backend. Also the binding
// of a game texture as the render state's material, which 2D drawing, the
// sky and the scene share.

class F2DDrawer;
class FGameTexture;
class FRenderState;

// Clamp modes of a material binding.
enum EClampMode : int
{
	CLAMP_NONE = 0,
	CLAMP_X = 1,
	CLAMP_Y = 2,
	CLAMP_XY = 3,
	CLAMP_XY_NOMIP = 4,
	CLAMP_NOFILTER = 5,
	CLAMP_NOFILTER_X = 6,
	CLAMP_NOFILTER_Y = 7,
	CLAMP_NOFILTER_XY = 8,
	CLAMP_CAMTEX = 9,
};

// Upscale uses: which upscaling setting a binding falls under.
enum EUpscaleUse : int
{
	UF_None = 0,
	UF_Texture = 1,
	UF_Sprite = 2,
	UF_Font = 4,
	UF_Skin = 8,
};

// Into the active frame buffer's screen viewport.
void Draw2D(F2DDrawer* drawer, FRenderState& state);
void Draw2D(F2DDrawer* drawer, FRenderState& state, int x, int y, int width, int height);
void BindMaterial(FRenderState& state, FGameTexture* texture, int upscaleUse, int scaleFlags, int clampMode,
	int translation, int overrideShader);
