#pragma once
// Text patches that adapt GLSL sources before they are compiled: user
// shaders written for older engines declare uniforms the engine now
// supplies itself, and some drivers refuse binding and location qualifiers.
// Every patch keeps the text's length, overwriting what it removes with
// spaces, so the compiler's line and column numbers stay those of the file.

#include "utility/fstring.h"
#include "utility/tarray.h"

struct FSamplerBinding
{
	FString name;
	int binding;
};

// Blanks the declarations of "tex" and "timer" and turns every whole word
// "texture2D" or "texture2d" into "texture".
FString RemoveLegacyUserUniforms(FString code);
// Blanks "layout(binding = n)" in front of sampler uniforms and records
// (name, n) so the binding can be set after linking.
FString RemoveSamplerBindings(FString code, TArray<FSamplerBinding>& bindings);
// Blanks "layout(location = n)" in front of declarations that begin with the
// keyword ("in" or "out").
FString RemoveLayoutLocationDecl(FString code, const char* keyword);
