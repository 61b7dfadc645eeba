// The INI reader: the input is read as a configuration file, written back
// through the writer and read again; the second reading must hold the same
// sections, keys and values in the same order as the first.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "console/config_file.h"
#include "filesystem/files.h"
#include "fuzz/fuzz_support.h"

namespace
{

using Content = std::vector<std::tuple<std::string, std::string, std::string>>;

Content Collect(FConfigFile& config)
{
	Content content;
	if (!config.SetFirstSection()) return content;
	do
	{
		std::string section = config.GetCurrentSection();
		const char* key;
		const char* value;
		while (config.NextInSection(key, value))
		{
			content.emplace_back(section, key, value);
		}
	} while (config.SetNextSection());
	return content;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	FConfigFile first;
	FileSys::FileReader reader;
	reader.OpenMemory(data, int64_t(size));
	first.ReadConfig(&reader);
	const Content read = Collect(first);

	const std::string path = (fuzzsupport::ScratchFolder() / "round_trip.ini").string();
	first.ChangePathName(path.c_str());
	if (!first.WriteConfigFile()) abort();

	FConfigFile second;
	FileSys::FileReader written;
	if (!written.OpenFile(path.c_str())) abort();
	second.ReadConfig(&written);
	const Content readBack = Collect(second);
	if (read != readBack)
	{
		fprintf(stderr, "configuration changed on its way through the file: %zu entries read, %zu read back\n",
			read.size(), readBack.size());
		for (size_t i = 0; i < read.size() || i < readBack.size(); i++)
		{
			if (i < read.size() && i < readBack.size() && read[i] == readBack[i]) continue;
			if (i < read.size())
				fprintf(stderr, "  first:  [%s] '%s' = '%s'\n", std::get<0>(read[i]).c_str(),
					std::get<1>(read[i]).c_str(), std::get<2>(read[i]).c_str());
			if (i < readBack.size())
				fprintf(stderr, "  second: [%s] '%s' = '%s'\n", std::get<0>(readBack[i]).c_str(),
					std::get<1>(readBack[i]).c_str(), std::get<2>(readBack[i]).c_str());
			break;
		}
		abort();
	}
	return 0;
}
