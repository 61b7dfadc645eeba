#pragma once
// A post-processing render state that draws nothing and records every pass:
// the shader's fragment source, defines and version, the inputs, output,
// blend, viewport and uniform bytes, and the group pushes and pops, in one
// log. A frame buffer of its own gives the effects their screen and scene
// rectangles.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/bloom.h"
#include "render/postprocess/custom_shaders.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/framework.h"
#include "support/fake_frame_buffer.h"

namespace pptest
{

struct RecordedDraw
{
	PPShader* shader;
	std::string fragment;
	std::string defines;
	int version;
	std::vector<PPTextureInput> inputs;
	PPOutput output;
	FRenderStyle blend;
	IntRect viewport;
	std::vector<uint8_t> uniforms;
	bool shadowMapBuffers;

	template <class T>
	T Uniform(size_t offset) const
	{
		T value{};
		EXPECT_LE(offset + sizeof(T), uniforms.size()) << fragment;
		if (offset + sizeof(T) <= uniforms.size())
		{
			memcpy(&value, uniforms.data() + offset, sizeof(T));
		}
		return value;
	}
	bool Blends(const FRenderStyle& style) const { return blend.AsDWORD == style.AsDWORD; }
};

class RecordingPPRenderState : public PPRenderState
{
public:
	void PushGroup(const FString& name) override { log.push_back(std::string("push ") + name.GetChars()); }
	void PopGroup() override { log.push_back("pop"); }
	void Draw() override
	{
		RecordedDraw draw;
		draw.shader = Shader;
		draw.fragment = Shader != nullptr ? Shader->FragmentShader.GetChars() : "";
		draw.defines = Shader != nullptr ? Shader->Defines.GetChars() : "";
		draw.version = Shader != nullptr ? Shader->Version : 0;
		for (unsigned i = 0; i < Textures.Size(); i++) draw.inputs.push_back(Textures[i]);
		draw.output = Output;
		draw.blend = BlendMode;
		draw.viewport = Viewport;
		for (unsigned i = 0; i < Uniforms.Size(); i++) draw.uniforms.push_back(Uniforms[i]);
		draw.shadowMapBuffers = ShadowMapBuffers;
		draws.push_back(draw);
		log.push_back("draw " + draw.fragment);
	}

	// The fragment sources of the draws, short names ("bloomcombine").
	std::vector<std::string> Shaders() const
	{
		std::vector<std::string> names;
		for (const RecordedDraw& draw : draws)
		{
			std::string name = draw.fragment;
			const size_t slash = name.rfind('/');
			if (slash != std::string::npos) name = name.substr(slash + 1);
			const size_t dot = name.rfind('.');
			if (dot != std::string::npos) name = name.substr(0, dot);
			names.push_back(name);
		}
		return names;
	}
	std::vector<std::string> Groups() const
	{
		std::vector<std::string> groups;
		for (const std::string& entry : log)
		{
			if (entry.rfind("push ", 0) == 0 || entry == "pop") groups.push_back(entry);
		}
		return groups;
	}
	void Clear()
	{
		draws.clear();
		log.clear();
	}

	std::vector<RecordedDraw> draws;
	std::vector<std::string> log;
};

// The screen and the 3D view the effects read while it lives.
class ScreenFixture
{
public:
	ScreenFixture(IntRect screen, IntRect scene) : frameBuffer(screen.width, screen.height)
	{
		// The settings' range checks run as they do in the game.
		FBaseCVar::EnableCallbacks();
		frameBuffer.screenViewport = screen;
		frameBuffer.sceneViewport = scene;
		previous = activeFrameBuffer;
		activeFrameBuffer = &frameBuffer;
	}
	~ScreenFixture() { activeFrameBuffer = previous; }
	ScreenFixture(const ScreenFixture&) = delete;
	ScreenFixture& operator=(const ScreenFixture&) = delete;

	testsupport::FakeFrameBuffer frameBuffer;
	DFrameBuffer* previous = nullptr;
};

inline bool SameRect(const IntRect& a, const IntRect& b)
{
	return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// Puts the settings the tests change back to their defaults.
inline void DefaultSettings()
{
	gl_bloom = false;
	gl_bloom_amount = 1.4f;
	gl_menu_blur = -1.f;
	gl_ssao = 0;
	gl_ssao_debug = 0;
	gl_ssao_bias = 0.2f;
	gl_multisample = 1;
	gl_tonemap = 0;
	gl_lens = false;
	gl_lens_chromatic = 1.12f;
	gl_fxaa = 0;
	gl_custompost = true;
	gl_shadowmap_quality = 512;
	postprocessEffects.tonemap.LevelTonemap = 0;
	postProcessShaderList.Clear();
	postprocessEffects.customShaders.CreateShaders();
}

}
