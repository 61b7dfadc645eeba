#include "render/postprocess/framework.h"

#include <cstring>

PPResource* PPResource::First_ = nullptr;

PPResource::PPResource()
{
	Next_ = First_;
	if (First_ != nullptr)
	{
		First_->Prev_ = this;
	}
	First_ = this;
}

PPResource::PPResource(const PPResource&) : PPResource()
{
}

PPResource::~PPResource()
{
	if (Prev_ != nullptr)
	{
		Prev_->Next_ = Next_;
	}
	else
	{
		First_ = Next_;
	}
	if (Next_ != nullptr)
	{
		Next_->Prev_ = Prev_;
	}
}

void PPResource::ReleaseAllBackends()
{
	for (PPResource* resource = First_; resource != nullptr; resource = resource->Next_)
	{
		resource->ReleaseBackend();
	}
}

PPTexture& PPTexture::operator=(PPTexture&& other)
{
	Width = other.Width;
	Height = other.Height;
	Format = other.Format;
	Data = std::move(other.Data);
	Backend.reset();
	return *this;
}

PPShader& PPShader::operator=(PPShader&& other)
{
	VertexShader = other.VertexShader;
	FragmentShader = other.FragmentShader;
	Defines = other.Defines;
	Uniforms = std::move(other.Uniforms);
	Version = other.Version;
	Backend.reset();
	return *this;
}

void PPRenderState::Reset()
{
	Shader = nullptr;
	Textures.Reset();
	Uniforms.Clear();
	Viewport = IntRect();
	BlendMode = FRenderStyle();
	Output = PPOutput();
	ShadowMapBuffers = false;
}

void PPRenderState::SetTextureInput(int index, const PPTextureInput& input)
{
	while (int(Textures.Size()) <= index)
	{
		Textures.Push(PPTextureInput());
	}
	Textures[unsigned(index)] = input;
}

void PPRenderState::SetInputTexture(int index, PPTexture* texture, PPFilterMode filter, PPWrapMode wrap)
{
	SetTextureInput(index, {filter, wrap, PPTextureType::PPTexture, texture});
}

void PPRenderState::SetInput(int index, PPTextureType type, PPFilterMode filter, PPWrapMode wrap)
{
	SetTextureInput(index, {filter, wrap, type, nullptr});
}

void Postprocess::Pass1(PPRenderState* state, int fixedColormap, int sceneWidth, int sceneHeight)
{
	exposure.Render(state, sceneWidth, sceneHeight);
	customShaders.Run(state, "beforebloom");
	bloom.RenderBloom(state, sceneWidth, sceneHeight, fixedColormap);
}

void Postprocess::Pass2(PPRenderState* state, int fixedColormap, float flash, int, int)
{
	tonemap.Render(state);
	colormap.Render(state, fixedColormap, flash);
	lens.Render(state);
	fxaa.Render(state);
	customShaders.Run(state, "scene");
}

Postprocess postprocessEffects;
