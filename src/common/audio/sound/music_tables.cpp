#include "common/audio/sound/music_tables.h"

TMap<FName, FName> MusicAliasMap;
TMap<FName, float> MusicVolumeMap;
TMap<FName, MidiDeviceSetting> MidiDeviceMap;
TMap<FName, int> ModPlayerMap;
TMap<int, FString> MapMusicTable;

void ClearMusicTables()
{
	MusicAliasMap.Clear();
	MusicVolumeMap.Clear();
	MidiDeviceMap.Clear();
	ModPlayerMap.Clear();
	MapMusicTable.Clear();
}
