// The GLDEFS blocks that give textures material layers and shaders, and
// that add post-process shaders with uniforms bound to console variables.

#include <memory>
#include <vector>

#include "utility/printf.h"
#include "console/cvars.h"
#include "render/postprocess/custom_shaders.h"
#include "render/scene/gldefs.h"
#include "textures/material.h"
#include "textures/textures.h"

namespace
{

constexpr float NotGiven = -1000;
constexpr int CustomTextureSlots = 15;

// The layer keywords, in the order of the layer set, and their names in
// messages.
const char* const LayerKeywords[] = { "brightmap", "normal", "specular", "metallic", "roughness", "ao" };
const char* const LayerNames[] = { "Brightmap", "Normalmap", "Specular texture", "Metallic texture",
	"Roughness texture", "Ambient occlusion texture" };

enum
{
	LAYER_BRIGHTMAP,
	LAYER_NORMAL,
	LAYER_SPECULAR,
	LAYER_METALLIC,
	LAYER_ROUGHNESS,
	LAYER_AO,
	LAYER_COUNT,
};

struct MaterialLayers
{
	float Glossiness = NotGiven;
	float SpecularLevel = NotGiven;
	FGameTexture* Layers[LAYER_COUNT] = {};
	FGameTexture* CustomShaderTextures[CustomTextureSlots] = {};
};

// The material types of a texture shader.
const char* const typeName[] = { "normal", "brightmap", "specular", "specularbrightmap", "pbr", "pbrbrightmap",
	nullptr };
const int typeIndex[] = { 0, 0, 3, 3, 4, 4 };
const bool usesBrightmap[] = { false, true, false, true, false, true };

int FirstCustomTextureUnit(int materialType)
{
	return materialType == 3 ? 7 : materialType == 4 ? 9 : 5;
}

const char* NameOf(const FGameTexture* texture)
{
	return texture != nullptr ? texture->GetName().GetChars() : "(null)";
}

// The samplers of one block's custom textures and their slots.
struct CustomTextures
{
	TArray<FString> Names;
	TArray<int> Slots;
};

// Records a custom shader texture: sampler name, then file name.
void ReadCustomTexture(FScanner& sc, FGameTexture* texture, bool needsTexture, MaterialLayers& layers,
	CustomTextures& custom)
{
	sc.MustGetString();
	const FString sampler = sc.TokenText;
	for (const FString& name : custom.Names)
	{
		if (name.Compare(sampler) == 0)
		{
			sc.ScriptError("Trying to redefine custom hardware shader texture '%s' in texture '%s'\n",
				sampler.GetChars(), NameOf(texture));
		}
	}
	sc.MustGetString();
	if (needsTexture && texture == nullptr)
	{
		return;
	}
	// The sampler name becomes a define in the shader's text; anything but a
	// plain identifier would change the program, or break it for the whole
	// start.
	if (!IsShaderIdentifier(sampler.GetChars()))
	{
		sc.ScriptMessage("Custom hardware shader texture name '%s' in texture '%s' is not a GLSL identifier; left out\n",
			sampler.GetChars(), NameOf(texture));
		return;
	}
	for (int slot = 0; slot < CustomTextureSlots; slot++)
	{
		if (layers.CustomShaderTextures[slot] != nullptr)
		{
			continue;
		}
		layers.CustomShaderTextures[slot] = TexMan.FindGameTexture(sc.TokenText, TexUse_Any, TexLookup_AnyUseType);
		if (layers.CustomShaderTextures[slot] == nullptr)
		{
			sc.ScriptError("Custom hardware shader texture '%s' not found in texture '%s'\n", sc.TokenText,
				NameOf(texture));
		}
		custom.Names.Push(sampler);
		custom.Slots.Push(slot);
		return;
	}
	sc.ScriptError("Error: out of texture units in texture '%s'", NameOf(texture));
}

void ReadDefine(FScanner& sc, FString& defines)
{
	sc.MustGetString();
	const FString name = sc.TokenText;
	FString value;
	if (sc.CheckString("="))
	{
		sc.MustGetString();
		value = sc.TokenText;
	}
	defines.AppendFormat("#define %s %s\n", name.GetChars(), value.GetChars());
}

// Gives the texture a user shader: an existing entry of the same shader,
// type and defines, or a new one. False on a warped texture, which no
// shader may replace.
bool ApplyUserShader(FGameTexture* texture, const UserShaderDesc& desc, float speed)
{
	if (texture->GetWarpKind() != 0)
	{
		Printf("Cannot combine warping with hardware shader on texture '%s'\n", texture->GetName().GetChars());
		return false;
	}
	texture->SetShaderSpeed(speed);
	unsigned index = 0;
	for (; index < UserShaderList.Size(); index++)
	{
		const UserShaderDesc& entry = UserShaderList[index];
		if (entry.shader.CompareNoCase(desc.shader) == 0 && entry.shaderType == desc.shaderType &&
			entry.defines.Compare(desc.defines) == 0)
		{
			break;
		}
	}
	if (index == UserShaderList.Size())
	{
		UserShaderList.Push(desc);
	}
	texture->SetShaderIndex(Shader_FirstUser + int(index));
	if (UserShaderList[index].disablealphatest && texture->GetTexture() != nullptr)
	{
		texture->GetTexture()->Translucency = 1;
	}
	return true;
}

void ApplyLayers(FGameTexture* texture, const MaterialLayers& layers)
{
	if (layers.Glossiness > NotGiven || layers.SpecularLevel > NotGiven)
	{
		texture->SetSpecular(layers.Glossiness > NotGiven ? layers.Glossiness : texture->GetGlossiness(),
			layers.SpecularLevel > NotGiven ? layers.SpecularLevel : texture->GetSpecularLevel());
	}
	if (layers.Layers[LAYER_BRIGHTMAP] != nullptr)
	{
		texture->SetBrightmap(layers.Layers[LAYER_BRIGHTMAP]->GetTexture());
	}
	bool replaces = false;
	for (int i = LAYER_NORMAL; i < LAYER_COUNT; i++) replaces |= layers.Layers[i] != nullptr;
	for (FGameTexture* custom : layers.CustomShaderTextures) replaces |= custom != nullptr;
	if (!replaces)
	{
		return;
	}
	// The block's layers are the whole set: automatic ones, detail and glow
	// maps that it does not name are dropped.
	FGameTextureLayers& target = texture->Layers();
	target = FGameTextureLayers();
	const auto base = [](FGameTexture* layer) { return layer != nullptr ? layer->GetTexture() : nullptr; };
	target.Normal.reset(base(layers.Layers[LAYER_NORMAL]));
	target.Specular.reset(base(layers.Layers[LAYER_SPECULAR]));
	target.Metallic.reset(base(layers.Layers[LAYER_METALLIC]));
	target.Roughness.reset(base(layers.Layers[LAYER_ROUGHNESS]));
	target.AmbientOcclusion.reset(base(layers.Layers[LAYER_AO]));
	for (int i = 0; i < CustomTextureSlots; i++)
	{
		target.CustomShaderTextures[i].reset(base(layers.CustomShaderTextures[i]));
	}
}

// Bindings stay with their variables for the life of the process.
std::vector<std::unique_ptr<UniformCVarBinding>> BindingStore;

void UpdateBoundUniforms(FBaseCVar& variable, const double (&values)[4])
{
	auto* binding = static_cast<UniformCVarBinding*>(variable.GetExtraDataPointer2());
	if (binding != nullptr && binding->SavedCallback != nullptr)
	{
		binding->SavedCallback(variable);
	}
	for (; binding != nullptr; binding = binding->Next)
	{
		PPShaderUniformValue* place = nullptr;
		for (PostProcessShader& shader : postProcessShaderList)
		{
			if (shader.Name.Compare(binding->ShaderName) == 0)
			{
				place = &shader.Uniforms[binding->UniformName];
			}
		}
		if (place != nullptr)
		{
			for (int i = 0; i < 4; i++) place->Values[i] = values[i];
		}
	}
}

} // namespace

void uniform_callback_color(FBaseCVar& variable)
{
	const PalEntry color = uint32_t(*static_cast<FColorCVar&>(variable));
	const double values[4] = { color.r / 255., color.g / 255., color.b / 255., color.a / 255. };
	UpdateBoundUniforms(variable, values);
}

template <class T>
void uniform_callback1(FBaseCVar& variable)
{
	const double values[4] = { double(*static_cast<T&>(variable)), 0, 0, 1 };
	UpdateBoundUniforms(variable, values);
}

template void uniform_callback1<FIntCVar>(FBaseCVar& variable);
template void uniform_callback1<FFloatCVar>(FBaseCVar& variable);

void GLDefsParser::ParseMaterial()
{
	const ETextureType use = ETextureType(ParseTextureUse());
	sc.MustGetString();
	FGameTexture* texture = nullptr;
	const FTextureID id = TexMan.CheckForTexture(sc.TokenText, use, TexLookup_AnyUseType | TexLookup_AllowOverride);
	if (id.Exists())
	{
		texture = TexMan.GetGameTexture(id);
	}
	if (texture != nullptr)
	{
		texture->AddAutoMaterials();
	}
	else
	{
		sc.ScriptMessage("Material definition refers nonexistent texture '%s'\n", sc.TokenText);
	}

	MaterialLayers layers;
	CustomTextures custom;
	bool disableFullbright = false, thiswad = false, iwad = false, noMipmap = false;
	float speed = 1;
	UserShaderDesc desc;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("disablefullbright")) disableFullbright = true;
		else if (sc.Compare("thiswad")) thiswad = true;
		else if (sc.Compare("iwad")) iwad = true;
		else if (sc.Compare("nomipmap")) noMipmap = true;
		else if (sc.Compare("glossiness"))
		{
			sc.MustGetFloat();
			layers.Glossiness = float(sc.Float);
		}
		else if (sc.Compare("specularlevel"))
		{
			sc.MustGetFloat();
			layers.SpecularLevel = float(sc.Float);
		}
		else if (sc.Compare("speed"))
		{
			sc.MustGetFloat();
			speed = float(sc.Float);
		}
		else if (sc.Compare("shader"))
		{
			sc.MustGetString();
			desc.shader = sc.TokenText;
		}
		else if (sc.Compare("texture")) ReadCustomTexture(sc, texture, true, layers, custom);
		else if (sc.Compare("define")) ReadDefine(sc, desc.defines);
		else
		{
			for (int i = 0; i < LAYER_COUNT; i++)
			{
				if (!sc.Compare(LayerKeywords[i])) continue;
				sc.MustGetString();
				if (layers.Layers[i] != nullptr)
				{
					Printf("Multiple %s definitions in texture %s\n", LayerKeywords[i], NameOf(texture));
				}
				layers.Layers[i] = TexMan.FindGameTexture(sc.TokenText, TexUse_Any, TexLookup_AnyUseType);
				if (layers.Layers[i] == nullptr)
				{
					Printf("%s '%s' not found in texture '%s'\n", LayerNames[i], sc.TokenText, NameOf(texture));
				}
				break;
			}
		}
	}
	if (texture == nullptr || !PassesFileTests(texture, iwad, thiswad))
	{
		return;
	}
	if (noMipmap) texture->SetFlags(GTex_NoMipmap);
	else texture->ClearFlags(GTex_NoMipmap);
	if (disableFullbright) texture->SetFlags(GTex_DisableFullbright);

	if (desc.shader.IsNotEmpty())
	{
		const FGameTextureLayers* present = texture->GetLayers();
		const auto available = [&](int layer, const RefCountedPtr<FTexture> FGameTextureLayers::*member) {
			return layers.Layers[layer] != nullptr || (present != nullptr && (present->*member).get() != nullptr);
		};
		const bool normal = available(LAYER_NORMAL, &FGameTextureLayers::Normal);
		if (normal && available(LAYER_SPECULAR, &FGameTextureLayers::Specular))
		{
			desc.shaderType = 3;
		}
		else if (normal && available(LAYER_METALLIC, &FGameTextureLayers::Metallic) &&
			available(LAYER_ROUGHNESS, &FGameTextureLayers::Roughness) &&
			available(LAYER_AO, &FGameTextureLayers::AmbientOcclusion))
		{
			desc.shaderType = 4;
		}
		const int firstUnit = FirstCustomTextureUnit(desc.shaderType);
		for (unsigned i = 0; i < custom.Names.Size(); i++)
		{
			desc.defines.AppendFormat("#define %s texture%d\n", custom.Names[i].GetChars(), firstUnit + custom.Slots[i]);
		}
		if (!ApplyUserShader(texture, desc, speed))
		{
			return;
		}
	}
	ApplyLayers(texture, layers);
}

void GLDefsParser::ParseHardwareShader()
{
	sc.MustGetString();
	if (sc.Compare("postprocess"))
	{
		ParsePostProcessShader();
		return;
	}
	sc.UnGet();
	const ETextureType use = ETextureType(ParseTextureUse());
	sc.MustGetString();
	FGameTexture* texture = nullptr;
	const FTextureID id = TexMan.CheckForTexture(sc.TokenText, use, TexLookup_AnyUseType);
	if (id.Exists())
	{
		texture = TexMan.GetGameTexture(id);
	}
	if (texture != nullptr)
	{
		texture->AddAutoMaterials();
	}

	MaterialLayers layers;
	CustomTextures custom;
	UserShaderDesc desc;
	bool noMipmap = false;
	float speed = 1;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("shader"))
		{
			sc.MustGetString();
			desc.shader = sc.TokenText;
		}
		else if (sc.Compare("material"))
		{
			sc.MustGetString();
			const int type = sc.MatchString(typeName);
			if (type < 0)
			{
				sc.ScriptError("Unknown material type '%s' specified\n", sc.TokenText);
			}
			desc.shaderType = typeIndex[type];
			if (usesBrightmap[type]) desc.shaderFlags = 1;
		}
		else if (sc.Compare("nomipmap")) noMipmap = true;
		else if (sc.Compare("speed"))
		{
			sc.MustGetFloat();
			speed = float(sc.Float);
		}
		else if (sc.Compare("texture")) ReadCustomTexture(sc, texture, false, layers, custom);
		else if (sc.Compare("define")) ReadDefine(sc, desc.defines);
		else if (sc.Compare("disablealphatest")) desc.disablealphatest = 1;
	}
	if (texture == nullptr)
	{
		return;
	}
	if (noMipmap) texture->SetFlags(GTex_NoMipmap);
	else texture->ClearFlags(GTex_NoMipmap);
	const int firstUnit = FirstCustomTextureUnit(desc.shaderType);
	for (unsigned i = 0; i < custom.Names.Size(); i++)
	{
		desc.defines.AppendFormat("#define %s texture%d\n", custom.Names[i].GetChars(), firstUnit + custom.Slots[i]);
	}
	if (desc.shader.IsNotEmpty() && !ApplyUserShader(texture, desc, speed))
	{
		return;
	}
	ApplyLayers(texture, layers);
}

void GLDefsParser::ParsePostProcessShader()
{
	sc.MustGetString();
	FString target = sc.TokenText;
	target.ToLower();
	if (target.Compare("beforebloom") != 0 && target.Compare("scene") != 0 && target.Compare("screen") != 0)
	{
		sc.ScriptError("Invalid target '%s' for postprocess shader", sc.TokenText);
	}
	PostProcessShader shader;
	shader.Target = target;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("shader"))
		{
			sc.MustGetString();
			shader.ShaderLumpName = sc.TokenText;
			sc.MustGetNumber();
			if (sc.Number < 330 || sc.Number > 450)
			{
				sc.ScriptError("Shader version must be in range 330 to 450!");
			}
			shader.ShaderVersion = sc.Number;
		}
		else if (sc.Compare("name"))
		{
			sc.MustGetString();
			shader.Name = sc.TokenText;
		}
		else if (sc.Compare("uniform"))
		{
			ParseUniform(shader);
		}
		else if (sc.Compare("texture"))
		{
			sc.MustGetString();
			const FString sampler = sc.TokenText;
			sc.MustGetString();
			shader.Textures[sampler] = sc.TokenText;
		}
		else if (sc.Compare("enabled"))
		{
			shader.Enabled = true;
		}
		else
		{
			sc.ScriptError("Unknown keyword '%s'", sc.TokenText);
		}
	}
	postProcessShaderList.Push(shader);
}

void GLDefsParser::ParseUniform(PostProcessShader& shader)
{
	// Values may be separated by commas.
	sc.SetCMode(true);
	ReadUniform(shader);
	sc.SetCMode(false);
}

void GLDefsParser::ReadUniform(PostProcessShader& shader)
{
	static const char* const typeNames[] = { "int", "float", "vec2", "vec3", "vec4", nullptr };
	sc.MustGetString();
	const FString written = sc.TokenText;
	FString lowered = written;
	lowered.ToLower();
	int type = PPShaderUniformUndefined;
	for (int i = 0; typeNames[i] != nullptr; i++)
	{
		if (lowered.Compare(typeNames[i]) == 0) type = PPShaderUniformInt + i;
	}
	if (type == PPShaderUniformUndefined)
	{
		sc.ScriptError("Unrecognized uniform type '%s'", written.GetChars());
	}
	sc.MustGetString();
	const FString uniformName = sc.TokenText;
	PPShaderUniformValue value;
	value.Type = type;
	value.Values[3] = 1;
	if (sc.CheckString("="))
	{
		if (sc.CheckString("cvar"))
		{
			if (shader.Name.IsEmpty())
			{
				sc.ScriptError("Shader must have a name to use cvar uniforms");
			}
			sc.MustGetString();
			FBaseCVar* variable = FindCVar(sc.TokenText, nullptr);
			if (variable == nullptr)
			{
				sc.ScriptMessage("Unknown cvar passed to cvar_uniform");
				return;
			}
			FBaseCVar::Callback callback = nullptr;
			const bool floatLike = type == PPShaderUniformInt || type == PPShaderUniformFloat;
			switch (variable->GetRealType())
			{
			case ECVarType::Color:
			{
				if (type != PPShaderUniformVec3 && type != PPShaderUniformVec4)
				{
					sc.ScriptError("CVar '%s' type (color) is not convertible to uniform type (%s), must be vec3 or vec4",
						sc.TokenText, written.GetChars());
				}
				const PalEntry color = uint32_t(*static_cast<FColorCVar*>(variable));
				value.Values[0] = color.r / 255.;
				value.Values[1] = color.g / 255.;
				value.Values[2] = color.b / 255.;
				value.Values[3] = color.a / 255.;
				callback = uniform_callback_color;
				break;
			}
			case ECVarType::Float:
				if (!floatLike)
				{
					sc.ScriptError("CVar '%s' type (float) is not convertible to uniform type (%s), must be int or float",
						sc.TokenText, written.GetChars());
				}
				value.Values[0] = double(**static_cast<FFloatCVar*>(variable));
				callback = uniform_callback1<FFloatCVar>;
				break;
			case ECVarType::Int:
				if (!floatLike)
				{
					sc.ScriptError("CVar '%s' type (int) is not convertible to uniform type (%s), must be int or float",
						sc.TokenText, written.GetChars());
				}
				value.Values[0] = double(**static_cast<FIntCVar*>(variable));
				callback = uniform_callback1<FIntCVar>;
				break;
			default: sc.ScriptError("CVar '%s' type not supported for uniforms!", sc.TokenText);
			}
			auto* previous = static_cast<UniformCVarBinding*>(variable->GetExtraDataPointer2());
			auto binding = std::make_unique<UniformCVarBinding>();
			binding->ShaderName = shader.Name;
			binding->UniformName = uniformName;
			binding->Next = previous;
			binding->SavedCallback = previous != nullptr ? previous->SavedCallback : variable->GetCallback();
			variable->SetCallback(callback);
			variable->SetExtraDataPointer2(binding.get());
			BindingStore.push_back(std::move(binding));
		}
		else
		{
			static const int counts[] = { 1, 1, 2, 3, 4 };
			for (int i = 0; i < counts[type - PPShaderUniformInt]; i++)
			{
				if (i > 0) sc.CheckString(",");
				if (type == PPShaderUniformInt)
				{
					sc.MustGetNumber();
					value.Values[i] = sc.Number;
				}
				else
				{
					sc.MustGetFloat();
					value.Values[i] = sc.Float;
				}
			}
		}
	}
	shader.Uniforms[uniformName] = value;
}
