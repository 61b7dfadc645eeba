#include "render/postprocess/uniform_block.h"

#include "draw2d/frame_buffer.h"

const char* UniformTypeName(int type)
{
	static const char* const names[] = {"int", "uint", "float", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4",
		"uvec2", "uvec3", "uvec4", "mat4"};
	if (type < 0 || type >= int(sizeof(names) / sizeof(names[0])))
	{
		return "int";
	}
	return names[type];
}

FString BuildUniformBlockDeclaration(const char* name, const std::vector<PPUniformField>& fields, int bindingPoint)
{
	FString layout;
	if (bindingPoint == -1)
	{
		layout = "push_constant";
	}
	else if (activeFrameBuffer != nullptr && activeFrameBuffer->shaderLanguageVersion >= 4.2f)
	{
		layout.Format("std140, binding = %d", bindingPoint);
	}
	else
	{
		layout = "std140";
	}
	FString text;
	text.Format("layout(%s) uniform %s\n{\n", layout.GetChars(), name);
	for (const PPUniformField& field : fields)
	{
		text.AppendFormat("\t%s %s;\n", UniformTypeName(int(field.Type)), field.Name);
	}
	text += "};\n";
	return text;
}
