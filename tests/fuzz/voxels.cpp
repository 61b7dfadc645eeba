// VOXELDEF and voxel lumps: the input up to its first zero byte is the text
// of a VOXELDEF lump, the rest the voxel lump "VOXEL1" between the voxel
// markers; the definitions are read and attached to the sprite TROO's frames
// the way start-up does.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "render/scene/sprite_definitions.h"
#include "models/voxels.h"
#include "render/scene/voxel_definitions.h"
#include "textures/sprite_frames.h"
#include "world/sprites.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const auto [definitions, voxel] = fuzzsupport::SplitAtZero(data, size);
	const std::vector<uint8_t> wad = fuzzsupport::Wad({
		{ "VOXELDEF", fuzzsupport::Bytes(definitions), definitions.size() },
		{ "VX_START", nullptr, 0 },
		{ "VOXEL1", fuzzsupport::Bytes(voxel), voxel.size() },
		{ "VX_END", nullptr, 0 },
	});
	std::vector<std::string> names = { fuzzsupport::WriteScratch("voxels.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	TexMan.Init();
	ResetSpriteTable();
	SpriteFrameRecords.Clear();
	GetSpriteIndex("TROO");
	try
	{
		R_InitVoxels();
		VOX_GetVoxel(fileSystem.CheckNumForName("VOXEL1", FileSys::ns_voxels));
	}
	catch (const CRecoverableError&)
	{
	}
	VOX_ClearVoxels();
	SpriteFrameRecords.Clear();
	ResetSpriteTable();
	fileSystem.DeleteAll();
	return 0;
}
