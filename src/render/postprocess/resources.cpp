#include "render/postprocess/resources.h"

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

IntRect PPScreenViewport()
{
	return activeFrameBuffer != nullptr ? activeFrameBuffer->screenViewport : IntRect();
}

IntRect PPSceneViewport()
{
	return activeFrameBuffer != nullptr ? activeFrameBuffer->sceneViewport : IntRect();
}

PPViewPlacement PPGetViewPlacement()
{
	const IntRect screen = PPScreenViewport();
	const IntRect scene = PPSceneViewport();
	PPViewPlacement placement = {};
	// An empty screen would give infinities that the shaders turn into
	// garbage; the pass then reads nothing of the view.
	if (screen.width > 0 && screen.height > 0)
	{
		placement.Scale[0] = float(scene.width) / float(screen.width);
		placement.Scale[1] = float(scene.height) / float(screen.height);
		placement.Offset[0] = float(scene.left) / float(screen.width);
		placement.Offset[1] = float(scene.top) / float(screen.height);
	}
	return placement;
}
