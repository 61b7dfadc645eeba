// Which soundfont file FluidSynth loads.

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <vector>

#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

namespace
{
bool Readable(const std::string& path)
{
	if (path.empty()) return false;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr) return false;
	fclose(file);
	return true;
}

bool EndsWithSf2(const std::string& name)
{
	if (name.size() < 4) return false;
	std::string suffix = name.substr(name.size() - 4);
	std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return char(tolower(c)); });
	return suffix == ".sf2";
}
}

namespace tonary
{

std::string FindGeneralMidiSoundFont(const std::string& folder)
{
	// Best first: the larger General MIDI set, then the system's choice among
	// those installed (Debian's alternatives link), then the smaller set.
	static const char* const preferred[] = {"FluidR3_GM.sf2", "default-GM.sf2", "TimGM6mb.sf2"};
	for (const char* name : preferred)
	{
		const std::string path = folder + "/" + name;
		if (Readable(path)) return path;
	}
	// Any other soundfont a package put there, in a stable order.
	std::vector<std::string> others;
	if (DIR* directory = opendir(folder.c_str()))
	{
		while (const dirent* entry = readdir(directory))
		{
			if (EndsWithSf2(entry->d_name)) others.push_back(entry->d_name);
		}
		closedir(directory);
	}
	std::sort(others.begin(), others.end());
	for (const std::string& name : others)
	{
		const std::string path = folder + "/" + name;
		if (Readable(path)) return path;
	}
	return "";
}

std::string ResolveSoundFont(const std::string& name)
{
	if (Readable(name)) return name;
	if (auto lookup = Callbacks().SoundFontPath; lookup != nullptr)
	{
		const char* path = lookup(name.c_str(), TONARY_SOUNDFONT_SF2);
		if (path != nullptr && Readable(path)) return path;
	}
	// Looked for at each start, not when the program was built: a soundfont
	// installed afterwards serves from the next song on.
	const std::string found = FindGeneralMidiSoundFont(DebianSoundFontFolder);
	if (!found.empty()) return found;
	SetError("No soundfont found for FluidSynth (none named, and none in " + std::string(DebianSoundFontFolder) + ")");
	return "";
}

}
