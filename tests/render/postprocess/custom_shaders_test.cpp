// Mods' post-process shaders against a recording render state: the block
// layout and prolog of an instance, the names it refuses, the uniform bytes,
// the runs of a target, and the console commands and script natives that
// change the definitions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "render/postprocess/recording_state.h"
#include "../../scripting/natives/native_call.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "textures/image.h"
#include "textures/textures.h"

using namespace pptest;

namespace
{

PPShaderUniformValue Value(int type, double x = 0, double y = 0, double z = 0, double w = 0)
{
	PPShaderUniformValue value;
	value.Type = type;
	value.Values[0] = x;
	value.Values[1] = y;
	value.Values[2] = z;
	value.Values[3] = w;
	return value;
}

PostProcessShader Definition(const char* name, const char* target = "scene", bool enabled = true)
{
	PostProcessShader definition;
	definition.Name = name;
	definition.Target = target;
	definition.ShaderLumpName = "shaders/custom.fp";
	definition.ShaderVersion = 450;
	definition.Enabled = enabled;
	return definition;
}

// Two pixels of the test's own.
class PixelImage : public FImageSource
{
public:
	PixelImage()
	{
		Width = 2;
		Height = 1;
	}
	int CopyPixels(FBitmap* bitmap, int, int) override
	{
		static const uint8_t bgra[8] = {10, 20, 30, 255, 40, 50, 60, 255};
		memcpy(bitmap->GetPixels(), bgra, sizeof(bgra));
		return -1;
	}
};

void AddPixelTexture(const char* name)
{
	if (TexMan.CheckForTexture(name, TexUse_Any, TEXMAN_TryAny).Exists()) return;
	// Image sources live in the image arena for the whole run.
	auto texture = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(new PixelImage), name);
	TexMan.AddGameTexture(std::move(texture));
}

// The names of a map in node order.
template <class Map>
std::vector<std::string> NodeOrder(Map& map)
{
	std::vector<std::string> names;
	for (auto& pair : map) names.push_back(pair.Key.GetChars());
	return names;
}

class CustomShadersTest : public testing::Test
{
protected:
	void TearDown() override { DefaultSettings(); }

	ScreenFixture screen{{0, 0, 640, 400}, {0, 40, 640, 320}};
	RecordingPPRenderState state;
	PrintCapture prints;
};

} // namespace

TEST_F(CustomShadersTest, BlockLayoutAndProlog)
{
	PostProcessShader definition = Definition("layout");
	// The layout follows the map's node order, whatever order the names went
	// in: the first node a float, the second a vec3, the third a vec2.
	// An undefined uniform gets no field wherever it lies.
	for (const char* name : {"a", "b", "c", "unset"}) definition.Uniforms[name] = Value(PPShaderUniformUndefined);
	std::vector<std::string> order = NodeOrder(definition.Uniforms);
	order.erase(std::find(order.begin(), order.end(), "unset"));
	const int types[3] = {PPShaderUniformFloat, PPShaderUniformVec3, PPShaderUniformVec2};
	for (int i = 0; i < 3; i++) definition.Uniforms[order[i].c_str()].Type = types[i];

	PPCustomShaderInstance instance(&definition);
	EXPECT_EQ(instance.BlockSize, 48);
	ASSERT_EQ(instance.BlockFields.size(), 4u);
	const struct
	{
		std::string name;
		UniformType type;
		uint64_t offset;
	} fields[] = {{order[0], UniformType::Float, 0}, {order[1], UniformType::Vec3, 16},
		{order[1] + "_F39350FF12DE_padding", UniformType::Float, 28}, {order[2], UniformType::Vec2, 32}};
	for (size_t i = 0; i < 4; i++)
	{
		EXPECT_EQ(instance.BlockFields[i].Name, fields[i].name);
		EXPECT_EQ(instance.BlockFields[i].Type, fields[i].type) << fields[i].name;
		EXPECT_EQ(instance.BlockFields[i].Offset, fields[i].offset) << fields[i].name;
	}
	EXPECT_EQ(instance.FieldOffsets.size(), 3u) << "padding has no offset entry; undefined uniforms no field";
	EXPECT_STREQ(instance.Shader.Defines.GetChars(),
		"layout(binding=0) uniform sampler2D InputTexture;\nin vec2 TexCoord;\nout vec4 FragColor;\n");
	EXPECT_EQ(instance.Shader.Version, 330) << "the definition's own version is not used";
	EXPECT_STREQ(instance.Shader.FragmentShader.GetChars(), "shaders/custom.fp");

	PostProcessShader empty = Definition("empty");
	PPCustomShaderInstance emptyInstance(&empty);
	EXPECT_EQ(emptyInstance.BlockSize, 0);
	EXPECT_TRUE(emptyInstance.BlockFields.empty());

	PostProcessShader vec3First = Definition("vec3");
	vec3First.Uniforms["v"] = Value(PPShaderUniformVec3);
	PPCustomShaderInstance vec3Instance(&vec3First);
	EXPECT_EQ(vec3Instance.BlockSize, 16);
	EXPECT_EQ(vec3Instance.BlockFields[1].Offset, 12u);
}

TEST_F(CustomShadersTest, NamesThatAreNotIdentifiersAreLeftOut)
{
	AddPixelTexture("PPNOISE");
	PostProcessShader definition = Definition("hostile");
	definition.Uniforms["x; discard"] = Value(PPShaderUniformFloat, 1);
	definition.Uniforms["good"] = Value(PPShaderUniformFloat, 2);
	definition.Textures["noise"] = "PPNOISE";
	definition.Textures["a b"] = "PPNOISE";
	ASSERT_EQ(NodeOrder(definition.Textures), (std::vector<std::string>{"a b", "noise"}));
	postProcessShaderList.Push(definition);

	postprocessEffects.customShaders.Run(&state, "scene");
	ASSERT_EQ(postprocessEffects.customShaders.mShaders.size(), 1u);
	const PPCustomShaderInstance& instance = *postprocessEffects.customShaders.mShaders[0];
	ASSERT_EQ(instance.BlockFields.size(), 1u);
	EXPECT_STREQ(instance.BlockFields[0].Name, "good");
	EXPECT_EQ(instance.Shader.Defines.IndexOf("discard"), -1);
	EXPECT_EQ(instance.Shader.Defines.IndexOf("a b"), -1);
	EXPECT_NE(instance.Shader.Defines.IndexOf("layout(binding=1) uniform sampler2D noise;\n"), -1);
	EXPECT_EQ(prints.Take(),
		"Post-process shader 'hostile': uniform name 'x; discard' is not a GLSL identifier; left out\n"
		"Post-process shader 'hostile': texture name 'a b' is not a GLSL identifier; left out\n");

	ASSERT_EQ(state.draws.size(), 1u);
	const RecordedDraw& draw = state.draws[0];
	ASSERT_EQ(draw.inputs.size(), 2u);
	EXPECT_EQ(draw.inputs[0].Type, PPTextureType::CurrentPipelineTexture);
	EXPECT_EQ(draw.inputs[0].Filter, PPFilterMode::Linear);
	const PPTexture* noise = draw.inputs[1].Texture;
	ASSERT_NE(noise, nullptr) << "noise reads input 1";
	EXPECT_EQ(draw.inputs[1].Wrap, PPWrapMode::Repeat);
	EXPECT_EQ(draw.inputs[1].Filter, PPFilterMode::Linear);
	ASSERT_EQ(noise->Width, 2);
	ASSERT_EQ(noise->Height, 1);
	EXPECT_EQ(noise->Format, PPPixelFormat::RGBA8);
	const uint8_t rgba[8] = {30, 20, 10, 255, 60, 50, 40, 255};
	EXPECT_EQ(memcmp(noise->Data.get(), rgba, 8), 0) << "red and blue swapped into place";
	EXPECT_EQ(draw.uniforms.size(), 16u);
	EXPECT_FLOAT_EQ(draw.Uniform<float>(0), 2.0f);

	for (const char* name : {"_a1", "Z", "tex_9"}) EXPECT_TRUE(IsShaderIdentifier(name)) << name;
	for (const char* name : {"", "9a", "a-b", "a.b", "a\n"}) EXPECT_FALSE(IsShaderIdentifier(name)) << name;
}

TEST_F(CustomShadersTest, UniformBytesStartZeroed)
{
	PostProcessShader definition = Definition("bytes");
	definition.Uniforms["count"] = Value(PPShaderUniformInt, 7.9, 5, 5, 5);
	postProcessShaderList.Push(definition);
	postprocessEffects.customShaders.Run(&state, "scene");
	ASSERT_EQ(state.draws.size(), 1u);
	const uint8_t expected[16] = {7, 0, 0, 0};
	ASSERT_EQ(state.draws[0].uniforms.size(), 16u);
	EXPECT_EQ(memcmp(state.draws[0].uniforms.data(), expected, 16), 0);

	PostProcessShader vectors = Definition("vectors");
	vectors.Uniforms["v"] = Value(PPShaderUniformVec3, 1.5, 2.5, 3.5, 9);
	vectors.Uniforms["late"] = Value(PPShaderUniformFloat, 4);
	PPCustomShaderInstance instance(&vectors);
	vectors.Uniforms["added"] = Value(PPShaderUniformFloat, 8);
	state.Clear();
	instance.Run(&state);
	const RecordedDraw& draw = state.draws[0];
	ASSERT_EQ(draw.uniforms.size(), 32u);
	EXPECT_FLOAT_EQ(draw.Uniform<float>(0), 1.5f);
	EXPECT_FLOAT_EQ(draw.Uniform<float>(8), 3.5f);
	EXPECT_EQ(draw.Uniform<uint32_t>(12), 0u) << "the padding after a vec3 is zero";
	EXPECT_FLOAT_EQ(draw.Uniform<float>(16), 4.0f);
	EXPECT_EQ(draw.Uniform<uint32_t>(20), 0u) << "a uniform added later has no place";
}

TEST_F(CustomShadersTest, TargetsRunTheirEnabledInstancesInTurn)
{
	postProcessShaderList.Push(Definition("first"));
	postProcessShaderList.Push(Definition("off", "scene", false));
	postProcessShaderList.Push(Definition("early", "beforebloom"));
	postProcessShaderList.Push(Definition("second"));

	postprocessEffects.customShaders.Run(&state, "scene");
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push first", "pop", "push second", "pop"}));
	for (const RecordedDraw& draw : state.draws)
	{
		// The second reads the first's output as the current picture.
		EXPECT_EQ(draw.output.Type, PPTextureType::NextPipelineTexture);
		EXPECT_EQ(draw.inputs[0].Type, PPTextureType::CurrentPipelineTexture);
		EXPECT_TRUE(draw.Blends(PPBlendNone));
		EXPECT_TRUE(SameRect(draw.viewport, {0, 0, 640, 400}));
	}
	EXPECT_EQ(state.draws[0].shader, &postprocessEffects.customShaders.mShaders[0]->Shader);
	EXPECT_EQ(state.draws[1].shader, &postprocessEffects.customShaders.mShaders[3]->Shader);

	state.Clear();
	gl_custompost = false;
	postProcessShaderList.Push(Definition("third"));
	postprocessEffects.customShaders.Run(&state, "scene");
	EXPECT_TRUE(state.log.empty());
	EXPECT_EQ(postprocessEffects.customShaders.mShaders.size(), 4u) << "the list is not rebuilt while off";
	gl_custompost = true;
	postprocessEffects.customShaders.Run(&state, "beforebloom");
	EXPECT_EQ(postprocessEffects.customShaders.mShaders.size(), 5u);
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push early", "pop"}));
}

TEST_F(CustomShadersTest, ConsoleCommands)
{
	postProcessShaderList.Push(Definition("X", "scene", false));
	postProcessShaderList.Push(Definition("X", "screen", false));
	postProcessShaderList.Push(Definition("Y"));
	const struct
	{
		const char* command;
		const char* printed;
	} cases[] = {
		{"shaderenable X", "Usage: shaderenable [name] [1/0/-1]\nState '-1' toggles the active shader state\n"},
		{"shaderenable X 5", "Changed active state of all instances of X to On\n"},
		{"shaderenable X 0", "Changed active state of all instances of X to Off\n"},
		{"shaderenable X -1", "Toggled active state of all instances of X\n"},
		{"shaderenable Q 1", "No shader named 'Q' found\n"},
		{"shaderuniform X", "Usage: shaderuniform [shader name] [uniform name] [[value1 ..]]\n"},
		{"shaderuniform X u", "Shader 'X' uniform 'u': 0.000000 0.000000 0.000000\n"
							  "Shader 'X' uniform 'u': 0.000000 0.000000 0.000000\n"},
		{"shaderuniform X u 3", "Changed uniforms of X named u\n"},
		{"shaderuniform Q u 3", "No shader named 'Q' found\n"},
		{"listshaders", "Shader (0): X\nShader (1): X\nShader (2): Y\n"},
		{"listuniforms", "Usage: listuniforms [name]\n"},
		{"listuniforms Y", "Shader 'Y' uniforms:\n"},
		{"listuniforms Q", "No shader named 'Q' found\n"},
	};
	for (const auto& test : cases)
	{
		testsupport::RunCommand(test.command);
		EXPECT_EQ(prints.Take(), test.printed) << test.command;
	}
	EXPECT_TRUE(postProcessShaderList[0].Enabled) << "toggled on from off";
	EXPECT_TRUE(postProcessShaderList[1].Enabled);
	for (int i = 0; i < 2; i++)
	{
		const PPShaderUniformValue* value = postProcessShaderList[i].Uniforms.CheckKey("u");
		ASSERT_NE(value, nullptr);
		EXPECT_EQ(value->Type, PPShaderUniformUndefined) << "the type is never changed";
		EXPECT_EQ(value->Values[0], 3.0);
		EXPECT_EQ(value->Values[1], 0.0);
		EXPECT_EQ(value->Values[3], 1.0);
	}
	testsupport::RunCommand("shaderuniform Y v 1 2 3 4");
	testsupport::RunCommand("listuniforms Y");
	EXPECT_EQ(prints.Take(), "Changed uniforms of Y named v\nShader 'Y' uniforms:\n  v : 1.000000 2.000000 3.000000\n");
}

namespace
{

class CustomShaderNativesTest : public nativetest::NativeWorld
{
protected:
	void TearDown() override
	{
		DefaultSettings();
		nativetest::NativeWorld::TearDown();
	}
};

} // namespace

TEST_F(CustomShaderNativesTest, ScriptNatives)
{
	postProcessShaderList.Push(Definition("S", "scene", false));
	postProcessShaderList.Push(Definition("S", "scene", false));
	postProcessShaderList.Push(Definition("T", "scene", false));
	auto find = [](const char* name) { return nativetest::NativeRecord("F_PPShader", name); };
	const NativeFunctionRecord* setEnabled = find("SetEnabled");
	const NativeFunctionRecord* setUniform3f = find("SetUniform3f");
	const NativeFunctionRecord* setUniform1i = find("SetUniform1i");
	ASSERT_NE(setEnabled, nullptr);
	ASSERT_NE(setUniform3f, nullptr);
	ASSERT_NE(setUniform1i, nullptr);
	EXPECT_NE(setEnabled->DirectEntry, nullptr);
	EXPECT_NE(find("SetUniform1f")->DirectEntry, nullptr);
	EXPECT_EQ(setUniform3f->DirectEntry, nullptr);

	FString shaderName = "S";
	FString uniformName = "tint";
	VMValue params[6];
	params[0].a = &shaderName;
	params[1].i = 1;
	EXPECT_EQ(setEnabled->Entry(params, 2, nullptr, 0), 0);
	EXPECT_TRUE(postProcessShaderList[0].Enabled);
	EXPECT_TRUE(postProcessShaderList[1].Enabled);
	EXPECT_FALSE(postProcessShaderList[2].Enabled);

	params[1].a = &uniformName;
	params[2].f = 0.25;
	params[3].f = 0.5;
	params[4].f = 0.75;
	setUniform3f->Entry(params, 5, nullptr, 0);
	const double* values = postProcessShaderList[1].Uniforms["tint"].Values;
	EXPECT_EQ(values[0], 0.25);
	EXPECT_EQ(values[2], 0.75);
	EXPECT_EQ(values[3], 1.0);

	params[2].i = -4;
	setUniform1i->Entry(params, 3, nullptr, 0);
	EXPECT_EQ(postProcessShaderList[0].Uniforms["tint"].Values[0], -4.0);
	EXPECT_EQ(postProcessShaderList[0].Uniforms["tint"].Values[1], 0.0);

	FString unknown = "nobody";
	params[0].a = &unknown;
	params[1].i = 1;
	setEnabled->Entry(params, 2, nullptr, 0);
	EXPECT_EQ(postProcessShaderList.Size(), 3u);
}
