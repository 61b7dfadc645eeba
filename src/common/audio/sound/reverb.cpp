// The list of reverb environments: the built-ins, lookups and insertion.

#include "common/audio/sound/reverb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{

// The values most built-ins share; Make fills the ones that differ.
constexpr ReverbProperties Base(int environment, float size, float environmentDiffusion, int room, int roomHF,
	float decay, float hfRatio, int reflections, float reflectionsDelay, int reverb, float reverbDelay,
	float diffusion, float density, uint32_t flags)
{
	return ReverbProperties { environment, size, environmentDiffusion, room, roomHF, 0, decay, hfRatio, 1.0f,
		reflections, reflectionsDelay, { 0, 0, 0 }, reverb, reverbDelay, { 0, 0, 0 }, 0.25f, 0.f, 0.25f, 0.f, -5.f,
		5000.f, 250.f, 0.f, diffusion, density, flags };
}

constexpr ReverbProperties WithEcho(ReverbProperties properties, float time, float depth)
{
	properties.EchoTime = time;
	properties.EchoDepth = depth;
	return properties;
}

constexpr ReverbProperties WithModulation(ReverbProperties properties, float time, float depth)
{
	properties.ModulationTime = time;
	properties.ModulationDepth = depth;
	return properties;
}

#define ENV(next, name, primary, secondary, properties) \
	ReverbContainer next##Env { nullptr, name, uint16_t((primary) << 8 | (secondary)), true, false, properties, false }

// In list order; linked at start-up by LinkBuiltins.
ENV(Off, "Off", 0, 0, Base(0, 7.5f, 1.0f, -10000, -10000, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0, 0, 0x33F));
ENV(Generic, "Generic", 0, 1, Base(0, 7.5f, 1.0f, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 0x3F));
ENV(PaddedCell, "Padded Cell", 1, 0, Base(1, 1.4f, 1.0f, -1000, -6000, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 100, 100, 0x3F));
ENV(Room, "Room", 2, 0, Base(2, 1.9f, 1.0f, -1000, -454, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 100, 100, 0x3F));
ENV(Bathroom, "Bathroom", 3, 0, Base(3, 1.4f, 1.0f, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100, 60, 0x3F));
ENV(LivingRoom, "Living Room", 4, 0, Base(4, 2.5f, 1.0f, -1000, -6000, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 100, 100, 0x3F));
ENV(StoneRoom, "Stone Room", 5, 0, Base(5, 11.6f, 1.0f, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 100, 100, 0x3F));
ENV(Auditorium, "Auditorium", 6, 0, Base(6, 21.6f, 1.0f, -1000, -476, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 100, 100, 0x3F));
ENV(ConcertHall, "Concert Hall", 7, 0, Base(7, 19.6f, 1.0f, -1000, -500, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 100, 100, 0x3F));
ENV(Cave, "Cave", 8, 0, Base(8, 14.6f, 1.0f, -1000, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 100, 100, 0x1F));
ENV(Arena, "Arena", 9, 0, Base(9, 36.2f, 1.0f, -1000, -698, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 100, 100, 0x3F));
ENV(Hangar, "Hangar", 10, 0, Base(10, 50.3f, 1.0f, -1000, -1000, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 100, 100, 0x3F));
ENV(CarpettedHallway, "Carpetted Hallway", 11, 0, Base(11, 1.9f, 1.0f, -1000, -4000, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 100, 100, 0x3F));
ENV(Hallway, "Hallway", 12, 0, Base(12, 1.8f, 1.0f, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 100, 100, 0x3F));
ENV(StoneCorridor, "Stone Corridor", 13, 0, Base(13, 13.5f, 1.0f, -1000, -237, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 100, 100, 0x3F));
ENV(Alley, "Alley", 14, 0, WithEcho(Base(14, 7.5f, 0.3f, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 100, 100, 0x3F), 0.125f, 0.95f));
ENV(Forest, "Forest", 15, 0, WithEcho(Base(15, 38.0f, 0.3f, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 79, 100, 0x3F), 0.125f, 1.0f));
ENV(City, "City", 16, 0, Base(16, 7.5f, 0.5f, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 50, 100, 0x3F));
ENV(Mountains, "Mountains", 17, 0, WithEcho(Base(17, 100.0f, 0.27f, -1000, -2500, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 27, 100, 0x1F), 0.25f, 1.0f));
ENV(Quarry, "Quarry", 18, 0, WithEcho(Base(18, 17.5f, 1.0f, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 100, 100, 0x3F), 0.125f, 0.7f));
ENV(Plain, "Plain", 19, 0, WithEcho(Base(19, 42.5f, 0.21f, -1000, -2000, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 21, 100, 0x3F), 0.25f, 1.0f));
ENV(ParkingLot, "Parking Lot", 20, 0, Base(20, 8.3f, 1.0f, -1000, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 100, 100, 0x1F));
ENV(SewerPipe, "Sewer Pipe", 21, 0, Base(21, 1.7f, 0.8f, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 80, 60, 0x3F));
ENV(SewerPipe2, "Sewer Pipe 2", 21, 2, Base(21, 1.7f, 0.8f, -1000, -1000, 1.81f, 0.14f, 229, 0.014f, 1023, 0.021f, 80, 60, 0x3F));
ENV(SewerPipe3, "Sewer Pipe 3", 21, 3, Base(21, 1.7f, 0.8f, -1000, -1000, 1.54f, 0.14f, 200, 0.014f, 1023, 0.021f, 80, 60, 0x3F));
ENV(Underwater, "Underwater", 22, 0, WithModulation(Base(22, 1.8f, 1.0f, -1000, -4000, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 100, 100, 0x3F), 1.18f, 0.348f));
ENV(Drugged, "Drugged", 23, 0, WithModulation(Base(23, 1.9f, 0.5f, -1000, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 100, 100, 0x1F), 0.25f, 1.0f));
ENV(Dizzy, "Dizzy", 24, 0, WithModulation(WithEcho(Base(24, 1.8f, 0.6f, -1000, -400, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 100, 100, 0x1F), 0.25f, 1.0f), 0.81f, 0.31f));
ENV(Psychotic, "Psychotic", 25, 0, WithModulation(Base(25, 1.0f, 0.5f, -1000, -151, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 100, 100, 0x1F), 4.0f, 1.0f));
ReverbContainer DSPWaterEnv { nullptr, "DSP Water", 0xFFFF, true, false,
	Base(0, 7.5f, 1.0f, -10000, -10000, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0, 0, 0x33F), true };

#undef ENV

ReverbContainer* const Builtins[] = { &OffEnv, &GenericEnv, &PaddedCellEnv, &RoomEnv, &BathroomEnv, &LivingRoomEnv,
	&StoneRoomEnv, &AuditoriumEnv, &ConcertHallEnv, &CaveEnv, &ArenaEnv, &HangarEnv, &CarpettedHallwayEnv,
	&HallwayEnv, &StoneCorridorEnv, &AlleyEnv, &ForestEnv, &CityEnv, &MountainsEnv, &QuarryEnv, &PlainEnv,
	&ParkingLotEnv, &SewerPipeEnv, &SewerPipe2Env, &SewerPipe3Env, &UnderwaterEnv, &DruggedEnv, &DizzyEnv,
	&PsychoticEnv, &DSPWaterEnv };

ReverbContainer* LinkBuiltins()
{
	const size_t count = sizeof(Builtins) / sizeof(Builtins[0]);
	for (size_t i = 0; i + 1 < count; i++) Builtins[i]->Next = Builtins[i + 1];
	Builtins[count - 1]->Next = nullptr;
	return Builtins[0];
}

void FreeEnvironment(ReverbContainer* environment)
{
	if (environment->Builtin) return;
	free(const_cast<char*>(environment->Name));
	delete environment;
}

}

ReverbContainer* Environments = LinkBuiltins();

ReverbContainer* DefaultEnvironments[26] = { &OffEnv, &PaddedCellEnv, &RoomEnv, &BathroomEnv, &LivingRoomEnv,
	&StoneRoomEnv, &AuditoriumEnv, &ConcertHallEnv, &CaveEnv, &ArenaEnv, &HangarEnv, &CarpettedHallwayEnv,
	&HallwayEnv, &StoneCorridorEnv, &AlleyEnv, &ForestEnv, &CityEnv, &MountainsEnv, &QuarryEnv, &PlainEnv,
	&ParkingLotEnv, &SewerPipeEnv, &UnderwaterEnv, &DruggedEnv, &DizzyEnv, &PsychoticEnv };

ReverbContainer* S_FindEnvironment(int id)
{
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		if (environment->ID == id) return environment;
	}
	return nullptr;
}

ReverbContainer* S_FindEnvironment(const char* name)
{
	if (name == nullptr) return nullptr;
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		if (strcasecmp(environment->Name, name) == 0) return environment;
	}
	return nullptr;
}

void S_AddEnvironment(ReverbContainer* environment)
{
	ReverbContainer** link = &Environments;
	while (*link != nullptr && (*link)->ID < environment->ID) link = &(*link)->Next;
	ReverbContainer* existing = *link;
	if (existing != nullptr && existing->ID == environment->ID)
	{
		if (existing->Builtin)
		{
			FreeEnvironment(environment);
			return;
		}
		environment->Next = existing->Next;
		*link = environment;
		if (CurrentEnvironment == existing) CurrentEnvironment = environment;
		if (ForcedEnvironment == existing) ForcedEnvironment = environment;
		FreeEnvironment(existing);
		return;
	}
	environment->Next = existing;
	*link = environment;
}

void S_UnloadReverbDef()
{
	if (CurrentEnvironment != nullptr && !CurrentEnvironment->Builtin) CurrentEnvironment = nullptr;
	if (ForcedEnvironment != nullptr && !ForcedEnvironment->Builtin) ForcedEnvironment = nullptr;
	ReverbContainer* environment = Environments;
	while (environment != nullptr)
	{
		ReverbContainer* next = environment->Next;
		FreeEnvironment(environment);
		environment = next;
	}
	Environments = LinkBuiltins();
}

int FirstFreeID(int id, bool newPrimary)
{
	int primary = (id >> 8) & 0xFF;
	if (newPrimary)
	{
		primary = 30;
		for (int candidate = 30; candidate <= 255; candidate++)
		{
			if (S_FindEnvironment(candidate << 8) == nullptr)
			{
				primary = candidate;
				break;
			}
		}
	}
	// Every candidate is checked against the list: a secondary number of 255
	// must not roll over into the next primary number's ids.
	for (int secondary = 0; secondary <= 255; secondary++)
	{
		if (S_FindEnvironment(primary << 8 | secondary) == nullptr) return primary << 8 | secondary;
	}
	return -1;
}

FString SuggestNewName(const ReverbContainer* environment)
{
	constexpr int MaxLength = 31;
	char text[MaxLength + 1 + 8];
	FString source = environment->Name;
	int length = int(source.Len());
	if (length > MaxLength) length = MaxLength;
	memcpy(text, source.GetChars(), size_t(length));
	text[length] = 0;

	int digitsStart = length;
	while (digitsStart > 0 && text[digitsStart - 1] >= '0' && text[digitsStart - 1] <= '9') digitsStart--;
	int number = digitsStart < length ? atoi(text + digitsStart) : 1;
	if (number < 1) number = 1;
	// A space before the number, where there is room and none yet.
	if (digitsStart < MaxLength && (digitsStart == 0 || text[digitsStart - 1] != ' '))
	{
		text[digitsStart++] = ' ';
	}
	FString candidate;
	for (; number <= 99999; number++)
	{
		char digits[8];
		const int digitCount = snprintf(digits, sizeof(digits), "%d", number);
		int at = digitsStart;
		if (at + digitCount > MaxLength) at = MaxLength - digitCount;
		memcpy(text + at, digits, size_t(digitCount) + 1);
		candidate = text;
		if (S_FindEnvironment(text) == nullptr) return candidate;
	}
	return candidate;
}
