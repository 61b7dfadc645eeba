// Opening the load menu on a full savegame folder: ReadSaveStrings over 200
// savegames, each a ZIP archive with its information document, a 216 x 162
// picture and 64 KB of game state, read from a cold list every iteration.
// Target: at most 300 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "console/cvars.h"
#include "filesystem/files.h"
#include "filesystem/filesystem.h"
#include "filesystem/zip_writer.h"
#include "objects/serializer.h"
#include "textures/png_file.h"
#include "ui/savegame/save_names.h"
#include "ui/savegame/savegame_manager.h"

namespace
{

constexpr int SavegameCount = 200;

FileSys::FCompressedBuffer StoredEntry(const char* name, std::vector<uint8_t>& bytes)
{
	FileSys::FCompressedBuffer entry;
	entry.mSize = entry.mCompressedSize = bytes.size();
	entry.mMethod = FileSys::MethodStored;
	entry.mCRC32 = uint32_t(crc32(0L, bytes.data(), uInt(bytes.size())));
	entry.mBuffer = reinterpret_cast<char*>(bytes.data());
	entry.filename = name;
	return entry;
}

struct SavegameFolder
{
	std::filesystem::path path;

	SavegameFolder()
	{
		char pattern[] = "/tmp/velmor-bench-saves-XXXXXX";
		path = mkdtemp(pattern);
		// The base game the savegames name.
		const std::filesystem::path wad = path / "base.wad";
		const unsigned char emptyWad[12] = {'I', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0};
		FILE* file = fopen(wad.c_str(), "wb");
		fwrite(emptyWad, 1, sizeof(emptyWad), file);
		fclose(file);
		std::vector<std::string> files = {wad.string()};
		fileSystem.InitMultipleFiles(files);
		fileSystem.iwadFile = 0;

		std::vector<uint8_t> pixels(216 * 162 * 3);
		for (size_t i = 0; i < pixels.size(); i++)
		{
			pixels[i] = uint8_t(i * 31 / 7);
		}
		FileSys::BufferWriter picture;
		M_CreatePNG(&picture, pixels.data(), nullptr, SST_RGB, 216, 162, 216 * 3, 1.f);
		M_FinishPNG(&picture);
		std::vector<uint8_t> pictureBytes = picture.TakeBuffer();
		std::vector<uint8_t> globals(64 * 1024, '7');

		const std::filesystem::path saves = path / "saves";
		std::filesystem::create_directories(saves);
		for (int i = 0; i < SavegameCount; i++)
		{
			FSerializer info;
			info.OpenWriter(true);
			info.AddString("Software", "Velmor benchmark");
			info.AddString("Engine", "VELMOR");
			int version = 4560;
			info("Save Version", version);
			const std::string title = "Savegame " + std::to_string((i * 37) % SavegameCount);
			info.AddString("Title", title.c_str());
			info.AddString("Current Map", "MAP01");
			info.AddString("Game WAD", "base.wad");
			info.AddString("Map WAD", "base.wad");
			const std::string time = "2026-01-01 12:" + std::to_string(10 + i % 50) + ":00";
			info.AddString("Creation Time", time.c_str());
			info.AddString("Comment", "MAP01 - Entryway\nTime: 00:01:00");
			FileSys::FCompressedBuffer infoEntry = info.GetCompressedOutput();
			infoEntry.filename = "info.json";
			FileSys::FCompressedBuffer content[] = {StoredEntry("savepic.png", pictureBytes), infoEntry,
				StoredEntry("globals.json", globals)};
			const std::string name = (saves / ("save" + std::to_string(i) + ".qvs")).string();
			FileSys::WriteZip(name.c_str(), content, 3);
			infoEntry.Clean();
		}
		save_dir = saves.c_str();
	}

	~SavegameFolder()
	{
		savegameManager.ClearSaveGames();
		fileSystem.DeleteAll();
		std::filesystem::remove_all(path);
	}
};

void BM_ReadSaveStrings(benchmark::State& state)
{
	SavegameFolder folder;
	for (auto _ : state)
	{
		savegameManager.ClearSaveGames();
		savegameManager.ReadSaveStrings();
		if (savegameManager.SavegameCount() != SavegameCount)
		{
			state.SkipWithError("not every savegame was listed");
			break;
		}
	}
	state.counters["savegames"] = double(savegameManager.SavegameCount());
}
BENCHMARK(BM_ReadSaveStrings)->Unit(benchmark::kMillisecond);

} // namespace
