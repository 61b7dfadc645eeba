#pragma once
// A playlist file (M3U or PLS) that replaces the game's music while it has
// songs.

#include "filesystem/files.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class FPlayList
{
public:
	// Loads a playlist file. False when it cannot be opened (the old list
	// stays) or gives no songs (the list is then empty).
	bool ChangeList(const char* path);
	int GetNumSongs() const { return int(Songs.Size()); }
	int GetPosition() const { return Position; }
	// Positions not below the song count, negative ones too, become 0.
	int SetPosition(int position);
	// The next position, wrapping to the first song after the last.
	int Advance();
	// The previous position, wrapping to the last song before the first.
	int Backup();
	// Null outside the list.
	const char* GetSong(int position) const;
	void Shuffle();
	void Clear();
	// The next line that names something; empty at the end of the file.
	static FString NextLine(FileSys::FileReader& reader);

private:
	int Position = 0;
	TArray<FString> Songs;
};

extern FPlayList PlayList;

// Plays the song at the playlist's position, moving on (backwards when
// asked) past songs that do not start; empties the list when none does.
void ActivatePlaylist(bool goBack);
