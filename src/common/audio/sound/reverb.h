#pragma once
// Reverb environments: named sets of reverb properties that sound zones use.
// Each has a 16-bit id, written as two numbers (primary, secondary): the
// high and the low byte. The list holds the built-ins, compiled in, and those
// the REVERBS lumps define, in ascending id order.

#include <cstdint>

#include "console/cvars.h"
#include "utility/fstring.h"

class FScanner;

struct ReverbProperties
{
	int Environment;        // base preset number, 0 .. 25
	float EnvironmentSize;
	float EnvironmentDiffusion;
	int Room;               // millibels
	int RoomHF;
	int RoomLF;
	float DecayTime;
	float DecayHFRatio;
	float DecayLFRatio;
	int Reflections;
	float ReflectionsDelay;
	float ReflectionsPan[3];
	int Reverb;
	float ReverbDelay;
	float ReverbPan[3];
	float EchoTime;
	float EchoDepth;
	float ModulationTime;
	float ModulationDepth;
	float AirAbsorptionHF;
	float HFReference;
	float LFReference;
	float RoomRolloffFactor;
	float Diffusion;
	float Density;
	uint32_t Flags;
};

// Flag bits of ReverbProperties::Flags.
enum : uint32_t
{
	REVERB_DecayTimeScale = 1u << 0,
	REVERB_ReflectionsScale = 1u << 1,
	REVERB_ReflectionsDelayScale = 1u << 2,
	REVERB_ReverbScale = 1u << 3,
	REVERB_ReverbDelayScale = 1u << 4,
	REVERB_DecayHFLimit = 1u << 5,
	REVERB_EchoTimeScale = 1u << 6,
	REVERB_ModulationTimeScale = 1u << 7,
};

struct ReverbContainer
{
	ReverbContainer* Next;
	const char* Name;       // owned (malloc'd) unless built-in
	uint16_t ID;
	bool Builtin;
	bool Modified;          // changed since the output last loaded it
	ReverbProperties Properties;
	bool SoftwareWater;     // counts as under water for the listener
};

// One keyword of REVERBS: the parser, the exporter and the editor share the
// table. Float fields have their limits scaled by 1000.
struct ReverbField
{
	const char* Name;
	int Min, Max;
	float* (*Float)(ReverbProperties& properties); // null unless a float field
	int* (*Int)(ReverbProperties& properties);     // null unless an int field
	uint32_t Flag;                                 // 0 unless a flag
};
constexpr int NumReverbFields = 37;
extern const ReverbField ReverbFields[NumReverbFields];

// The list, built-ins first from program start; its head is "Off".
extern ReverbContainer* Environments;
// The built-ins of environment numbers 0 .. 25: the REVERBS base presets.
extern ReverbContainer* DefaultEnvironments[26];

ReverbContainer* S_FindEnvironment(int id);
ReverbContainer* S_FindEnvironment(const char* name);
// Inserts by id; a non-built-in of the same id is replaced and freed, a
// built-in keeps its place and the new one is not inserted (and is freed).
void S_AddEnvironment(ReverbContainer* environment);
// Reads every REVERBS lump in load order, then selects "Off" in the editor.
void S_ParseReverbDef();
void S_ReadReverbDef(FScanner& scanner);
// Frees every environment that is not built-in.
void S_UnloadReverbDef();

// A free id: with newPrimary, (the first free primary number from 30, n);
// otherwise in id's own primary number. -1 when that primary number has no
// free id left.
int FirstFreeID(int id, bool newPrimary);
FString SuggestNewName(const ReverbContainer* environment);
// Writes the environments as REVERBS text into the documents folder; false
// when the file cannot be written.
bool ExportEnvironments(const char* fileName, unsigned count, const ReverbContainer** environments);

// The reverb editor's state.
extern ReverbContainer* CurrentEnvironment;
// The environment the output plays instead of the listener's (eaxedit_test).
extern ReverbContainer* ForcedEnvironment;
void SelectEnvironment(const char* name);
double ReverbEditGetValue(int field);
double ReverbEditSetValue(int field, double value);
// The save list: every environment that is not built-in, each with a flag
// whether savereverbs writes it.
void ReverbEditFillSaveList();
bool ReverbEditGetSaveSelection(int index);
void ReverbEditToggleSaveSelection(int index);

// What the sound code needs of the menus; filled by the menus at start-up
// (ui/menu/menu.cpp, M_Init). Unfilled, the texts go to the console.
struct ReverbMenuHooks
{
	void (*StartMessage)(const char* text) = nullptr;
};
extern ReverbMenuHooks ReverbMenus;

EXTERN_CVAR(String, reverbedit_name)
EXTERN_CVAR(Int, reverbedit_id1)
EXTERN_CVAR(Int, reverbedit_id2)
EXTERN_CVAR(String, reverbsavename)
