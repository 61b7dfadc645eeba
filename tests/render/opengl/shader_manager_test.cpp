// The shader manager on llvmpipe with the engine's own GLSL sources: every
// program of both passes at GL 4.5 and 3.3, each built when first asked for, the assembled sources, the
// legacy user-shader patching, the selection rules, the bindings and the
// errors of missing lumps.

#include <gtest/gtest.h>

#include <string>

#include "console/cvars.h"
#include "render/opengl/shader_fixture.h"
#include "draw2d/bone_buffer.h"
#include "render/scene/light_buffer.h"
#include "draw2d/video.h"

using namespace OpenGLRenderer;
using gltest::BlockBinding;
using gltest::SamplerUnit;
using gltest::ShaderSource;

namespace
{





bool Linked(const FShader* shader)
{
	if (shader == nullptr || shader->hShader == 0) return false;
	GLint status = 0;
	glGetProgramiv(shader->hShader, GL_LINK_STATUS, &status);
	return status == GL_TRUE;
}

class ShaderManagerTest : public gltest::ShaderTest, public testing::WithParamInterface<int>
{
};

} // namespace

TEST_P(ShaderManagerTest, EveryProgramOfBothPassesLinks)
{
	Start(GetParam());
	REQUIRE_SHADER_FRAME_BUFFER();
	const bool modern = GetParam() == 45;
	ASSERT_EQ(frameBuffer->shaderLanguageVersion >= 4.2f, modern) << frameBuffer->shaderLanguageVersion;
	// Nothing is built ahead of the draws that ask for it.
	EXPECT_EQ(CompileAll(), 1);
	EXPECT_EQ(frameBuffer->GetShaderCount(), 52);
	for (unsigned pass = 0; pass < 2; pass++)
	{
		FShaderCollection* collection = Manager().Collection(pass);
		ASSERT_NE(collection, nullptr);
		EXPECT_EQ(collection->BuiltCount(), 0u);
		EXPECT_EQ(collection->MaterialCount(), 15u);
		EXPECT_EQ(collection->NoAlphaTestCount(), 6u);
		for (unsigned i = 0; i < 15; i++) EXPECT_TRUE(Linked(collection->Material(i))) << pass << " " << i;
		for (unsigned i = 0; i < 6; i++) EXPECT_TRUE(Linked(collection->NoAlphaTest(i))) << pass << " " << i;
		for (unsigned i = 0; i < 5; i++) EXPECT_TRUE(Linked(collection->Effect(i))) << pass << " effect " << i;
		EXPECT_EQ(collection->BuiltCount(), 26u);
		EXPECT_EQ(collection->Material(15), nullptr);
		EXPECT_EQ(collection->NoAlphaTest(6), nullptr);
		EXPECT_EQ(collection->Effect(5), nullptr);
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

	// The blocks and samplers, as the driver reports them.
	const GLuint program = Manager().Collection(0)->Material(3)->hShader;
	EXPECT_EQ(BlockBinding(program, "ViewpointUBO"), 3);
	EXPECT_EQ(BlockBinding(program, "LightBufferUBO"), 1);
	EXPECT_EQ(SamplerUnit(program, "texture2"), 1);
	// Only where storage buffers exist do lights cast shadows.
	const GLuint normal = Manager().Collection(0)->Material(0)->hShader;
	EXPECT_EQ(SamplerUnit(normal, "ShadowMap"), GetParam() == 45 ? 16 : -1);
	EXPECT_EQ(SamplerUnit(program, "LightMap"), 17);
	const GLuint pbr = Manager().Collection(0)->Material(4)->hShader;
	EXPECT_EQ(SamplerUnit(pbr, "texture8"), 7);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(ShaderManagerTest, SourcesCarryTheHeaderTheInterfaceAndTheMaterial)
{
	Start(GetParam());
	REQUIRE_SHADER_FRAME_BUFFER();
	CompileAll();
	const FShader* specular = Manager().Collection(1)->Material(3);
	const std::string vertex = ShaderSource(specular->hVertProg);
	const std::string fragment = ShaderSource(specular->hFragProg);
	const std::string header = GetParam() == 45 ? "#version 430 core\n#define SUPPORTS_SHADOWMAPS\n" : "#version 330 core\n";
	EXPECT_EQ(vertex.rfind(header, 0), 0u) << vertex.substr(0, 80);
	char blocks[80];
	snprintf(blocks, sizeof(blocks), "#define NUM_UBO_LIGHTS %u\n#define NUM_UBO_BONES %u\n", frameBuffer->lights->blockSize,
		frameBuffer->bones->blockSize);
	EXPECT_EQ(vertex.find(std::string(blocks) + "#define SPECULAR\n#define NORMALMAP\n#define GBUFFER_PASS\n"), header.size());
	EXPECT_EQ(fragment.find(std::string(blocks) + "\n\n#define SPECULAR\n#define NORMALMAP\n#define GBUFFER_PASS\n"),
		header.size()) << fragment.substr(0, 300);
	EXPECT_NE(fragment.find(ShaderInterfaceText()), std::string::npos);
	EXPECT_NE(fragment.find("#define noise4(unused) vec4(0)\n#line 1\n"), std::string::npos);
	EXPECT_NE(fragment.find("material.Base = ProcessTexel();"), std::string::npos);
	EXPECT_NE(fragment.find("material.Specular = texture(speculartexture"), std::string::npos);
	// The layout location of the fragment inputs is blanked, the outputs
	// keep theirs.
	EXPECT_EQ(fragment.find("layout(location = 0) in vec4 vTexCoord"), std::string::npos);
	EXPECT_NE(fragment.find("layout(location = 0) out vec4 FragColor"), std::string::npos);
	EXPECT_EQ(vertex.find("layout(location = 0) out vec4 vTexCoord"), std::string::npos);

	// The no-alpha-test variant says so; an effect gets its table defines only.
	EXPECT_NE(ShaderSource(Manager().Collection(0)->NoAlphaTest(0)->hFragProg).find("\n#define NO_ALPHATEST\n"), std::string::npos);
	const std::string burn = ShaderSource(Manager().Collection(1)->Effect(2)->hFragProg);
	EXPECT_NE(burn.find("\n#define SIMPLE\n#define NO_ALPHATEST\n"), std::string::npos);
	EXPECT_EQ(burn.find("#define GBUFFER_PASS"), std::string::npos);
}

// Programs without the parts a draw leaves unused: every built-in material
// builds one for a plain scene draw and one for the 2D layer in both
// versions, with its skips as defines after the table's, and without the
// full program built; one is built once per material, discard and skips; a
// user material and skips of none get the full program.
TEST_P(ShaderManagerTest, ReducedProgramsOfEveryBuiltInMaterialLink)
{
	Start(GetParam());
	REQUIRE_SHADER_FRAME_BUFFER();
	FShaderManager& manager = Manager();
	CompileAll();
	FShaderCollection* normal = manager.Collection(0);
	const unsigned scene = SKIP_ALL & ~unsigned(SKIP_SCENE);
	const unsigned twoD = SKIP_ALL & ~unsigned(SKIP_2D);
	EXPECT_TRUE(Linked(manager.GetReduced(0, true, NORMAL_PASS, scene)));
	EXPECT_EQ(normal->BuiltCount(), 0u) << "a reduced program needs no full one";
	for (unsigned material = 0; material < unsigned(MaterialShaderCount); material++)
	{
		for (unsigned skips : {scene, twoD})
		{
			FShader* reduced = manager.GetReduced(material, true, NORMAL_PASS, skips);
			EXPECT_TRUE(Linked(reduced)) << material << " " << skips;
			EXPECT_NE(reduced, normal->Material(material));
			EXPECT_EQ(manager.GetReduced(material, true, NORMAL_PASS, skips), reduced) << "built once";
		}
	}
	EXPECT_EQ(normal->ReducedCount(), 2u * unsigned(MaterialShaderCount));

	const FShader* plain = manager.GetReduced(0, false, GBUFFER_PASS, scene);
	ASSERT_TRUE(Linked(plain));
	const std::string fragment = ShaderSource(plain->hFragProg);
	EXPECT_NE(fragment.find("#define NO_FOG\n#define NO_2D\n#define NO_DYNAMIC_LIGHTS\n#define NO_LAYERS\n"
							"#define PLAIN_SURFACE\n#define NO_LIGHTMAP\n#define NO_ALPHATEST\n#define GBUFFER_PASS\n"),
		std::string::npos);
	EXPECT_NE(plain, manager.GetReduced(0, true, GBUFFER_PASS, scene)) << "the alpha test is part of the key";
	// The untextured material defines NO_LAYERS itself; the fuzz materials
	// always test alpha.
	const std::string untextured = ShaderSource(manager.GetReduced(6, true, NORMAL_PASS, scene)->hFragProg);
	EXPECT_EQ(untextured.find("#define NO_LAYERS\n"), untextured.rfind("#define NO_LAYERS\n"));
	EXPECT_EQ(manager.GetReduced(9, false, NORMAL_PASS, scene), manager.GetReduced(9, true, NORMAL_PASS, scene));

	EXPECT_EQ(manager.GetReduced(0, false, NORMAL_PASS, 0), normal->NoAlphaTest(0));
	EXPECT_EQ(manager.GetReduced(15, true, NORMAL_PASS, scene), nullptr) << "no user material here";
	r_skipmats = true;
	EXPECT_EQ(manager.GetReduced(3, true, NORMAL_PASS, scene), manager.GetReduced(0, true, NORMAL_PASS, scene));
	r_skipmats = false;
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(GLVersions, ShaderManagerTest, testing::Values(45, 33),
	[](const testing::TestParamInfo<int>& info) { return info.param == 45 ? "GL45" : "GL33"; });

namespace
{

class UserShaderTest : public gltest::ShaderTest
{
protected:
	void AddUserShader(const char* lump, int type = 0, const char* defines = "")
	{
		UserShaderDesc desc;
		desc.shader = lump;
		desc.shaderType = type;
		desc.defines = defines;
		UserShaderList.Push(desc);
	}
	std::string Fragment(const char* name)
	{
		FShaderCollection* collection = Manager().Collection(0);
		const int index = collection->Find(name);
		return index < 0 ? std::string() : ShaderSource(collection->Material(unsigned(index))->hFragProg);
	}
};

} // namespace

TEST_F(UserShaderTest, LegacyShadersArePatchedAndEveryKindLinks)
{
	Start(45, testsupport::UserShaderLumps());
	REQUIRE_SHADER_FRAME_BUFFER();
	AddUserShader("shaders/user/texel.fp");
	AddUserShader("shaders/user/process.fp", 3, "#define EXTRA 1\n");
	AddUserShader("shaders/user/coords.fp");
	AddUserShader("shaders/user/legacymaterial.fp");
	AddUserShader("shaders/user/modern.fp", 4);
	AddUserShader("shaders/user/oldlight.fp");
	EXPECT_EQ(frameBuffer->GetShaderCount(), 64);
	EXPECT_EQ(Manager().Collection(1)->MaterialCount(), 21u);
	// A mod's programs, which may not build, are built at the start, one a
	// call; the built-in ones wait for their draws.
	EXPECT_EQ(CompileAll(), 13);
	for (unsigned pass = 0; pass < 2; pass++) EXPECT_EQ(Manager().Collection(pass)->BuiltCount(), 6u) << pass;
	for (unsigned i = 15; i < 21; i++) EXPECT_TRUE(Linked(Manager().Collection(1)->Material(i))) << i;
	EXPECT_EQ(Manager().Collection(1)->BuiltCount(), 6u);

	const std::string header = "#define NUM_UBO_BONES " + std::to_string(frameBuffer->bones->blockSize) + "\n";
	// A texel function: the default material around it, its texture
	// coordinate renamed, its own uniforms blanked, the default light.
	const std::string texel = Fragment("texel");
	EXPECT_NE(texel.find(header + "\n\n"), std::string::npos);
	EXPECT_NE(texel.find("material.Base = ProcessTexel();"), std::string::npos);
	EXPECT_NE(texel.find("texture(tex, vTexCoord.st)"), std::string::npos);
	EXPECT_EQ(texel.find("gl_TexCoord[0]"), std::string::npos);
	EXPECT_EQ(texel.find("uniform float timer;\nvec4 ProcessTexel"), std::string::npos);
	EXPECT_NE(texel.find("vec4 ProcessLight(Material material, vec4 color)\n{\n\treturn color;"), std::string::npos);
	// Only a Process function: the texel call becomes a call of it.
	const std::string process = Fragment("process");
	EXPECT_EQ(process.find("material.Base = ProcessTexel();"), std::string::npos);
	EXPECT_NE(process.find("material.Base = Process(vec4(1.0));"), std::string::npos);
	EXPECT_NE(process.find("#define SPECULAR\n#define NORMALMAP\n#define EXTRA 1\n"), std::string::npos);
	// Only texture coordinates: the second default material.
	EXPECT_NE(Fragment("coords").find("vec2 GetTexCoord();"), std::string::npos);
	// A material function without SetupMaterial is the legacy interface.
	const std::string legacy = Fragment("legacymaterial");
	EXPECT_NE(legacy.find(header + "\n#define LEGACY_USER_SHADER\n\n"), std::string::npos)
		<< legacy.substr(0, 120);
	EXPECT_EQ(Fragment("modern").find("LEGACY_USER_SHADER\n\n"), std::string::npos);
	EXPECT_EQ(Fragment("modern").find("vec4 ProcessLight(Material material, vec4 color)\n{\n\treturn color;"), std::string::npos);
	// A light function of the old kind gets the adapter.
	EXPECT_NE(Fragment("oldlight").find("\nvec4 ProcessLight(Material material, vec4 color) { return ProcessLight(color); }\n"),
		std::string::npos);
}

TEST_F(UserShaderTest, ShaderTextInsteadOfALumpIsUsedVerbatim)
{
	Start(45);
	REQUIRE_SHADER_FRAME_BUFFER();
	FShader shader("inline");
	const char* material = "#vec4 ProcessTexel() { return vec4(gl_TexCoord[0]); }\n"
						   "void SetupMaterial(inout Material m) { m.Base = ProcessTexel(); }\n"
						   "vec4 ProcessLight(Material m, vec4 c) { return c; }\n";
	// gl_TexCoord is not GLSL 4.3 core: the text is kept as it is, so the
	// program fails to link, and the error carries the logs.
	std::string message;
	try
	{
		shader.Load("inline", "shaders/glsl/main.vp", "shaders/glsl/main.fp", material, "shaders/glsl/material_normal.fp", "");
	}
	catch (const CRecoverableError& error)
	{
		message = error.GetMessage();
	}
	EXPECT_EQ(message.rfind("Init Shader 'inline':\nFragment shader:\n", 0), 0u) << message;
	EXPECT_NE(message.find("Linking:\n"), std::string::npos);
	EXPECT_NE(ShaderSource(shader.hFragProg).find("#line 1\nvec4 ProcessTexel() { return vec4(gl_TexCoord[0]); }"), std::string::npos);
}

TEST_F(UserShaderTest, SelectionFollowsPassAlphaTestAndSkippedMaterials)
{
	Start(45);
	REQUIRE_SHADER_FRAME_BUFFER();
	FShaderManager& manager = Manager();
	FShaderCollection* first = manager.Collection(0);
	FShaderCollection* gbuffer = manager.Collection(1);
	// The program a draw asks for is built then, and it alone, once.
	FShader* fuzz = manager.Get(7, true, GBUFFER_PASS);
	EXPECT_TRUE(Linked(fuzz));
	EXPECT_EQ(gbuffer->BuiltCount(), 1u);
	EXPECT_EQ(first->BuiltCount(), 0u);
	EXPECT_EQ(manager.Get(7, true, GBUFFER_PASS), fuzz);
	EXPECT_EQ(gbuffer->Material(7), fuzz);
	EXPECT_EQ(gbuffer->BuiltCount(), 1u);

	EXPECT_EQ(manager.Get(5, false, GBUFFER_PASS), gbuffer->NoAlphaTest(5));
	EXPECT_EQ(manager.Get(5, true, GBUFFER_PASS), gbuffer->Material(5));
	EXPECT_EQ(manager.Get(6, false, NORMAL_PASS), first->Material(6));
	EXPECT_EQ(manager.Get(14, false, NORMAL_PASS), first->Material(14));
	EXPECT_EQ(manager.Get(15, false, NORMAL_PASS), nullptr);
	EXPECT_EQ(manager.Get(100, true, NORMAL_PASS), nullptr);
	EXPECT_EQ(manager.Get(0, true, EPassType(2)), nullptr);
	r_skipmats = true;
	EXPECT_EQ(manager.Get(3, true, NORMAL_PASS), first->Material(0));
	EXPECT_EQ(manager.Get(4, false, NORMAL_PASS), first->NoAlphaTest(0));
	r_skipmats = false;
	EXPECT_EQ(manager.Get(4, true, NORMAL_PASS), first->Material(4));

	EXPECT_EQ(manager.BindEffect(5, NORMAL_PASS), nullptr);
	EXPECT_EQ(manager.BindEffect(-1, NORMAL_PASS), nullptr);
	FShader* burn = manager.BindEffect(2, GBUFFER_PASS);
	ASSERT_EQ(burn, gbuffer->Effect(2));
	EXPECT_EQ(manager.GetActiveShader(), burn);
	GLint current = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &current);
	EXPECT_EQ(GLuint(current), burn->hShader);
	EXPECT_EQ(first->Find("Swirly Fuzz"), 9);
	EXPECT_EQ(first->Find("No Such Shader"), -1);
}

// The start reads no lump of a program no draw has asked for; the first
// draw that asks ends the run with the lump's name.
TEST_F(UserShaderTest, AMissingLumpEndsTheRunWithItsNameWhenItsProgramIsFirstDrawn)
{
	Start(45, {{"glsl/func_specular.fp", std::nullopt}});
	REQUIRE_SHADER_FRAME_BUFFER();
	EXPECT_EQ(FatalMessage([this] { CompileAll(); }), "");
	EXPECT_EQ(FatalMessage([this] { Manager().Get(0, true, NORMAL_PASS); }), "");
	const std::string message = FatalMessage([this] { Manager().Get(3, true, NORMAL_PASS); });
	EXPECT_EQ(message, "Unable to load shader Specular:\nUnable to load 'shaders/glsl/func_specular.fp'\n");
}

TEST_F(UserShaderTest, AUserShaderThatDoesNotBuildEndsTheStart)
{
	Start(45);
	REQUIRE_SHADER_FRAME_BUFFER();
	AddUserShader("shaders/user/nosuch.fp");
	const std::string message = FatalMessage([this] { CompileAll(); });
	EXPECT_EQ(message.rfind("Unable to load shader nosuch:\n", 0), 0u) << message;
}

TEST_F(UserShaderTest, AMissingEffectLumpIsARecoverableError)
{
	Start(45, {{"glsl/burn.fp", std::nullopt}});
	REQUIRE_SHADER_FRAME_BUFFER();
	std::string message;
	try
	{
		Manager().BindEffect(2, NORMAL_PASS);
	}
	catch (const CRecoverableError& error)
	{
		message = error.GetMessage();
	}
	EXPECT_EQ(message, "Unable to load 'shaders/glsl/burn.fp'");
}
