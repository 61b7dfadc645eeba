// Runs a fuzz target's entry once over every file below the folders (or the
// files) named on the command line, in name order: the regression run of the
// seed corpora in the ordinary test build, which has no libFuzzer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// scripts/fuzz reports any allocation above 2 GiB as out of memory; the
// replay holds the parsers to the same bound, so that a reproducer of such a
// report fails here too. (The sanitizer runtime reads this hook at start-up;
// ASAN_OPTIONS still wins for any option it names.)
extern "C" const char* __asan_default_options()
{
	return "max_allocation_size_mb=2048";
}

int main(int argc, char** argv)
{
	std::vector<std::filesystem::path> inputs;
	for (int i = 1; i < argc; i++)
	{
		std::filesystem::path path(argv[i]);
		if (std::filesystem::is_directory(path))
		{
			for (auto& entry : std::filesystem::recursive_directory_iterator(path))
				if (entry.is_regular_file()) inputs.push_back(entry.path());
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
		LLVMFuzzerTestOneInput(copy.get(), bytes.size());
	}
	printf("%zu inputs replayed\n", inputs.size());
	return 0;
}
