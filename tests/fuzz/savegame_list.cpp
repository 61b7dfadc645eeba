// The savegame list over one file in the savegame folder, as the load menu
// reads it: the archive, its information document, and the highlighted
// entry's comment and picture.

#include <filesystem>
#include <string>

#include "console/cvars.h"
#include "textures/palette.h"
#include "ui/savegame/savegame_manager.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"
#include "ui/savegame/save_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static const std::string folder = [] {
		fuzzsupport::SetFuzzPalette();
		const std::filesystem::path saves = fuzzsupport::ScratchFolder() / "saves";
		std::filesystem::create_directories(saves);
		save_dir = saves.c_str();
		return saves.string();
	}();
	(void)folder;
	fuzzsupport::WriteScratch("saves/input.qvs", data, size);

	savegameManager.ClearSaveGames();
	savegameManager.ReadSaveStrings();
	for (unsigned i = 0; i < savegameManager.SavegameCount(); i++)
	{
		savegameManager.ExtractSaveData(int(i));
		savegameManager.SetFileInfo(int(i));
	}
	savegameManager.UnloadSaveData();
	return 0;
}
