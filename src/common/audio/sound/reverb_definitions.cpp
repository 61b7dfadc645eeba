// REVERBS: reading reverb environments from the game data and writing them
// back out as the same text.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/audio/sound/reverb.h"
#include "filesystem/filesystem.h"
#include "utility/scanner.h"
#include "utility/user_paths.h"

#define FLOAT_FIELD(name, member, low, high) \
	{ name, int((low) * 1000), int((high) * 1000), [](ReverbProperties& p) { return &p.member; }, nullptr, 0 }
#define INT_FIELD(name, member, low, high) \
	{ name, low, high, nullptr, [](ReverbProperties& p) { return &p.member; }, 0 }
#define FLAG_FIELD(name, bit) { name, 0, 1, nullptr, nullptr, bit }

const ReverbField ReverbFields[NumReverbFields] = {
	INT_FIELD("Environment", Environment, 0, 25),
	FLOAT_FIELD("EnvironmentSize", EnvironmentSize, 1.0, 100.0),
	FLOAT_FIELD("EnvironmentDiffusion", EnvironmentDiffusion, 0.0, 1.0),
	INT_FIELD("Room", Room, -10000, 0),
	INT_FIELD("RoomHF", RoomHF, -10000, 0),
	INT_FIELD("RoomLF", RoomLF, -10000, 0),
	FLOAT_FIELD("DecayTime", DecayTime, 0.1, 20.0),
	FLOAT_FIELD("DecayHFRatio", DecayHFRatio, 0.1, 2.0),
	FLOAT_FIELD("DecayLFRatio", DecayLFRatio, 0.1, 2.0),
	INT_FIELD("Reflections", Reflections, -10000, 1000),
	FLOAT_FIELD("ReflectionsDelay", ReflectionsDelay, 0.0, 0.3),
	FLOAT_FIELD("ReflectionsPanX", ReflectionsPan[0], -2000.0, 2000.0),
	FLOAT_FIELD("ReflectionsPanY", ReflectionsPan[1], -2000.0, 2000.0),
	FLOAT_FIELD("ReflectionsPanZ", ReflectionsPan[2], -2000.0, 2000.0),
	INT_FIELD("Reverb", Reverb, -10000, 2000),
	FLOAT_FIELD("ReverbDelay", ReverbDelay, 0.0, 0.1),
	FLOAT_FIELD("ReverbPanX", ReverbPan[0], -2000.0, 2000.0),
	FLOAT_FIELD("ReverbPanY", ReverbPan[1], -2000.0, 2000.0),
	FLOAT_FIELD("ReverbPanZ", ReverbPan[2], -2000.0, 2000.0),
	FLOAT_FIELD("EchoTime", EchoTime, 0.075, 0.25),
	FLOAT_FIELD("EchoDepth", EchoDepth, 0.0, 1.0),
	FLOAT_FIELD("ModulationTime", ModulationTime, 0.04, 4.0),
	FLOAT_FIELD("ModulationDepth", ModulationDepth, 0.0, 1.0),
	FLOAT_FIELD("AirAbsorptionHF", AirAbsorptionHF, -100.0, 0.0),
	FLOAT_FIELD("HFReference", HFReference, 1000.0, 20000.0),
	FLOAT_FIELD("LFReference", LFReference, 20.0, 1000.0),
	FLOAT_FIELD("RoomRolloffFactor", RoomRolloffFactor, 0.0, 10.0),
	FLOAT_FIELD("Diffusion", Diffusion, 0.0, 100.0),
	FLOAT_FIELD("Density", Density, 0.0, 100.0),
	FLAG_FIELD("bDecayTimeScale", REVERB_DecayTimeScale),
	FLAG_FIELD("bReflectionsScale", REVERB_ReflectionsScale),
	FLAG_FIELD("bReflectionsDelayScale", REVERB_ReflectionsDelayScale),
	FLAG_FIELD("bReverbScale", REVERB_ReverbScale),
	FLAG_FIELD("bReverbDelayScale", REVERB_ReverbDelayScale),
	FLAG_FIELD("bDecayHFLimit", REVERB_DecayHFLimit),
	FLAG_FIELD("bEchoTimeScale", REVERB_EchoTimeScale),
	FLAG_FIELD("bModulationTimeScale", REVERB_ModulationTimeScale),
};

#undef FLOAT_FIELD
#undef INT_FIELD
#undef FLAG_FIELD

namespace
{

int ClampInt(int value, int low, int high)
{
	return value < low ? low : value > high ? high : value;
}

float ClampFloat(double value, const ReverbField& field)
{
	const double low = field.Min / 1000.0, high = field.Max / 1000.0;
	return float(value < low ? low : value > high ? high : value);
}

int FindField(const char* name)
{
	for (int i = 0; i < NumReverbFields; i++)
	{
		if (strcasecmp(ReverbFields[i].Name, name) == 0) return i;
	}
	return -1;
}

// Reads one "name primary secondary { ... }" block.
void ReadEnvironment(FScanner& sc)
{
	sc.MustGetString();
	const FString name = sc.TokenText;
	sc.MustGetNumber();
	const int primary = ClampInt(sc.Number, 0, 255);
	sc.MustGetNumber();
	const int secondary = ClampInt(sc.Number, 0, 255);
	sc.MustGetStringName("{");

	ReverbProperties properties {};
	bool given[NumReverbFields] = {};
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		const int index = FindField(sc.TokenText);
		if (index < 0)
		{
			// A scanner that reports without stopping comes back here: the
			// word is skipped, up to the block's end.
			sc.ScriptError("Unknown keyword '%s'", sc.TokenText);
			continue;
		}
		const ReverbField& field = ReverbFields[index];
		given[index] = true;
		if (field.Int != nullptr)
		{
			sc.MustGetNumber();
			if (index == 0 && (sc.Number < 0 || sc.Number > 25))
			{
				sc.ScriptError("The Environment field is out of range.");
			}
			*field.Int(properties) = ClampInt(sc.Number, field.Min, field.Max);
		}
		else if (field.Float != nullptr)
		{
			sc.MustGetFloat();
			*field.Float(properties) = ClampFloat(sc.Float, field);
		}
		else
		{
			sc.MustGetString();
			if (strcasecmp(sc.TokenText, "true") == 0)
				properties.Flags |= field.Flag;
			else if (strcasecmp(sc.TokenText, "false") == 0)
				properties.Flags &= ~field.Flag;
			else
				sc.ScriptError("Unknown keyword '%s'", sc.TokenText);
		}
	}
	if (!given[0]) sc.ScriptError("Sound %s is missing an Environment field.", name.GetChars());

	// What the block leaves out comes from its base preset.
	const ReverbProperties& base = DefaultEnvironments[properties.Environment]->Properties;
	ReverbProperties filled = base;
	for (int i = 0; i < NumReverbFields; i++)
	{
		const ReverbField& field = ReverbFields[i];
		if (!given[i]) continue;
		if (field.Int != nullptr)
			*field.Int(filled) = *field.Int(properties);
		else if (field.Float != nullptr)
			*field.Float(filled) = *field.Float(properties);
		else
			filled.Flags = (filled.Flags & ~field.Flag) | (properties.Flags & field.Flag);
	}

	// A definition colliding with a built-in is dropped; S_AddEnvironment
	// replaces only environments that came from the data.
	ReverbContainer* environment = new ReverbContainer {};
	environment->Name = strdup(name.GetChars());
	environment->ID = uint16_t(primary << 8 | secondary);
	environment->Properties = filled;
	S_AddEnvironment(environment);
}

// A value × 1000 rounded half away from zero, as "whole.fraction".
FString FormatThousandths(float value)
{
	const long scaled = lround(double(value) * 1000.0);
	const long whole = scaled / 1000;
	const long fraction = labs(scaled % 1000);
	FString text;
	if (scaled < 0 && whole == 0)
		text.Format("-%ld.%03ld", whole, fraction);
	else
		text.Format("%ld.%03ld", whole, fraction);
	return text;
}

}

void S_ReadReverbDef(FScanner& sc)
{
	while (sc.GetString())
	{
		sc.UnGet();
		ReadEnvironment(sc);
	}
}

void S_ParseReverbDef()
{
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("REVERBS", &lastLump)) != -1)
	{
		FScanner sc(lump);
		S_ReadReverbDef(sc);
	}
	SelectEnvironment("Off");
}

bool ExportEnvironments(const char* fileName, unsigned count, const ReverbContainer** environments)
{
	const FString path = M_GetDocumentsPath() + fileName;
	FILE* file = fopen(path.GetChars(), "w");
	if (file == nullptr) return false;
	for (unsigned i = 0; i < count; i++)
	{
		const ReverbContainer* environment = environments[i];
		ReverbProperties properties = environment->Properties;
		ReverbProperties base = DefaultEnvironments[ClampInt(properties.Environment, 0, 25)]->Properties;
		fprintf(file, "\"%s\" %u %u\n{\n", environment->Name, unsigned(environment->ID >> 8),
			unsigned(environment->ID & 0xFF));
		for (int index = 0; index < NumReverbFields; index++)
		{
			const ReverbField& field = ReverbFields[index];
			if (field.Int != nullptr)
			{
				const int value = *field.Int(properties);
				if (index == 0 || value != *field.Int(base)) fprintf(file, "\t%s %d\n", field.Name, value);
			}
			else if (field.Float != nullptr)
			{
				const float value = *field.Float(properties);
				if (value != *field.Float(base))
					fprintf(file, "\t%s %s\n", field.Name, FormatThousandths(value).GetChars());
			}
			else if ((properties.Flags & field.Flag) != (base.Flags & field.Flag))
			{
				fprintf(file, "\t%s %s\n", field.Name, (properties.Flags & field.Flag) ? "true" : "false");
			}
		}
		fputs("}\n\n", file);
	}
	return fclose(file) == 0;
}
