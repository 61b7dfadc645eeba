// Which soundfont file FluidSynth loads.

#include <cstdio>

#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

#ifndef TONARY_DEFAULT_SOUNDFONTS
#define TONARY_DEFAULT_SOUNDFONTS ""
#endif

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
}

namespace tonary
{

std::string ResolveSoundFont(const std::string& name)
{
	if (Readable(name)) return name;
	if (auto lookup = Callbacks().SoundFontPath; lookup != nullptr)
	{
		const char* path = lookup(name.c_str(), TONARY_SOUNDFONT_SF2);
		if (path != nullptr && Readable(path)) return path;
	}
	// Debian's General MIDI soundfonts, in order of preference; the build
	// found where their packages put them.
	const std::string defaults = TONARY_DEFAULT_SOUNDFONTS;
	size_t start = 0;
	while (start <= defaults.size())
	{
		const size_t end = defaults.find(':', start);
		const std::string candidate = defaults.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (Readable(candidate)) return candidate;
		if (end == std::string::npos) break;
		start = end + 1;
	}
	SetError("No soundfont found for FluidSynth");
	return "";
}

}
