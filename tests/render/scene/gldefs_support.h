#pragma once
// What the GLDEFS tests share: reading a fixture WAD of definition lumps and
// making named wall textures for the blocks to find.

#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "render/scene/gldefs.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace gldefstest
{

// Mounts a WAD of a GLDEFS lump (and one more lump when extraName is given)
// and reads the definitions; the error text, or "" when they parsed.
inline std::string Parse(const testsupport::TempDir& dir, const std::string& text, const char* extraName = nullptr,
	const std::string& extra = "")
{
	testsupport::WadBuilder wad;
	wad.lump("GLDEFS", text);
	if (extraName != nullptr) wad.lump(extraName, extra);
	std::vector<std::string> names = { dir.write("defs.wad", wad.build()).string() };
	if (!fileSystem.InitMultipleFiles(names)) return "fixture WAD not mounted";
	try
	{
		ParseGLDefs();
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}

// A wall texture of that name with an 8 x 8 pixel texture of its own.
inline FGameTexture* AddWall(const char* name)
{
	auto texture = std::make_unique<FGameTexture>(std::make_unique<FTexture>(8, 8), name, TexUse_Wall);
	FGameTexture* raw = texture.get();
	TexMan.AddGameTexture(std::move(texture));
	return raw;
}

}
