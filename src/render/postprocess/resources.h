#pragma once
// What every post-processing effect is written against, whichever hardware
// backend draws it: descriptions of the textures and shaders a backend
// turns into its own objects on first use, and the state of one full-screen
// pass.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "draw2d/frame_buffer.h"
#include "render/postprocess/uniform_block.h"
#include "utility/fstring.h"
#include "utility/render_style.h"
#include "utility/tarray.h"

enum class PPFilterMode : int32_t
{
	Nearest = 0,
	Linear = 1,
};

enum class PPWrapMode : int32_t
{
	Clamp = 0,
	Repeat = 1,
};

enum class PPTextureType : int32_t
{
	CurrentPipelineTexture = 0,
	NextPipelineTexture = 1,
	PPTexture = 2,
	SceneColor = 3,
	SceneFog = 4,
	SceneNormal = 5,
	SceneDepth = 6,
	SwapChain = 7,
	ShadowMap = 8,
};

enum class PPPixelFormat : int32_t
{
	RGBA8 = 0,
	RGBA16F = 1,
	R32F = 2,
	RG16F = 3,
	RGBA16_SNORM = 4,
};

// Every live resource is on one list, so that a device going away can drop
// all the objects it made for them at once.
class PPResource
{
public:
	PPResource();
	PPResource(const PPResource&);
	virtual ~PPResource();
	// The payload is copied; each object stays where it was linked.
	PPResource& operator=(const PPResource&) { return *this; }

	virtual void ReleaseBackend() = 0;

	static void ReleaseAllBackends();
	static PPResource* First() { return First_; }
	PPResource* Next() const { return Next_; }

private:
	static PPResource* First_;
	PPResource* Prev_ = nullptr;
	PPResource* Next_ = nullptr;
};

// What a backend builds for a texture description.
class PPTextureBackend
{
public:
	PPTextureBackend() = default;
	virtual ~PPTextureBackend() = default;
	PPTextureBackend(const PPTextureBackend&) = delete;
	PPTextureBackend& operator=(const PPTextureBackend&) = delete;
};

class PPTexture : public PPResource
{
public:
	PPTexture() = default;
	// The pixels are tightly packed rows in the format; data may be empty
	// (the texture starts undefined).
	PPTexture(int width, int height, PPPixelFormat format, std::shared_ptr<void> data = {})
		: Width(width), Height(height), Format(format), Data(std::move(data))
	{
	}
	PPTexture(const PPTexture& other) = delete;
	// A new description always drops the old backend object, even at the
	// same size: the effects compare sizes before they re-describe.
	PPTexture& operator=(PPTexture&& other);

	void ReleaseBackend() override { Backend.reset(); }

	int32_t Width = 0;
	int32_t Height = 0;
	PPPixelFormat Format = PPPixelFormat::RGBA8;
	std::shared_ptr<void> Data;
	std::unique_ptr<PPTextureBackend> Backend;
};

class PPShader : public PPResource
{
public:
	PPShader() = default;
	PPShader(const FString& fragment, const FString& defines, std::vector<PPUniformField> uniforms, int version = 330)
		: FragmentShader(fragment), Defines(defines), Uniforms(std::move(uniforms)), Version(version)
	{
	}
	PPShader(const PPShader&) = delete;
	PPShader& operator=(PPShader&& other);

	void ReleaseBackend() override { Backend.reset(); }

	FString VertexShader = "shaders/pp/screenquad.vp";
	FString FragmentShader;
	FString Defines;
	std::vector<PPUniformField> Uniforms;
	int32_t Version = 330;
	std::unique_ptr<PPShaderBackend> Backend;
};

struct PPTextureInput
{
	PPFilterMode Filter = PPFilterMode::Nearest;
	PPWrapMode Wrap = PPWrapMode::Clamp;
	PPTextureType Type = PPTextureType::CurrentPipelineTexture;
	PPTexture* Texture = nullptr;
};

struct PPOutput
{
	PPTextureType Type = PPTextureType::NextPipelineTexture;
	PPTexture* Texture = nullptr;
};

// The blend modes the effects draw with.
constexpr FRenderStyle PPBlendNone(1, 1, 0, 0);
constexpr FRenderStyle PPBlendAdditive(1, 1, 1, 0);
constexpr FRenderStyle PPBlendAlpha(1, 2, 3, 0);

// One full-screen pass: an effect resets it, fills it and draws; drawing
// leaves the fields as they are, so a few can change for the next pass.
class PPRenderState
{
public:
	PPRenderState() = default;
	virtual ~PPRenderState() = default;
	PPRenderState(const PPRenderState&) = delete;
	PPRenderState& operator=(const PPRenderState&) = delete;

	virtual void PushGroup(const FString& name) = 0;
	virtual void PopGroup() = 0;
	virtual void Draw() = 0;

	void Reset();
	void SetInputTexture(int index, PPTexture* texture, PPFilterMode filter = PPFilterMode::Nearest,
		PPWrapMode wrap = PPWrapMode::Clamp);
	void SetInput(int index, PPTextureType type, PPFilterMode filter = PPFilterMode::Nearest,
		PPWrapMode wrap = PPWrapMode::Clamp);
	void SetOutputTexture(PPTexture* texture) { Output = {PPTextureType::PPTexture, texture}; }
	void SetOutput(PPTextureType type) { Output = {type, nullptr}; }
	void SetNoBlend() { BlendMode = PPBlendNone; }
	void SetAdditiveBlend() { BlendMode = PPBlendAdditive; }
	void SetAlphaBlend() { BlendMode = PPBlendAlpha; }
	template <class Record>
	void SetUniforms(const Record& record)
	{
		Uniforms.Resize(sizeof(Record));
		memcpy(&Uniforms[0], &record, sizeof(Record));
	}
	void ClearUniforms() { Uniforms.Clear(); }

	PPShader* Shader = nullptr;
	TArray<PPTextureInput> Textures;
	TArray<uint8_t> Uniforms;
	IntRect Viewport;
	FRenderStyle BlendMode;
	PPOutput Output;
	bool ShadowMapBuffers = false;

private:
	void SetTextureInput(int index, const PPTextureInput& input);
};

// The frame buffer's drawing area of the scene buffers and the 3D view
// inside it; empty rectangles while there is no frame buffer.
IntRect PPScreenViewport();
IntRect PPSceneViewport();

// Where the 3D view lies inside the full-size pipeline texture, as the
// fractions the scene-reading shaders take; zeros for an empty screen.
struct PPViewPlacement
{
	float Scale[2];
	float Offset[2];
};
PPViewPlacement PPGetViewPlacement();
