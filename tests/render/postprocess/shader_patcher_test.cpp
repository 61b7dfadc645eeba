// The GLSL text patches: what each removes, what it must leave alone, and
// that the text keeps its length (the compiler's line and column numbers).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/postprocess/shader_patcher.h"

namespace
{

std::string Patched(const char* code)
{
	const FString result = RemoveLegacyUserUniforms(FString(code));
	EXPECT_EQ(result.Len(), strlen(code)) << code;
	return result.GetChars();
}

}

TEST(ShaderPatcher, LegacyUniformsAndTextureCalls)
{
	struct Case
	{
		const char* code;
		const char* expected;
	};
	const Case cases[] = {
		{"uniform\n float\ttimer ; uniform int x;", "       \n      \t        uniform int x;"},
		{"uniform float timer2;", "uniform float timer2;"},
		{"uniform float timer;\nuniform sampler2D tex;\n", "                    \n                      \n"},
		{"myuniform float timer;", "myuniform float timer;"},
		{"vec4 c = texture2D(tex, uv) + texture2d (tex, uv);", "vec4 c = texture  (tex, uv) + texture   (tex, uv);"},
		{"mytexture2D(a); texture2DLod(a); texture2D", "mytexture2D(a); texture2DLod(a); texture  "},
		// A call before a blanked declaration is rewritten too: GLSL ES and
		// Vulkan have no texture2D at all.
		{"vec4 a = texture2D(t, v);\nuniform float timer;", "vec4 a = texture  (t, v);\n                    "},
		{"uniform float timer", "                   "},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Patched(c.code), c.expected) << c.code;
	}
}

TEST(ShaderPatcher, SamplerBindingsAreRecordedAndRemoved)
{
	TArray<FSamplerBinding> bindings;
	const char* code = "layout(binding = 0x3) uniform sampler2D tex;\nlayout(binding=7) uniform samplerCube sky;\n";
	const FString result = RemoveSamplerBindings(FString(code), bindings);
	EXPECT_EQ(result.Len(), strlen(code));
	EXPECT_STREQ(result.GetChars(),
		(std::string(21, ' ') + " uniform sampler2D tex;\n" + std::string(17, ' ') + " uniform samplerCube sky;\n").c_str());
	ASSERT_EQ(bindings.Size(), 2u);
	EXPECT_STREQ(bindings[0].name.GetChars(), "tex");
	EXPECT_EQ(bindings[0].binding, 3);
	EXPECT_STREQ(bindings[1].name.GetChars(), "sky");
	EXPECT_EQ(bindings[1].binding, 7);

	// Not a sampler of the five kinds, no number, or no uniform: unchanged.
	for (const char* unchanged : {"layout(binding = 2) uniform sampler2DArray layers;",
			 "layout(binding = ) uniform sampler2D tex;", "layout(binding = 1) buffer Lights { vec4 l[]; };",
			 "xlayout(binding = 1) uniform sampler2D tex;"})
	{
		TArray<FSamplerBinding> none;
		EXPECT_STREQ(RemoveSamplerBindings(FString(unchanged), none).GetChars(), unchanged);
		EXPECT_EQ(none.Size(), 0u) << unchanged;
	}
}

TEST(ShaderPatcher, LocationQualifiersBeforeTheKeyword)
{
	const char* code = "layout(location = 0) in vec4 aPosition;\nlayout(location = 1) out vec4 color;\n";
	EXPECT_STREQ(RemoveLayoutLocationDecl(FString(code), "in").GetChars(),
		"                     in vec4 aPosition;\nlayout(location = 1) out vec4 color;\n");
	EXPECT_STREQ(RemoveLayoutLocationDecl(FString(code), "out").GetChars(),
		"layout(location = 0) in vec4 aPosition;\n                     out vec4 color;\n");
	const char* inout = "layout(location = 2) inout vec4 x;";
	EXPECT_STREQ(RemoveLayoutLocationDecl(FString(inout), "in").GetChars(), inout);
	const char* open = "layout(location = 3 in vec4 x;";
	EXPECT_STREQ(RemoveLayoutLocationDecl(FString(open), "in").GetChars(), open) << "no ')' ends the patch";
}
