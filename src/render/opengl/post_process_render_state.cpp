#include "render/opengl/post_process_render_state.h"

#include "draw2d/frame_buffer.h"
#include "render/opengl/buffers.h"
#include "render/opengl/debug.h"
#include "render/opengl/post_process_state.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader_program.h"
#include "utility/engine_errors.h"

namespace OpenGLRenderer
{

namespace
{

GLuint InternalFormat(PPPixelFormat format)
{
	switch (format)
	{
	case PPPixelFormat::RGBA16F: return GL_RGBA16F;
	case PPPixelFormat::R32F: return GL_R32F;
	case PPPixelFormat::RG16F: return GL_RG16F;
	case PPPixelFormat::RGBA16_SNORM: return GL_RGBA16_SNORM;
	default: return GL_RGBA8;
	}
}


} // namespace

void GLPPRenderState::PushGroup(const FString& name)
{
	FGLDebug::PushGroup(name);
}

void GLPPRenderState::PopGroup()
{
	FGLDebug::PopGroup();
}

PPGLTextureBackend* GLPPRenderState::GetGLTexture(PPTexture* texture)
{
	if (texture->Backend == nullptr)
	{
		FGLPostProcessState savedState;
		auto backend = std::make_unique<PPGLTextureBackend>();
		backend->Tex = FGLRenderBuffers::Create2DTexture("PPTexture", InternalFormat(texture->Format), texture->Width,
			texture->Height, texture->Data.get());
		texture->Backend = std::move(backend);
	}
	return static_cast<PPGLTextureBackend*>(texture->Backend.get());
}

FShaderProgram* GLPPRenderState::GetGLShader(PPShader* shader)
{
	if (shader->Backend == nullptr)
	{
		auto program = std::make_unique<FShaderProgram>();
		FString prolog;
		if (!shader->Uniforms.empty())
		{
			prolog = BuildUniformBlockDeclaration("Uniforms", shader->Uniforms, 2);
		}
		prolog += shader->Defines;
		program->Compile(FShaderProgram::Vertex, shader->VertexShader.GetChars(), "", shader->Version);
		program->Compile(FShaderProgram::Fragment, shader->FragmentShader.GetChars(), prolog.GetChars(),
			shader->Version);
		program->Link(shader->FragmentShader.GetChars());
		if (!shader->Uniforms.empty())
		{
			program->SetUniformBufferLocation(2, "Uniforms");
		}
		shader->Backend = std::move(program);
	}
	return static_cast<FShaderProgram*>(shader->Backend.get());
}

void GLPPRenderState::Draw()
{
	FGLPostProcessState savedState;

	for (unsigned index = 0; index < Textures.Size(); index++)
	{
		savedState.SaveTextureBindings(index + 1);
		const PPTextureInput& input = Textures[index];
		const int filter = input.Filter == PPFilterMode::Linear ? GL_LINEAR : GL_NEAREST;
		const int wrap = input.Wrap == PPWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
		switch (input.Type)
		{
		case PPTextureType::PPTexture:
		{
			PPGLTextureBackend* backend = GetGLTexture(input.Texture);
			glActiveTexture(GL_TEXTURE0 + index);
			glBindTexture(GL_TEXTURE_2D, backend->Tex.handle);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
			break;
		}
		case PPTextureType::SceneColor: buffers->BindSceneColorTexture(int(index)); break;
		case PPTextureType::SceneFog: buffers->BindSceneFogTexture(int(index)); break;
		case PPTextureType::SceneNormal: buffers->BindSceneNormalTexture(int(index)); break;
		case PPTextureType::SceneDepth: buffers->BindSceneDepthTexture(int(index)); break;
		case PPTextureType::NextPipelineTexture:
			I_FatalError("PPTextureType::NextPipelineTexture not allowed as input\n");
		default: buffers->BindCurrentTexture(int(index), filter, wrap); break;
		}
	}

	switch (Output.Type)
	{
	case PPTextureType::CurrentPipelineTexture: buffers->BindCurrentFB(); break;
	case PPTextureType::NextPipelineTexture: buffers->BindNextFB(); break;
	case PPTextureType::PPTexture:
	{
		PPGLTextureBackend* backend = GetGLTexture(Output.Texture);
		if (backend->FB.handle == 0)
		{
			// Making it leaves it bound.
			backend->FB = FGLRenderBuffers::CreateFrameBuffer("PPTextureFB", backend->Tex);
		}
		else
		{
			glBindFramebuffer(GL_FRAMEBUFFER, backend->FB.handle);
		}
		break;
	}
	case PPTextureType::SceneColor: buffers->BindSceneFB(false); break;
	default: I_FatalError("Unsupported postprocess output type\n");
	}

	if (BlendMode.operation == 1 && BlendMode.sourceFactor == 1 && BlendMode.destFactor == 0 && BlendMode.flags == 0)
	{
		glDisable(GL_BLEND);
	}
	else
	{
		glEnable(GL_BLEND);
		glBlendEquation(GL_FUNC_ADD);
		if (BlendMode.sourceFactor == 1 && BlendMode.destFactor == 1)
		{
			glBlendFunc(GL_ONE, GL_ONE);
		}
		else
		{
			glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		}
	}

	glViewport(Viewport.left, Viewport.top, Viewport.width, Viewport.height);

	FShaderProgram* program = GetGLShader(Shader);
	if (Uniforms.Size() > 0)
	{
		if (program->Uniforms == nullptr && activeFrameBuffer != nullptr)
		{
			program->Uniforms = activeFrameBuffer->CreateDataBuffer(2, false, false);
		}
		if (program->Uniforms != nullptr)
		{
			program->Uniforms->SetData(Uniforms.Size(), &Uniforms[0], BufferUsage_Stream);
			if (auto* buffer = dynamic_cast<GLDataBuffer*>(program->Uniforms))
			{
				buffer->BindBase();
			}
		}
	}
	program->Bind();
	if (glRenderer != nullptr)
	{
		glRenderer->RenderScreenQuad();
	}

	if (Output.Type == PPTextureType::NextPipelineTexture)
	{
		buffers->NextTexture();
	}

	if (activeFrameBuffer != nullptr)
	{
		const IntRect& box = activeFrameBuffer->screenViewport;
		glViewport(box.left, box.top, box.width, box.height);
	}
}

}
