#pragma once
// The names of the music library's sample formats, for the output's
// messages.

#include <tonary.h>

const char* GetSampleTypeName(SampleType_ type);
const char* GetChannelConfigName(ChannelConfig_ config);
