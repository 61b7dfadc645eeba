// GLDEFS material, texture shader and post-process shader blocks from
// fixture WADs: material types and texture units, the shared user shader
// entries, layer replacement, the warping refusal, uniforms and their
// console-variable bindings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "render/postprocess/custom_shaders.h"
#include "render/scene/gldefs.h"
#include "render/scene/gldefs_support.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/material.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "world/light_defaults.h"
#include "world/state_lights.h"

namespace
{

class GLDefsMaterialTest : public testing::Test
{
protected:
	void SetUp() override
	{
		savedGameType = gameinfo.gametype;
		gameinfo.gametype = GAME_Doom;
		TexMan.Init();
		UserShaderList.Clear();
		postProcessShaderList.Clear();
	}

	void TearDown() override
	{
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		ClearLightDefinitions();
		StateLightList.Clear();
		TexMan.Init();
		UserShaderList.Clear();
		postProcessShaderList.Clear();
		gameinfo.gametype = savedGameType;
	}

	std::string Parse(const std::string& text) { return gldefstest::Parse(dir, text); }

	static FGameTexture* AddWall(const char* name)
	{
		FGameTexture* texture = gldefstest::AddWall(name);
		// No layer lumps exist; the automatic search has nothing to add.
		texture->SetFlags(GTex_AutoMaterialsAdded);
		return texture;
	}

	const PostProcessShader& Shader(const char* name)
	{
		for (const PostProcessShader& shader : postProcessShaderList)
		{
			if (shader.Name.Compare(name) == 0) return shader;
		}
		ADD_FAILURE() << "no shader " << name;
		return postProcessShaderList[0];
	}

	testsupport::TempDir dir;
	int savedGameType = 0;
};

TEST_F(GLDefsMaterialTest, MaterialTypeAndTextureUnitsFollowTheAvailableLayers)
{
	FGameTexture* wall = AddWall("WALL1");
	FGameTexture* pbr = AddWall("WALL2");
	FGameTexture* plain = AddWall("WALL3");
	FGameTexture* normal = AddWall("NORM");
	FGameTexture* gloss = AddWall("GLOS");
	AddWall("CUSTA");
	AddWall("CUSTB");
	wall->Layers().Specular.reset(gloss->GetTexture());
	ASSERT_EQ(Parse(R"(
material texture WALL1 { shader "shaders/a.fp" normal NORM texture tex0 CUSTA texture tex1 CUSTB glossiness 3 speed 2 }
material WALL2 { shader "shaders/a.fp" normal NORM metallic GLOS roughness GLOS ao GLOS texture tex0 CUSTA }
material WALL3 { shader "shaders/a.fp" texture tex0 CUSTA define LEVEL = 2 }
)"),
		"");
	ASSERT_EQ(UserShaderList.Size(), 3u);
	EXPECT_EQ(UserShaderList[0].shaderType, 3);
	EXPECT_EQ(UserShaderList[0].defines, FString("#define tex0 texture7\n#define tex1 texture8\n"));
	EXPECT_EQ(UserShaderList[1].shaderType, 4);
	EXPECT_EQ(UserShaderList[1].defines, FString("#define tex0 texture9\n"));
	EXPECT_EQ(UserShaderList[2].shaderType, 0);
	EXPECT_EQ(UserShaderList[2].defines, FString("#define LEVEL 2\n#define tex0 texture5\n"));
	EXPECT_EQ(wall->GetShaderIndex(), Shader_FirstUser);
	EXPECT_EQ(pbr->GetShaderIndex(), Shader_FirstUser + 1);
	EXPECT_EQ(plain->GetShaderIndex(), Shader_FirstUser + 2);
	EXPECT_FLOAT_EQ(wall->GetShaderSpeed(), 2);
	EXPECT_FLOAT_EQ(wall->GetGlossiness(), 3);
	// The block's layers replace the whole set: the gloss layer the
	// texture had is gone.
	ASSERT_NE(wall->GetLayers(), nullptr);
	EXPECT_EQ(wall->GetLayers()->Normal.get(), normal->GetTexture());
	EXPECT_EQ(wall->GetLayers()->Specular.get(), nullptr);
	EXPECT_NE(wall->GetLayers()->CustomShaderTextures[1].get(), nullptr);
}

TEST_F(GLDefsMaterialTest, TexturesOfOneShaderShareItsEntry)
{
	FGameTexture* a = AddWall("WALLA");
	FGameTexture* b = AddWall("WALLB");
	FGameTexture* c = AddWall("WALLC");
	FGameTexture* d = AddWall("WALLD");
	ASSERT_EQ(Parse(R"(
hardwareshader WALLA { shader "shaders/glow.fp" speed 0.5 }
hardwareshader texture WALLB { shader "SHADERS/GLOW.FP" }
hardwareshader WALLC { shader "shaders/glow.fp" define X }
hardwareshader WALLD { shader "shaders/glow.fp" material specularbrightmap disablealphatest }
hardwareshader NOSUCH { shader "shaders/glow.fp" material pbr }
)"),
		"");
	ASSERT_EQ(UserShaderList.Size(), 3u);
	EXPECT_EQ(a->GetShaderIndex(), b->GetShaderIndex());
	EXPECT_FLOAT_EQ(a->GetShaderSpeed(), 0.5f);
	EXPECT_EQ(c->GetShaderIndex(), Shader_FirstUser + 1);
	EXPECT_EQ(UserShaderList[1].defines, FString("#define X \n"));
	EXPECT_EQ(d->GetShaderIndex(), Shader_FirstUser + 2);
	EXPECT_EQ(UserShaderList[2].shaderType, 3);
	EXPECT_EQ(UserShaderList[2].shaderFlags, 1);
	EXPECT_EQ(d->GetTexture()->GetTranslucency(), 1) << "no alpha test: drawn as translucent";
	EXPECT_NE(Parse("hardwareshader WALLA { material shiny }").find("Unknown material type 'shiny' specified"),
		std::string::npos);
}

TEST_F(GLDefsMaterialTest, WarpedTexturesRefuseShadersAndKeepTheirLayers)
{
	FGameTexture* warped = AddWall("WARP");
	FGameTexture* gloss = AddWall("GLOS");
	AddWall("NORM");
	warped->SetWarpKind(1);
	warped->Layers().Specular.reset(gloss->GetTexture());
	PrintCapture prints;
	ASSERT_EQ(Parse("material WARP { shader \"shaders/a.fp\" normal NORM }"), "");
	EXPECT_NE(prints.Take().find("Cannot combine warping with hardware shader on texture 'WARP'\n"), std::string::npos);
	EXPECT_EQ(warped->GetShaderIndex(), 0);
	EXPECT_EQ(warped->GetLayers()->Specular.get(), gloss->GetTexture());
	EXPECT_EQ(warped->GetLayers()->Normal.get(), nullptr);
	EXPECT_EQ(UserShaderList.Size(), 0u);
}

TEST_F(GLDefsMaterialTest, MaterialBlockErrorsAndMessages)
{
	AddWall("WALL1");
	AddWall("CUST");
	std::string sixteen = "material WALL1 { ";
	for (int i = 0; i < 16; i++) sixteen += "texture t" + std::to_string(i) + " CUST ";
	sixteen += "}";
	EXPECT_NE(Parse(sixteen).find("Error: out of texture units in texture 'WALL1'"), std::string::npos);
	EXPECT_NE(Parse("material WALL1 { texture t CUST texture t CUST }")
				  .find("Trying to redefine custom hardware shader texture 't' in texture 'WALL1'"),
		std::string::npos);
	EXPECT_NE(Parse("material WALL1 { texture t NOPE }")
				  .find("Custom hardware shader texture 'NOPE' not found in texture 'WALL1'"),
		std::string::npos);
	PrintCapture prints;
	ASSERT_EQ(Parse("material NOTEX { normal CUST } material WALL1 { normal CUST normal NOPE }"), "");
	const std::string printed = prints.Take();
	EXPECT_NE(printed.find("Material definition refers nonexistent texture 'NOTEX'\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Multiple normal definitions in texture WALL1\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Normalmap 'NOPE' not found in texture 'WALL1'\n"), std::string::npos) << printed;
}

// A sampler name that is not an identifier would be pasted into the
// program's defines; it is left out, and the shader keeps its other names.
TEST_F(GLDefsMaterialTest, CustomTextureNamesMustBeIdentifiers)
{
	AddWall("WALL1");
	AddWall("CUST");
	PrintCapture prints;
	ASSERT_EQ(Parse("hardwareshader texture WALL1 { shader \"shaders/a.fp\" texture \"x; discard\" CUST texture good CUST }"), "");
	EXPECT_NE(prints.Take().find(
				  "Custom hardware shader texture name 'x; discard' in texture 'WALL1' is not a GLSL identifier; left out\n"),
		std::string::npos);
	ASSERT_EQ(UserShaderList.Size(), 1u);
	EXPECT_EQ(UserShaderList[0].defines.IndexOf("discard"), -1) << UserShaderList[0].defines.GetChars();
	EXPECT_NE(UserShaderList[0].defines.IndexOf("#define good texture5\n"), -1) << UserShaderList[0].defines.GetChars();
}

TEST_F(GLDefsMaterialTest, PostProcessShadersAndTheirUniforms)
{
	ASSERT_EQ(Parse(R"(
hardwareshader postprocess Scene {
	shader "shaders/pp.fp" 330
	name "look"
	uniform vec3 a
	uniform vec2 b = 1, 2
	uniform INT c = 7
	uniform vec4 d = 1, -2, 3.5, 4
	texture noise "textures/noise.png"
	enabled
}
)"),
		"");
	ASSERT_EQ(postProcessShaderList.Size(), 1u);
	const PostProcessShader& shader = postProcessShaderList[0];
	EXPECT_EQ(shader.Target, FString("scene"));
	EXPECT_EQ(shader.ShaderLumpName, FString("shaders/pp.fp"));
	EXPECT_EQ(shader.ShaderVersion, 330);
	EXPECT_TRUE(shader.Enabled);
	EXPECT_EQ(*shader.Textures.CheckKey("noise"), FString("textures/noise.png"));
	struct Case
	{
		const char* name;
		int type;
		std::vector<double> values;
	};
	for (const Case& c : { Case { "a", PPShaderUniformVec3, { 0, 0, 0, 1 } }, Case { "b", PPShaderUniformVec2, { 1, 2, 0, 1 } },
			 Case { "c", PPShaderUniformInt, { 7, 0, 0, 1 } }, Case { "d", PPShaderUniformVec4, { 1, -2, 3.5, 4 } } })
	{
		const PPShaderUniformValue* value = shader.Uniforms.CheckKey(c.name);
		ASSERT_NE(value, nullptr) << c.name;
		EXPECT_EQ(value->Type, c.type) << c.name;
		EXPECT_EQ(std::vector<double>(value->Values, value->Values + 4), c.values) << c.name;
	}

	struct Bad
	{
		const char* text;
		const char* message;
	};
	for (const Bad& b : { Bad { "hardwareshader postprocess front { }", "Invalid target 'front' for postprocess shader" },
			 Bad { "hardwareshader postprocess screen { shader x 300 }", "Shader version must be in range 330 to 450!" },
			 Bad { "hardwareshader postprocess screen { uniform mat4 m }", "Unrecognized uniform type 'mat4'" },
			 Bad { "hardwareshader postprocess screen { colour }", "Unknown keyword 'colour'" } })
	{
		EXPECT_NE(Parse(b.text).find(b.message), std::string::npos) << b.text;
	}
}

int ownCallbackCalls = 0;

void OwnCallback(FBaseCVar&)
{
	ownCallbackCalls++;
}

TEST_F(GLDefsMaterialTest, UniformsFollowTheirConsoleVariables)
{
	FFloatCVar level("pp_test_level", 0.5f, 0, OwnCallback);
	FColorCVar tint("pp_test_tint", 0x204080, 0);
	ASSERT_EQ(Parse(R"(
hardwareshader postprocess scene { name "one" uniform float strength = cvar pp_test_level uniform vec3 hue = cvar pp_test_tint }
hardwareshader postprocess scene { name "two" uniform int steps = cvar pp_test_level uniform float x = cvar pp_test_none }
)"),
		"");
	EXPECT_EQ(Shader("one").Uniforms.CheckKey("strength")->Values[0], 0.5);
	const PPShaderUniformValue* hue = Shader("one").Uniforms.CheckKey("hue");
	EXPECT_DOUBLE_EQ(hue->Values[1], 0x40 / 255.);
	EXPECT_EQ(Shader("two").Uniforms.CheckKey("x"), nullptr) << "an unknown variable binds nothing";

	ownCallbackCalls = 0;
	const bool savedUseCallback = FBaseCVar::m_UseCallback;
	FBaseCVar::m_UseCallback = true;
	level = 0.75f;
	EXPECT_EQ(ownCallbackCalls, 1) << "the variable's own callback runs once";
	EXPECT_EQ(Shader("one").Uniforms.CheckKey("strength")->Values[0], 0.75);
	EXPECT_EQ(Shader("two").Uniforms.CheckKey("steps")->Values[0], 0.75);
	// More shaders grow the list, which may move its entries: the bindings
	// find their uniforms by name.
	for (int i = 0; i < 40; i++) postProcessShaderList.Push(PostProcessShader());
	tint = 0xff0000;
	EXPECT_DOUBLE_EQ(Shader("one").Uniforms.CheckKey("hue")->Values[0], 1.0);
	EXPECT_DOUBLE_EQ(Shader("one").Uniforms.CheckKey("hue")->Values[1], 0.0);
	FBaseCVar::m_UseCallback = savedUseCallback;

	EXPECT_NE(Parse("hardwareshader postprocess scene { name n uniform float f = cvar pp_test_tint }")
				  .find("CVar 'pp_test_tint' type (color) is not convertible to uniform type (float), must be vec3 or vec4"),
		std::string::npos);
	EXPECT_NE(Parse("hardwareshader postprocess scene { name n uniform vec2 f = cvar pp_test_level }")
				  .find("CVar 'pp_test_level' type (float) is not convertible to uniform type (vec2), must be int or float"),
		std::string::npos);
	EXPECT_NE(Parse("hardwareshader postprocess scene { uniform float f = cvar pp_test_level }")
				  .find("Shader must have a name to use cvar uniforms"),
		std::string::npos);
	// The variables go before the process ends; their bindings must not
	// call into them afterwards.
	level.SetCallback(nullptr);
	tint.SetCallback(nullptr);
}

} // namespace
