#pragma once
// Records what game code asks the music player for (name and order, before
// any lookup) in place of playing it: the player's name hook answers with no
// music. Installed for the life of the object.

#include <string>
#include <utility>
#include <vector>

#include "common/audio/music/music.h"

namespace testsupport
{

class MusicRequests
{
public:
	MusicRequests()
	{
		current = this;
		static MusicCallbacks callbacks = { &Record };
		S_SetMusicCallbacks(&callbacks);
	}
	~MusicRequests()
	{
		S_SetMusicCallbacks(nullptr);
		current = nullptr;
	}
	MusicRequests(const MusicRequests&) = delete;
	MusicRequests& operator=(const MusicRequests&) = delete;

	std::vector<std::pair<std::string, int>> list;

private:
	static FString Record(const char* name, int& order)
	{
		if (current != nullptr) current->list.emplace_back(name != nullptr ? name : "", order);
		return FString();
	}
	static inline MusicRequests* current = nullptr;
};

}
