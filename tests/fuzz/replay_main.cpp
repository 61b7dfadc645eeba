// Runs a fuzz target's entry once over every file below the folders (or the
// files) named on the command line, in name order: the regression run of the
// seed corpora in the ordinary test build, which has no libFuzzer.
//   fuzz_replay <target> <folder or file> ...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <cstring>
#include <vector>

#include "fuzz/library_leaks.h"
#include "fuzz/replay_entries.h"
#include "support/linked_hooks.h"

// scripts/fuzz reports any allocation above 2 GiB as out of memory; the
// replay holds the parsers to the same bound, so that a reproducer of such a
// report fails here too. (The sanitizer runtime reads this hook at start-up;
// ASAN_OPTIONS still wins for any option it names.)
extern "C" const char* __asan_default_options()
{
	return "max_allocation_size_mb=2048";
}

extern "C" const char* __lsan_default_suppressions()
{
	return LibraryLeakSuppressions;
}

int main(int argc, char** argv)
{
	InstallLinkedHooks();
	const FuzzReplayEntry* entry = FuzzReplayEntries;
	while (argc > 1 && entry->Name != nullptr && strcmp(entry->Name, argv[1]) != 0) entry++;
	if (argc < 2 || entry->Name == nullptr)
	{
		fprintf(stderr, "usage: %s <target> <folder or file> ...\ntargets:", argv[0]);
		for (const FuzzReplayEntry* known = FuzzReplayEntries; known->Name != nullptr; known++)
			fprintf(stderr, " %s", known->Name);
		fprintf(stderr, "\n");
		return 2;
	}
	std::vector<std::filesystem::path> inputs;
	for (int i = 2; i < argc; i++)
	{
		std::filesystem::path path(argv[i]);
		if (std::filesystem::is_directory(path))
		{
			for (auto& found : std::filesystem::recursive_directory_iterator(path))
				if (found.is_regular_file()) inputs.push_back(found.path());
		}
		else
		{
			inputs.push_back(path);
		}
	}
	std::sort(inputs.begin(), inputs.end());
	if (inputs.empty())
	{
		fprintf(stderr, "no inputs\n");
		return 1;
	}
	for (const auto& path : inputs)
	{
		std::ifstream file(path, std::ios::binary);
		std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		// A copy of exactly the input's size, so that reading past its end
		// is caught even for an empty input.
		std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
		std::copy(bytes.begin(), bytes.end(), copy.get());
		entry->TestOneInput(copy.get(), bytes.size());
	}
	printf("%zu inputs replayed\n", inputs.size());
	return 0;
}
