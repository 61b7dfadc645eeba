// GLDEFS with SKYBOXES: the input is the text of a GLDEFS lump and, after its
// first zero byte, the text of a SKYBOXES lump, read as start-up reads them
// (lights and their bindings to frames, sky boxes of both forms, glows,
// brightmaps, colorizations, materials, shaders, includes) over a texture
// table of a few walls, flats and a sky, so that the blocks naming textures
// find some.

#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "level/gamedefs/game_info.h"
#include "render/scene/gldefs.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "world/light_defaults.h"
#include "world/state_lights.h"

namespace
{

void AddTexture(const char* name, ETextureType use)
{
	TexMan.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FTexture>(8, 8), name, use));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::KeepTypeRegistry();
	gameinfo.gametype = GAME_Doom;
	const auto [gldefs, skyboxes] = fuzzsupport::SplitAtZero(data, size);
	const std::vector<uint8_t> wad = fuzzsupport::Wad({ { "GLDEFS", fuzzsupport::Bytes(gldefs), gldefs.size() },
		{ "SKYBOXES", fuzzsupport::Bytes(skyboxes), skyboxes.size() } });
	std::vector<std::string> names = { fuzzsupport::WriteScratch("gldefs.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	TexMan.Init();
	for (const char* wall : { "WALL1", "WALL2", "SKY1", "NORTH", "SOUTH", "EAST", "WEST", "TOP", "BOTTOM" })
	{
		AddTexture(wall, ETextureType::Wall);
	}
	AddTexture("FLAT1", ETextureType::Flat);
	try
	{
		ParseGLDefs();
	}
	catch (const CRecoverableError&)
	{
	}
	ClearLightDefinitions();
	StateLightNameList.Clear();
	StateLightList.Clear();
	TexMan.Init();
	fileSystem.DeleteAll();
	return 0;
}
