// Playlists: the list, reading M3U and PLS files, playing through it, and its
// console commands.

#include "common/audio/music/playlist.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/audio/music/music.h"
#include "console/dispatch.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"

FPlayList PlayList;

FString FPlayList::NextLine(FileSys::FileReader& reader)
{
	char buffer[512];
	while (reader.Gets(buffer, sizeof(buffer)) != nullptr)
	{
		char* line = buffer;
		while (*line > 0 && *line <= ' ') line++;
		if (*line == '\0' || *line == '#') continue;
		size_t length = strlen(line);
		while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) line[--length] = '\0';
		FString text(line);
		text.ReplaceChars('\\', '/');
		return text;
	}
	return FString();
}

namespace
{

// A PLS song line: "File", any digits, "=".
const char* PlsSong(const FString& line)
{
	if (strncmp(line.GetChars(), "File", 4) != 0) return nullptr;
	const char* rest = line.GetChars() + 4;
	while (*rest >= '0' && *rest <= '9') rest++;
	return *rest == '=' ? rest + 1 : nullptr;
}

// A song stays as it is when it starts at the root or is a URL, whose first
// slash belongs to its "://".
bool KeepsItsPath(const FString& song)
{
	if (song[0] == '/') return true;
	const long scheme = song.IndexOf("://");
	return scheme >= 0 && song.IndexOf('/') == scheme + 1;
}

}

bool FPlayList::ChangeList(const char* path)
{
	FileSys::FileReader reader;
	if (!reader.OpenFile(path)) return false;
	Songs.Clear();
	Position = 0;
	const FString directory = ExtractFilePath(path);
	bool first = true, pls = false;
	for (FString line = NextLine(reader); line.IsNotEmpty(); line = NextLine(reader))
	{
		if (first)
		{
			first = false;
			if (strcmp(line.GetChars(), "[playlist]") == 0)
			{
				pls = true;
				continue;
			}
		}
		FString song = line;
		if (pls)
		{
			const char* value = PlsSong(line);
			if (value == nullptr) continue;
			song = value;
		}
		if (song.IsEmpty()) continue;
		if (!KeepsItsPath(song)) song = directory + song;
		Songs.Push(song);
	}
	return Songs.Size() > 0;
}

int FPlayList::SetPosition(int position)
{
	Position = unsigned(position) < Songs.Size() ? position : 0;
	return Position;
}

int FPlayList::Advance()
{
	if (++Position >= int(Songs.Size())) Position = 0;
	return Position;
}

int FPlayList::Backup()
{
	if (--Position < 0) Position = Songs.Size() > 0 ? int(Songs.Size()) - 1 : 0;
	return Position;
}

const char* FPlayList::GetSong(int position) const
{
	return unsigned(position) < Songs.Size() ? Songs[unsigned(position)].GetChars() : nullptr;
}

void FPlayList::Shuffle()
{
	const unsigned count = Songs.Size();
	for (unsigned i = 0; i < count; i++)
	{
		const unsigned other = i + unsigned(rand()) % (count - i);
		std::swap(Songs[i], Songs[other]);
	}
	Position = 0;
}

void FPlayList::Clear()
{
	Songs.Clear();
	Position = 0;
}

void ActivatePlaylist(bool goBack)
{
	const int start = PlayList.GetPosition();
	S_StopMusic(true);
	do
	{
		const char* song = PlayList.GetSong(PlayList.GetPosition());
		if (song != nullptr && S_ChangeMusic(FString(song).GetChars(), 0, false, true)) return;
		if (goBack)
			PlayList.Backup();
		else
			PlayList.Advance();
	} while (PlayList.GetPosition() != start);
	PlayList.Clear();
	Printf("Cannot play anything in the playlist.\n");
}

UNSAFE_CCMD(playlist)
{
	const int argc = argv.argc();
	if (argc < 2 || argc > 3)
	{
		Printf("playlist <playlist.m3u> [<position>|shuffle]\n");
		return;
	}
	if (!PlayList.ChangeList(argv[1]))
	{
		Printf("Could not open \x1c+%s\x1c-: %s\n", argv[1], strerror(errno));
		return;
	}
	if (argc == 3)
	{
		if (strcasecmp(argv[2], "shuffle") == 0)
			PlayList.Shuffle();
		else
			PlayList.SetPosition(int(strtol(argv[2], nullptr, 10)));
	}
	ActivatePlaylist(false);
}

namespace
{
bool PlaylistActive()
{
	if (PlayList.GetNumSongs() > 0) return true;
	Printf("No playlist is playing.\n");
	return false;
}
}

CCMD(playlistpos)
{
	if (!PlaylistActive() || argv.argc() < 2) return;
	PlayList.SetPosition(int(strtol(argv[1], nullptr, 10)) - 1);
	ActivatePlaylist(false);
}

CCMD(playlistnext)
{
	if (!PlaylistActive()) return;
	PlayList.Advance();
	ActivatePlaylist(false);
}

CCMD(playlistprev)
{
	if (!PlaylistActive()) return;
	PlayList.Backup();
	ActivatePlaylist(true);
}

CCMD(playliststatus)
{
	if (!PlaylistActive()) return;
	Printf("Song %d of %d:\n%s\n", PlayList.GetPosition() + 1, PlayList.GetNumSongs(),
		PlayList.GetSong(PlayList.GetPosition()));
}
