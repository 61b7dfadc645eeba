// Writes the headless runs' demo:
//   fixture_demo_writer [--route] [--map <map>] [--exit <tic>] <file> [tics] [form length excess]
// With --route the player walks the route through MAP01's door rather than
// running in circles; --map starts the recording on another map (MAP01);
// --exit changes to MAP02 at the tic and ends the status screen a second
// later.
// Exit status 0 when the file was written, 1 on a write error, 2 on bad use.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fixture_demo.h"
#include "support/linked_hooks.h"

namespace
{

// A tic number from 0 to 1000000; false, saying so, for anything else.
bool ReadTic(const char* text, const char* what, int& tic)
{
	char* end = nullptr;
	const long value = strtol(text, &end, 10);
	if (*end != '\0' || value < 0 || value > 1000000)
	{
		fprintf(stderr, "%s must be a number from 0 to 1000000: %s\n", what, text);
		return false;
	}
	tic = int(value);
	return true;
}

}

int main(int argc, char** argv)
{
	InstallLinkedHooks();
	FFixtureDemo demo;
	const char* const program = argv[0];
	for (;;)
	{
		if (argc > 1 && strcmp(argv[1], "--route") == 0)
		{
			demo.route = true;
			argv++;
			argc--;
		}
		else if (argc > 1 && strcmp(argv[1], "--map") == 0 && argc > 2)
		{
			demo.map = argv[2];
			argv += 2;
			argc -= 2;
		}
		else if (argc > 2 && strcmp(argv[1], "--exit") == 0)
		{
			if (!ReadTic(argv[2], "the exit tic", demo.exitTic))
			{
				return 2;
			}
			argv += 2;
			argc -= 2;
		}
		else
		{
			break;
		}
	}
	if (argc < 2 || argc > 4 || strncmp(argv[1], "--", 2) == 0)
	{
		fprintf(stderr, "usage: %s [--route] [--map <map>] [--exit <tic>] <file> [tics] [form length excess]\n", program);
		return 2;
	}
	if (argc > 2 && !ReadTic(argv[2], "tics", demo.tics))
	{
		return 2;
	}
	if (argc > 3)
	{
		char* end = nullptr;
		const unsigned long excess = strtoul(argv[3], &end, 10);
		if (*end != '\0' || excess > 0x7FFFFFFF)
		{
			fprintf(stderr, "the form length excess must be a number below 2^31: %s\n", argv[3]);
			return 2;
		}
		demo.formLengthExcess = uint32_t(excess);
	}
	const std::vector<uint8_t> bytes = WriteFixtureDemo(demo);
	FILE* file = fopen(argv[1], "wb");
	if (file == nullptr)
	{
		perror(argv[1]);
		return 1;
	}
	const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	if (fclose(file) != 0 || !written)
	{
		perror(argv[1]);
		return 1;
	}
	return 0;
}
