// Playlist files (M3U and PLS) from the user, read into the playlist, and the
// same bytes classified as a soundfont or bank by the soundfont scan.

#include "common/audio/music/playlist.h"
#include "common/audio/music/soundfonts.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::string path = fuzzsupport::WriteScratch("list.m3u", data, size);
	FPlayList list;
	if (list.ChangeList(path.c_str()))
	{
		for (int i = 0; i < list.GetNumSongs(); i++)
		{
			const char* song = list.GetSong(i);
			if (song == nullptr || *song == '\0') abort();
		}
	}
	FSoundFontManager manager;
	manager.ProcessOneFile(path.c_str());
	return 0;
}
