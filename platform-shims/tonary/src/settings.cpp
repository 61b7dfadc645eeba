// The settings store: every id the engine forwards, clamped to what this
// layer accepts, with the engine's defaults until it sends its own.

#include <algorithm>
#include <cmath>
#include <map>

#include "tonary/src/internal.h"

namespace
{
struct IntRange
{
	int id, low, high, initial;
};
struct FloatRange
{
	int id;
	float low, high, initial;
};

constexpr int Huge = 1000000;

const IntRange IntRanges[] = {
	{ 0, 1, 100, 6 }, { 1, 0, 3, 0 }, { 2, 0, 1, 0 }, { 3, 0, 1, 1 }, { 4, 0, 79, 14 }, { 5, 0, 1, 0 },
	{ 6, 0, 10, 0 }, { 7, 0, 1, 0 }, { 8, 0, 1, 0 }, { 9, 16, 4096, 128 }, { 10, 0, 7, 1 }, { 11, 0, 96000, 0 },
	{ 12, 1, 256, 1 }, { 13, 0, 99, 3 }, { 14, 0, 1, 0 }, { 15, 1, 8, 2 }, { 16, 0, 3, 0 }, { 17, 0, 1, 1 },
	{ 18, 1, 32, 8 }, { 19, 0, 3, 0 }, { 20, 0, 1, 0 }, { 21, 0, 1, 1 }, { 22, 0, 1, 0 }, { 23, 0, 1, 0 },
	{ 24, 16, 256, 32 }, { 25, 0, 1024, 0 }, { 26, 0, 1, 1 }, { 27, 0, 1, 1 }, { 28, 0, 4, 0 }, { 29, 0, 127, 0 },
	{ 30, 0, 127, 0 }, { 31, 0, 1, 0 }, { 32, 0, 1, 0 }, { 33, 0, 2, 1 }, { 34, 0, 1, 1 }, { 35, 0, 1, 1 },
	{ 36, 0, 1, 1 }, { 37, 0, 1, 0 }, { 38, 0, 1, 0 }, { 39, -24, 24, 0 }, { 40, 0, 1, 0 }, { 41, 0, 1, 1 },
	{ 42, 0, 1, 0 }, { 43, 0, 96000, 0 }, { 44, 0, 3, 2 }, { 45, 0, 2, 2 }, { 46, 0, 1, 0 }, { 47, 0, Huge, 100 },
	{ 48, 0, Huge, 500 }, { 49, 0, Huge, 12 }, { 50, 16, 1024, 64 }, { 51, INT32_MIN, INT32_MAX, -5 },
	{ 53, 0, 1, 0 },
};

const FloatRange FloatRanges[] = {
	{ 1000, 0.f, 10.f, 0.5f }, { 1001, 0.f, 1.f, 0.61f }, { 1002, 0.f, 1.f, 0.23f }, { 1003, 0.f, 100.f, 0.76f },
	{ 1004, 0.f, 1.f, 0.57f }, { 1005, 0.f, 10.f, 1.2f }, { 1006, 0.1f, 5.f, 0.3f }, { 1007, 0.f, 256.f, 8.f },
	{ 1008, 0.f, 5.f, 1.f }, { 1009, 0.25f, 10.f, 1.f }, { 1010, 0.f, 100000.f, 5000.f }, { 1011, 0.f, 1.f, 0.f },
	{ 1012, 0.f, 16.f, 1.f }, { 1013, 0.f, 1.f, 1.f }, { 1014, 0.f, 100.f, 1.f }, { 1015, 0.f, 1.f, 1.f },
};

using tonary::Settings;

Settings MakeInitial()
{
	Settings settings;
	for (const IntRange& range : IntRanges) settings.ints[size_t(range.id)] = range.initial;
	for (const FloatRange& range : FloatRanges) settings.floats[size_t(range.id - Settings::FloatBase)] = range.initial;
	settings.strings[2] = "velmor";
	settings.strings[6] = "velmor";
	return settings;
}

std::mutex SettingsLock;
Settings& Store()
{
	static Settings store = MakeInitial();
	return store;
}

// Values of ids beyond the known ranges: kept, never read.
std::map<int, int> OtherInts;
std::map<int, float> OtherFloats;
std::map<int, std::string> OtherStrings;

template <typename Value>
bool Put(Value& place, const Value& value)
{
	const bool changed = !(place == value);
	place = value;
	return changed;
}

int ClampInt(int id, int value)
{
	for (const IntRange& range : IntRanges)
	{
		if (range.id != id) continue;
		value = std::clamp(value, range.low, range.high);
		break;
	}
	switch (id)
	{
	case tonary::FluidInterpolation:
		// FluidSynth knows none, linear, fourth and seventh order.
		return value >= 7 ? 7 : value >= 4 ? 4 : value >= 1 ? 1 : 0;
	case tonary::FluidSampleRate:
	case tonary::ModuleSampleRate:
		return value <= 0 ? 0 : std::max(value, 8000);
	default:
		return value;
	}
}

float ClampFloat(int id, float value)
{
	if (std::isnan(value)) value = 0.f;
	for (const FloatRange& range : FloatRanges)
	{
		if (range.id == id) return std::clamp(value, range.low, range.high);
	}
	return value;
}
}

namespace tonary
{

const std::string& Settings::String(int id) const
{
	static const std::string empty;
	return id >= StringBase && id < StringBase + StringCount ? strings[size_t(id - StringBase)] : empty;
}

Settings SettingsSnapshot()
{
	std::lock_guard<std::mutex> guard(SettingsLock);
	return Store();
}

}

using namespace tonary;

extern "C" int ChangeMusicSettingInt(int id, TonarySong song, int value, int* accepted)
{
	CallScope scope;
	const int stored = ClampInt(id, value);
	bool changed;
	{
		std::lock_guard<std::mutex> guard(SettingsLock);
		changed = id >= 0 && id < Settings::IntCount ? Put(Store().ints[size_t(id)], stored) : Put(OtherInts[id], stored);
	}
	if (accepted != nullptr) *accepted = stored;
	return changed && NotifySong(song, id) ? 1 : 0;
}

extern "C" int ChangeMusicSettingFloat(int id, TonarySong song, float value, float* accepted)
{
	CallScope scope;
	const float stored = ClampFloat(id, value);
	bool changed;
	{
		std::lock_guard<std::mutex> guard(SettingsLock);
		const int index = id - Settings::FloatBase;
		changed = index >= 0 && index < Settings::FloatCount ? Put(Store().floats[size_t(index)], stored)
															 : Put(OtherFloats[id], stored);
	}
	if (accepted != nullptr) *accepted = stored;
	return changed && NotifySong(song, id) ? 1 : 0;
}

extern "C" int ChangeMusicSettingString(int id, TonarySong song, const char* value)
{
	CallScope scope;
	const std::string stored = value != nullptr ? value : "";
	bool changed;
	{
		std::lock_guard<std::mutex> guard(SettingsLock);
		const int index = id - Settings::StringBase;
		changed = index >= 0 && index < Settings::StringCount ? Put(Store().strings[size_t(index)], stored)
															  : Put(OtherStrings[id], stored);
	}
	return changed && NotifySong(song, id) ? 1 : 0;
}
