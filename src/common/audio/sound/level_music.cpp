#include "common/audio/sound/level_music.h"

TMap<int, FString> LevelNumberMusic;
