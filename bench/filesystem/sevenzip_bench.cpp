// Reading every member of a solid 7z archive in order against one plain
// decode of the whole archive: the kept stream must make the member reads
// cost about one decode, not one decode per member.

#include "filesystem/sevenzip_archive.h"
#include "filesystem/resource_file.h"
#include "scratch_folder.h"

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t MemberCount = 50;

// The 50 largest lumps of freedoom2.wad packed into one solid block by 7zz,
// built once per process; empty when the data or the tool is missing.
const std::string& SolidArchive()
{
	static benchsupport::ScratchFolder scratch("velmor-bench-7z-");
	static std::string path = [] {
		const std::string wadPath = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
		std::unique_ptr<FileSys::FResourceFile> wad(FileSys::FResourceFile::OpenResourceFile(wadPath.c_str(), true));
		if (!wad) return std::string();
		std::vector<uint32_t> order;
		for (uint32_t i = 0; i < wad->entryCount; i++) order.push_back(i);
		std::sort(order.begin(), order.end(),
			[&](uint32_t a, uint32_t b) { return wad->entries[a].length > wad->entries[b].length; });
		auto content = scratch.root / "content";
		std::filesystem::create_directories(content);
		for (uint32_t i = 0; i < MemberCount && i < order.size(); i++)
		{
			FileSys::FileData data = wad->Read(order[i]);
			std::ofstream(content / ("lump" + std::to_string(i) + ".lmp"), std::ios::binary)
				.write(data.string(), std::streamsize(data.size()));
		}
		std::string archive = (scratch.root / "solid.7z").string();
		std::string command =
			"cd '" + content.string() + "' && 7zz a -bso0 -bsp0 -mx=5 -ms=on '" + archive + "' . >/dev/null 2>&1";
		if (std::system(command.c_str()) != 0) return std::string();
		return archive;
	}();
	return path;
}

// One decode of everything, straight through libarchive.
void DecodeWholeArchive(benchmark::State& state)
{
	const std::string& path = SolidArchive();
	if (path.empty())
	{
		state.SkipWithError("freedoom2.wad or 7zz is missing");
		return;
	}
	std::vector<char> buffer(1 << 16);
	int64_t bytes = 0;
	for (auto _ : state)
	{
		struct archive* stream = archive_read_new();
		archive_read_support_format_7zip(stream);
		if (archive_read_open_filename(stream, path.c_str(), 1 << 16) != ARCHIVE_OK)
		{
			state.SkipWithError("libarchive could not open the archive");
			archive_read_free(stream);
			return;
		}
		struct archive_entry* header;
		while (archive_read_next_header(stream, &header) == ARCHIVE_OK)
		{
			la_ssize_t count;
			while ((count = archive_read_data(stream, buffer.data(), buffer.size())) > 0) bytes += count;
		}
		archive_read_free(stream);
	}
	state.SetBytesProcessed(bytes);
}

// Opening the archive and reading every member in order.
void ReadAllMembersInOrder(benchmark::State& state)
{
	const std::string& path = SolidArchive();
	if (path.empty())
	{
		state.SkipWithError("freedoom2.wad or 7zz is missing");
		return;
	}
	int64_t bytes = 0;
	uint32_t starts = 0;
	for (auto _ : state)
	{
		std::unique_ptr<FileSys::FResourceFile> archive(FileSys::FResourceFile::OpenResourceFile(path.c_str(), true));
		auto sevenZip = dynamic_cast<FileSys::F7ZFile*>(archive.get());
		if (sevenZip == nullptr || archive->entryCount != MemberCount)
		{
			state.SkipWithError("the archive did not open whole");
			return;
		}
		for (uint32_t i = 0; i < archive->entryCount; i++) bytes += int64_t(archive->Read(i).size());
		starts = sevenZip->StreamStarts();
	}
	state.SetBytesProcessed(bytes);
	state.counters["streamStarts"] = starts;
}

BENCHMARK(DecodeWholeArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllMembersInOrder)->Unit(benchmark::kMillisecond);

}
