#pragma once
// GLDEFS: the hardware renderer's extra definitions of the loaded game.
// Named dynamic lights and the actor frames that carry them, sky boxes
// (also from the SKYBOXES lump), glowing textures, brightmaps,
// colorizations, material layers, texture shaders and post-process
// shaders whose uniforms may follow console variables.

#include <vector>

#include "utility/fstring.h"
#include "utility/scanner.h"
#include "utility/tarray.h"

struct FLightAssociation;
class FBaseCVar;
class FGameTexture;
struct PostProcessShader;

// Reads every definition lump of the loaded game (after the actor
// definitions and scripts, whose light names it binds).
void ParseGLDefs();
// Parses every lump named "GLDEFS" or defaultLump (may be null) in load
// order, then gives the actor classes their lights. The two names are fixed
// by the first call.
void LoadGLDefs(const char* defaultLump);

// One parse of one lump. An included lump gets a parser of its own that
// shares the associations and the stack of lumps being read.
class GLDefsParser
{
public:
	GLDefsParser(int lump, TArray<FLightAssociation>& associations);
	void set_LightSizeFactor(double factor) { lightSizeFactor = factor; }
	void DoParseDefs();

	// Lumps nest at most this deep, and never into one being read.
	static constexpr unsigned MaxIncludeDepth = 64;

private:
	GLDefsParser(int lump, TArray<FLightAssociation>& associations, std::vector<int>& includes);

	void ParseLight(int type);
	void ParseObject();
	void ParseFrame(const FString& actorName);
	void AddLightAssociation(const char* actor, const char* frame, const char* light);
	void ParseGldefSkybox();
	void ParseGlow();
	void ParseBrightmap();
	void ParseColorization();
	void ParseDetail();
	void ParseInclude();
	void ParseMaterial();
	void ParseHardwareShader();
	void ParsePostProcessShader();
	void ParseUniform(PostProcessShader& shader);
	void ReadUniform(PostProcessShader& shader);
	// The kind word of a texture block: wall, flat or sprite use, else the
	// word is put back and any use is asked.
	int ParseTextureUse();
	// Whether an "iwad" or "thiswad" block may change the texture.
	bool PassesFileTests(FGameTexture* texture, bool iwad, bool thiswad) const;

	FScanner sc;
	int workingLump;
	int ScriptDepth = 0;
	TArray<FLightAssociation>& LightAssociations;
	double lightSizeFactor = 1.0;
	std::vector<int> ownIncludes;
	std::vector<int>& includes;
};

// A uniform of a post-process shader that follows a console variable. The
// uniform is looked up by shader and uniform name on each change, as the
// shader list may move its entries.
struct UniformCVarBinding
{
	FString ShaderName;
	FString UniformName;
	// The binding the variable carried before this one.
	UniformCVarBinding* Next = nullptr;
	// The variable's own change callback, from before any binding.
	void (*SavedCallback)(FBaseCVar&) = nullptr;
};

// Change callbacks of variables bound to uniforms.
void uniform_callback_color(FBaseCVar& variable);
template <class T>
void uniform_callback1(FBaseCVar& variable);
