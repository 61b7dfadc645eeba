#include "render/postprocess/custom_shaders.h"

#include <cstring>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "textures/textures.h"
#include "utility/printf.h"

CVAR(Bool, gl_custompost, true, 0)

TArray<PostProcessShader> postProcessShaderList;

bool IsShaderIdentifier(const char* name)
{
	auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
	if (name == nullptr || !isLetter(name[0]))
	{
		return false;
	}
	for (const char* c = name + 1; *c != 0; c++)
	{
		if (!isLetter(*c) && !(*c >= '0' && *c <= '9'))
		{
			return false;
		}
	}
	return true;
}

namespace
{

// Names from an add-on are pasted into the shader's text; anything but a
// plain identifier could change the program, so it is left out with a
// message saying where it came from.
bool AcceptName(const PostProcessShader& definition, const char* kind, const FString& name)
{
	if (IsShaderIdentifier(name.GetChars()))
	{
		return true;
	}
	Printf("Post-process shader '%s': %s name '%s' is not a GLSL identifier; left out\n",
		definition.Name.GetChars(), kind, name.GetChars());
	return false;
}

} // namespace

PPCustomShaderInstance::PPCustomShaderInstance(PostProcessShader* definition) : Definition(definition)
{
	size_t offset = 0;
	for (auto& pair : Definition->Uniforms)
	{
		if (pair.Value.Type == PPShaderUniformUndefined || !AcceptName(*Definition, "uniform", pair.Key))
		{
			continue;
		}
		switch (pair.Value.Type)
		{
		case PPShaderUniformInt: AddUniformField(offset, pair.Key, UniformType::Int, sizeof(int32_t)); break;
		case PPShaderUniformFloat: AddUniformField(offset, pair.Key, UniformType::Float, sizeof(float)); break;
		case PPShaderUniformVec2: AddUniformField(offset, pair.Key, UniformType::Vec2, sizeof(float) * 2); break;
		case PPShaderUniformVec3:
			AddUniformField(offset, pair.Key, UniformType::Vec3, sizeof(float) * 3, sizeof(float) * 4);
			break;
		case PPShaderUniformVec4: AddUniformField(offset, pair.Key, UniformType::Vec4, sizeof(float) * 4); break;
		default: break;
		}
	}
	BlockSize = int((offset + 15) / 16 * 16);

	FString prolog = "layout(binding=0) uniform sampler2D InputTexture;\n";
	int binding = 1;
	for (auto& pair : Definition->Textures)
	{
		if (!AcceptName(*Definition, "texture", pair.Key))
		{
			continue;
		}
		prolog.AppendFormat("layout(binding=%d) uniform sampler2D %s;\n", binding++, pair.Key.GetChars());
	}
	if (activeFrameBuffer != nullptr && activeFrameBuffer->IsVulkanDevice())
	{
		prolog += "layout(location=0) in vec2 TexCoord;\n";
		prolog += "layout(location=0) out vec4 FragColor;\n";
	}
	else
	{
		prolog += "in vec2 TexCoord;\n";
		prolog += "out vec4 FragColor;\n";
	}

	Shader = PPShader(Definition->ShaderLumpName, prolog, BlockFields);
}

void PPCustomShaderInstance::AddUniformField(size_t& offset, const FString& name, UniformType type,
	size_t fieldSize, size_t alignment)
{
	if (alignment == 0)
	{
		alignment = fieldSize;
	}
	offset = (offset + alignment - 1) / alignment * alignment;

	FieldOffsets[name] = offset;
	FieldNameStore.push_back(std::make_unique<FString>(name));
	BlockFields.push_back({FieldNameStore.back()->GetChars(), type, offset});
	offset += fieldSize;

	// std140 gives a vec3 the room of a vec4; the block text names the rest
	// so that the layouts on both sides agree.
	if (fieldSize != alignment)
	{
		FieldNameStore.push_back(std::make_unique<FString>(name + "_F39350FF12DE_padding"));
		BlockFields.push_back({FieldNameStore.back()->GetChars(), UniformType::Float, offset});
		offset += alignment - fieldSize;
	}
}

void PPCustomShaderInstance::SetTextures(PPRenderState* state)
{
	state->SetInput(0, PPTextureType::CurrentPipelineTexture, PPFilterMode::Linear);

	int index = 1;
	for (auto& pair : Definition->Textures)
	{
		if (!IsShaderIdentifier(pair.Key.GetChars()))
		{
			continue;
		}
		const FTextureID id = TexMan.CheckForTexture(pair.Value.GetChars(), TexUse_Any, TEXMAN_TryAny);
		FGameTexture* gameTexture = id.Exists() ? TexMan.GetTranslatedGameTexture(id) : nullptr;
		FTexture* texture = gameTexture != nullptr && gameTexture->GetUseType() != TexUse_Null
			? gameTexture->GetTexture()
			: nullptr;
		if (texture != nullptr)
		{
			auto cached = TextureCache.find(texture);
			if (cached == TextureCache.end())
			{
				FTextureBuffer buffer = texture->CreateTexBuffer(0, 0);
				const size_t pixelCount = size_t(buffer.Width) * size_t(buffer.Height);
				std::shared_ptr<uint8_t[]> pixels(new uint8_t[pixelCount * 4]);
				for (size_t i = 0; i < pixelCount; i++)
				{
					pixels[i * 4 + 0] = buffer.Pixels[i * 4 + 2];
					pixels[i * 4 + 1] = buffer.Pixels[i * 4 + 1];
					pixels[i * 4 + 2] = buffer.Pixels[i * 4 + 0];
					pixels[i * 4 + 3] = buffer.Pixels[i * 4 + 3];
				}
				auto converted = std::make_unique<PPTexture>(buffer.Width, buffer.Height, PPPixelFormat::RGBA8,
					std::shared_ptr<void>(pixels, pixels.get()));
				cached = TextureCache.emplace(texture, std::move(converted)).first;
			}
			state->SetInputTexture(index, cached->second.get(), PPFilterMode::Linear, PPWrapMode::Repeat);
		}
		// A missing texture keeps its binding, so the samplers after it
		// still read their own inputs.
		index++;
	}
}

void PPCustomShaderInstance::SetUniforms(PPRenderState* state)
{
	// Zeroed, so that padding and values the definition lacks upload as 0
	// rather than whatever the memory held.
	TArray<uint8_t> buffer;
	buffer.Resize(unsigned(BlockSize));
	if (BlockSize > 0)
	{
		memset(&buffer[0], 0, size_t(BlockSize));
	}

	for (auto& pair : Definition->Uniforms)
	{
		auto offsetEntry = FieldOffsets.find(pair.Key);
		if (offsetEntry == FieldOffsets.end())
		{
			continue;
		}
		uint8_t* field = &buffer[unsigned(offsetEntry->second)];
		const double* values = pair.Value.Values;
		int floatCount = 0;
		switch (pair.Value.Type)
		{
		case PPShaderUniformInt:
		{
			const int32_t value = int32_t(values[0]);
			memcpy(field, &value, sizeof(value));
			break;
		}
		case PPShaderUniformFloat: floatCount = 1; break;
		case PPShaderUniformVec2: floatCount = 2; break;
		case PPShaderUniformVec3: floatCount = 3; break;
		case PPShaderUniformVec4: floatCount = 4; break;
		default: break;
		}
		for (int i = 0; i < floatCount; i++)
		{
			const float value = float(values[i]);
			memcpy(field + i * sizeof(float), &value, sizeof(value));
		}
	}
	state->Uniforms = std::move(buffer);
}

void PPCustomShaderInstance::Run(PPRenderState* state)
{
	state->PushGroup(Definition->Name);
	state->Reset();
	state->Shader = &Shader;
	state->Viewport = PPScreenViewport();
	state->SetNoBlend();
	state->SetOutput(PPTextureType::NextPipelineTexture);
	SetTextures(state);
	SetUniforms(state);
	state->Draw();
	state->PopGroup();
}

void PPCustomShaders::CreateShaders()
{
	if (mShaders.size() == postProcessShaderList.Size())
	{
		return;
	}
	mShaders.clear();
	for (unsigned i = 0; i < postProcessShaderList.Size(); i++)
	{
		mShaders.push_back(std::make_unique<PPCustomShaderInstance>(&postProcessShaderList[i]));
	}
}

void PPCustomShaders::Run(PPRenderState* state, const FString& target)
{
	if (!gl_custompost)
	{
		return;
	}
	CreateShaders();
	for (auto& shader : mShaders)
	{
		if (shader->Definition->Target == target && shader->Definition->Enabled)
		{
			shader->Run(state);
		}
	}
}
