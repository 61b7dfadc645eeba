#pragma once
// A post-processing shader's uniform block as both hardware backends see
// it: the fields of one std140 block, the program object a backend makes
// for a shader, and the block declaration placed in front of the shader's
// source.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utility/fstring.h"

enum class UniformType : int32_t
{
	Int = 0,
	UInt = 1,
	Float = 2,
	Vec2 = 3,
	Vec3 = 4,
	Vec4 = 5,
	IVec2 = 6,
	IVec3 = 7,
	IVec4 = 8,
	UVec2 = 9,
	UVec3 = 10,
	UVec4 = 11,
	Mat4 = 12,
};

struct PPUniformField
{
	// Must live as long as the shader that declares it.
	const char* Name;
	UniformType Type;
	uint64_t Offset;
};

// What a backend builds for a post-processing shader on first use.
class PPShaderBackend
{
public:
	PPShaderBackend() = default;
	virtual ~PPShaderBackend() = default;
	PPShaderBackend(const PPShaderBackend&) = delete;
	PPShaderBackend& operator=(const PPShaderBackend&) = delete;
};

// The GLSL type written for a field type; any value outside the enumeration
// is declared "int".
const char* UniformTypeName(int type);

// "layout(...) uniform <name>\n{\n\t<type> <field>;\n...};\n". Binding point
// -1 makes a push-constant block; otherwise the binding is written only when
// the frame buffer's shading language (4.2 and above) accepts it, and the
// backend binds the block by name below that.
FString BuildUniformBlockDeclaration(const char* name, const std::vector<PPUniformField>& fields, int bindingPoint);
