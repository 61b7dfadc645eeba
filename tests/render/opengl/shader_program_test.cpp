// The post-processing programs: version patching and sampler bindings, the
// uniform-block declaration, the present and shadow-map shaders on both GL
// versions, and their compile and link errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/opengl/shader_fixture.h"
#include "render/opengl/shader_program.h"
#include "render/postprocess/uniform_block.h"

using namespace OpenGLRenderer;
using gltest::BlockBinding;
using gltest::SamplerUnit;
using gltest::ShaderSource;

namespace
{




// A device that only answers the shading-language version.
struct LanguageVersion
{
	explicit LanguageVersion(float version) : device(640, 400), previous(activeFrameBuffer)
	{
		device.shaderLanguageVersion = version;
		activeFrameBuffer = &device;
	}
	~LanguageVersion() { activeFrameBuffer = previous; }
	DDummyFrameBuffer device;
	DFrameBuffer* previous;
};

const char* const PresentCode = "layout(binding = 0) uniform sampler2D InputTexture;\n"
								"layout(binding=1) uniform sampler2D DitherTexture;\n"
								"layout(location = 0) in vec2 TexCoord;\n"
								"layout(location = 0) out vec4 FragColor;\n"
								"void main() { FragColor = texture(InputTexture, TexCoord); }\n";

} // namespace

TEST(ShaderPatching, VersionLineAndSamplerBindingsFollowTheDriver)
{
	struct Case
	{
		float driver;
		int maximum;
		const char* version;
		bool bindingsKept;
	};
	const Case cases[] = {
		{4.5f, 330, "#version 420\n", true},
		{3.31f, 330, "#version 330\n", false},
		{4.2f, 430, "#version 420\n", true},
		{4.6f, 430, "#version 430\n", true},
		{3.3f, 430, "#version 330\n", true},
	};
	for (const Case& test : cases)
	{
		LanguageVersion language(test.driver);
		FShaderProgram program;
		const FString patched = program.PatchShader(FShaderProgram::Fragment, PresentCode, "#define X 1\n", test.maximum);
		const std::string text = patched.GetChars();
		EXPECT_EQ(text.rfind(std::string(test.version) + "#define X 1\nprecision highp int;\nprecision highp float;\n#line 1\n", 0), 0u)
			<< test.driver << " " << test.maximum << ": " << text.substr(0, 60);
		EXPECT_EQ(text.find("layout(binding = 0) uniform sampler2D InputTexture") != std::string::npos, test.bindingsKept) << test.driver;
		EXPECT_EQ(text.find("layout(binding=1)") != std::string::npos, test.bindingsKept) << test.driver;
		// The fragment inputs lose their locations, the outputs keep them.
		EXPECT_EQ(text.find("layout(location = 0) in vec2"), std::string::npos);
		EXPECT_NE(text.find("layout(location = 0) out vec4"), std::string::npos);
		EXPECT_EQ(patched.Len(), FString(test.version).Len() + 12 + 44 + 8 + strlen(PresentCode));
	}
	LanguageVersion language(4.5f);
	FShaderProgram program;
	const FString vertex = program.PatchShader(FShaderProgram::Vertex, "layout(location = 1) out vec2 UV;\nlayout(location = 0) in vec4 P;\n", nullptr, 330);
	EXPECT_EQ(std::string(vertex.GetChars()).find("layout(location = 1) out"), std::string::npos);
	EXPECT_NE(std::string(vertex.GetChars()).find("layout(location = 0) in vec4 P"), std::string::npos);
}

TEST(UniformBlockDeclaration, LayoutBindingTypesAndEmptyBlocks)
{
	const std::vector<PPUniformField> fields = {
		{"Scale", UniformType::Vec2, 0},
		{"Count", UniformType::Int, 8},
		{"Transform", UniformType::Mat4, 16},
		{"Odd", UniformType(13), 80},
		{"Negative", UniformType(-1), 84},
		{"Color", UniformType::UVec4, 96},
	};
	LanguageVersion modern(4.5f);
	EXPECT_STREQ(BuildUniformBlockDeclaration("Uniforms", fields, -1).GetChars(),
		"layout(push_constant) uniform Uniforms\n{\n\tvec2 Scale;\n\tint Count;\n\tmat4 Transform;\n\tint Odd;\n\tint Negative;\n"
		"\tuvec4 Color;\n};\n");
	EXPECT_STREQ(BuildUniformBlockDeclaration("Uniforms", {}, 2).GetChars(), "layout(std140, binding = 2) uniform Uniforms\n{\n};\n");
	LanguageVersion exactly(4.2f);
	EXPECT_STREQ(BuildUniformBlockDeclaration("B", {{"F", UniformType::Float, 0}}, 7).GetChars(),
		"layout(std140, binding = 7) uniform B\n{\n\tfloat F;\n};\n");
	LanguageVersion old(3.31f);
	EXPECT_STREQ(BuildUniformBlockDeclaration("Uniforms", {}, 2).GetChars(), "layout(std140) uniform Uniforms\n{\n};\n");
	const char* const names[] = {"int", "uint", "float", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "uvec2", "uvec3",
		"uvec4", "mat4"};
	for (int type = 0; type < 13; type++) EXPECT_STREQ(UniformTypeName(type), names[type]);
}

namespace
{

class PresentShaderTest : public gltest::ShaderTest, public testing::WithParamInterface<int>
{
protected:
	void ExpectLinked(FShaderProgram* program, const char* what)
	{
		ASSERT_NE(program, nullptr) << what;
		GLint status = 0;
		glGetProgramiv(program->Handle(), GL_LINK_STATUS, &status);
		EXPECT_EQ(status, GL_TRUE) << what;
		EXPECT_EQ(BlockBinding(program->Handle(), "Uniforms"), 2) << what;
	}
};

} // namespace

TEST_P(PresentShaderTest, PresentAndShadowMapProgramsLinkWithTheirBlocks)
{
	Start(GetParam());
	REQUIRE_SHADER_FRAME_BUFFER();
	FGLRenderer* renderer = glRenderer;
	EXPECT_EQ(renderer->mPresentShader->mShader, nullptr);
	renderer->mPresentShader->Bind();
	ExpectLinked(renderer->mPresentShader->mShader, "present");
	GLint current = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &current);
	EXPECT_EQ(GLuint(current), renderer->mPresentShader->mShader->Handle());
	EXPECT_NE(renderer->mPresentShader->Uniforms.Buffer(), nullptr);
	// The sampler units: in the source at 4.2 and above, set by name below.
	EXPECT_EQ(SamplerUnit(renderer->mPresentShader->mShader->Handle(), "InputTexture"), 0);
	EXPECT_EQ(SamplerUnit(renderer->mPresentShader->mShader->Handle(), "DitherTexture"), 1);
	const std::string version = GetParam() == 45 ? "#version 420\n" : "#version 330\n";
	EXPECT_EQ(std::string(renderer->mPresentShader->mShader->Source(FShaderProgram::Fragment).GetChars()).rfind(version, 0), 0u);

	renderer->mPresent3dCheckerShader->Bind();
	ExpectLinked(renderer->mPresent3dCheckerShader->mShader, "checker");
	EXPECT_EQ(SamplerUnit(renderer->mPresent3dCheckerShader->mShader->Handle(), "RightEyeTexture"), 1);
	renderer->mPresent3dColumnShader->Bind();
	ExpectLinked(renderer->mPresent3dColumnShader->mShader, "column");
	renderer->mPresent3dRowShader->Bind();
	ExpectLinked(renderer->mPresent3dRowShader->mShader, "row");
	renderer->mShadowMapShader->Bind();
	ExpectLinked(renderer->mShadowMapShader->mShader, "shadow map");

	// The values reach the block's buffer on its binding point.
	renderer->mPresentShader->Uniforms.Values.InvGamma = 1.0f;
	renderer->mPresentShader->Uniforms.SetData();
	GLint bound = 0;
	auto getIndexed = reinterpret_cast<PFNGLGETINTEGERI_VPROC>(SDL_GL_GetProcAddress("glGetIntegeri_v"));
	getIndexed(GL_UNIFORM_BUFFER_BINDING, 2, &bound);
	EXPECT_NE(bound, 0);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(GLVersions, PresentShaderTest, testing::Values(45, 33),
	[](const testing::TestParamInfo<int>& info) { return info.param == 45 ? "GL45" : "GL33"; });

TEST_F(PresentShaderTest, CompileAndLinkFailuresEndTheStartWithTheLog)
{
	Start(45, {{"pp/present.fp", "void main() { this is not GLSL }\n"},
		{"pp/present_row3d.fp", "layout(location = 0) out vec4 FragColor;\nvec4 Missing();\nvoid main() { FragColor = Missing(); }\n"}});
	REQUIRE_SHADER_FRAME_BUFFER();
	const std::string compile = FatalMessage([] { glRenderer->mPresentShader->Bind(); });
	EXPECT_EQ(compile.rfind("Compile Shader 'shaders/pp/present.fp':\n", 0), 0u) << compile;
	EXPECT_GT(compile.size(), strlen("Compile Shader 'shaders/pp/present.fp':\n\n"));
	const std::string link = FatalMessage([] { glRenderer->mPresent3dRowShader->Bind(); });
	EXPECT_EQ(link.rfind("Link Shader 'shaders/pp/presentRow3d':\n", 0), 0u) << link;
	EXPECT_NE(link.find("Missing"), std::string::npos) << link;
}

TEST_F(PresentShaderTest, AMissingLumpIsFatal)
{
	Start(45, {{"pp/screenquad.vp", std::nullopt}});
	REQUIRE_SHADER_FRAME_BUFFER();
	EXPECT_EQ(FatalMessage([] { glRenderer->mPresentShader->Bind(); }), "Unable to load 'shaders/pp/screenquad.vp'");
}
