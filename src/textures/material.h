#pragma once
// Materials: what a hardware backend binds to draw one game texture: its
// texture layers, the fragment shader and which optional layers are real.

#include <cstdint>

#include "console/cvars.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class IHardwareTexture;

// Fragment shaders a material may select; user shaders follow from
// Shader_FirstUser on.
enum
{
	Shader_Default = 0,
	Shader_Specular = 3,
	Shader_PBR = 4,
	Shader_Paletted = 5,
	Shader_FirstUser = 15,
};

// Bits of LayerMask: the layer holds a real map, not the placeholder. The
// renderers pass them to the shaders above the texture mode's low 16 bits,
// with TEXF_ClampY, the clamp of the texture's height.
enum
{
	TEXF_Brightmap = 0x10000,
	TEXF_Detailmap = 0x20000,
	TEXF_Glowmap = 0x40000,
	TEXF_ClampY = 0x80000,
};

struct MaterialLayerInfo
{
	// Belongs to its game texture.
	FTexture* LayerTex = nullptr;
	int32_t ScaleFlags = 0;
	// -1: the backend's default; 0: none; 9: camera textures.
	int32_t Clamping = -1;
};

class FMaterial
{
public:
	// Builds the layers and enters itself in the texture's material cache.
	FMaterial(FGameTexture* tex, int scaleFlags);
	virtual ~FMaterial() = default;
	FMaterial(const FMaterial&) = delete;
	FMaterial& operator=(const FMaterial&) = delete;

	// Backends that keep descriptor sets release them here.
	virtual void DeleteDescriptors() {}

	// The cached material of the texture for the scale flags, made when
	// create is set; null for no texture and for the null texture.
	static FMaterial* ValidateTexture(FGameTexture* tex, int scaleFlags, bool create = true);

	// The hardware texture of layer i (null when the layer has none); an
	// indexed material ignores the translation.
	IHardwareTexture* GetLayer(int i, int translation, MaterialLayerInfo** info = nullptr) const;
	int NumLayers() const { return int(LayerList.Size()); }
	// Layer i's texture and scale flags, without making its hardware texture.
	const MaterialLayerInfo& GetLayerInfo(int i) const { return LayerList[unsigned(i)]; }
	// Cuts the layers back to the base layer, and adds one: the screen wipes
	// blend the end screen through a burn mask this way.
	void ClearLayers() { LayerList.Resize(LayerList.Size() > 0 ? 1 : 0); }
	void AddTextureLayer(FTexture* texture, int scaleFlags) { LayerList.Push({ texture, scaleFlags, -1 }); }
	int GetShaderIndex() const { return ShaderNumber; }
	int GetLayerFlags() const { return LayerMask; }
	int GetScaleFlags() const { return ScaleFlags; }
	FGameTexture* Source() const { return OwnerTexture; }

private:
	TArray<MaterialLayerInfo> LayerList;
	int32_t ShaderNumber = 0;
	int32_t LayerMask = 0;
	int32_t ScaleFlags = 0;
	FGameTexture* OwnerTexture;
};

// Null is ignored.
void DeleteMaterial(FMaterial* material);

// How the frame buffer makes the materials of its backend; without a backend
// a plain FMaterial is made.
extern FMaterial* (*CreateMaterialHook)(FGameTexture* tex, int scaleFlags);

// A texture shader defined by GLDEFS; a texture whose shader index is
// Shader_FirstUser + i uses entry i.
struct UserShaderDesc
{
	// The lump name of the shader source.
	FString shader;
	// The built-in material shader it extends: 0, 3 or 4.
	int32_t shaderType = 0;
	FString defines;
	uint8_t disablealphatest = 0;
	// 1: the material type uses a brightmap.
	uint8_t shaderFlags = 0;
};
extern TArray<UserShaderDesc> UserShaderList;

EXTERN_CVAR(Bool, gl_customshader)
