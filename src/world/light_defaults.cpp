#include "world/light_defaults.h"

#include <algorithm>

#include "objects/serializer.h"

TArray<FLightDefaults*> LightDefinitions;

namespace
{

// The light's flag bit and argument slots (level/dynamic_light.h, which the
// level layer above keeps).
constexpr uint32_t AttenuateFlag = 0x08;
constexpr int PrimarySize = 3;
constexpr int SecondarySize = 4;

// The definitions live as long as the process; lights of a level may still
// point into them until it ends.
struct DefinitionOwner
{
	~DefinitionOwner() { ClearLightDefinitions(); }
} definitionOwner;

} // namespace

FLightDefaults* FindLightDefaults(FName name)
{
	for (FLightDefaults* light : LightDefinitions)
	{
		if (light->Name == name) return light;
	}
	return nullptr;
}

void AddLightDefaults(FLightDefaults* definition, double sizeFactor)
{
	for (unsigned i = 0; i < LightDefinitions.Size(); i++)
	{
		if (LightDefinitions[i]->Name == definition->Name)
		{
			delete LightDefinitions[i];
			LightDefinitions.Delete(i);
			break;
		}
	}
	if (definition->Attenuate != 0)
	{
		definition->Args[PrimarySize] = int(definition->Args[PrimarySize] * sizeFactor);
		definition->Args[SecondarySize] = int(definition->Args[SecondarySize] * sizeFactor);
	}
	LightDefinitions.Push(definition);
}

void ClearLightDefinitions()
{
	for (FLightDefaults* light : LightDefinitions)
	{
		delete light;
	}
	LightDefinitions.Clear();
	LightDefinitions.ShrinkToFit();
	FLightDefaults::levelAttenuation = -1;
}

void FLightDefaults::SetAttenuationForLevel(bool attenuate)
{
	if (int(attenuate) == levelAttenuation) return;
	for (FLightDefaults* light : LightDefinitions)
	{
		if (light->Attenuate != -1) continue;
		if (attenuate) light->LightFlags |= AttenuateFlag;
		else light->LightFlags &= ~AttenuateFlag;
	}
	levelAttenuation = attenuate;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FLightDefaults& light, FLightDefaults*)
{
	if (!arc.BeginObject(key))
	{
		return arc;
	}
	Serialize(arc, "name", light.Name, nullptr);
	if (arc.BeginArray("args"))
	{
		// A stored array of another length gives what it has.
		const unsigned count = arc.isReading() ? std::min(arc.ArraySize(), 5u) : 5u;
		for (unsigned i = 0; i < count; i++)
		{
			Serialize(arc, nullptr, light.Args[i], nullptr);
		}
		arc.EndArray();
	}
	Serialize(arc, "param", light.Param, nullptr);
	if (arc.BeginArray("pos"))
	{
		double* parts[3] = { &light.Offset.X, &light.Offset.Y, &light.Offset.Z };
		const unsigned count = arc.isReading() ? std::min(arc.ArraySize(), 3u) : 3u;
		for (unsigned i = 0; i < count; i++)
		{
			Serialize(arc, nullptr, *parts[i], nullptr);
		}
		arc.EndArray();
	}
	int type = light.Type;
	Serialize(arc, "type", type, nullptr);
	// Savegames are outside input: a type no light has reads as a point light.
	light.Type = type >= PointLight && type <= SectorLight ? ELightType(type) : PointLight;
	signed char attenuate = light.Attenuate;
	Serialize(arc, "attenuate", attenuate, nullptr);
	light.Attenuate = attenuate;
	Serialize(arc, "flags", light.LightFlags, nullptr);
	Serialize(arc, "swapped", light.Swapped, nullptr);
	Serialize(arc, "spot", light.Spot, nullptr);
	Serialize(arc, "explicitpitch", light.ExplicitPitch, nullptr);
	Serialize(arc, "spotinner", light.SpotInnerAngle, nullptr);
	Serialize(arc, "spotouter", light.SpotOuterAngle, nullptr);
	Serialize(arc, "pitch", light.Pitch, nullptr);
	arc.EndObject();
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, TArray<FLightDefaults*>& lights, TArray<FLightDefaults*>*)
{
	if (arc.isWriting())
	{
		if (lights.Size() > 0 && arc.BeginArray(key))
		{
			for (FLightDefaults* light : lights)
			{
				Serialize(arc, nullptr, *light, nullptr);
			}
			arc.EndArray();
		}
		return arc;
	}
	if (!arc.isReading())
	{
		return arc;
	}
	for (FLightDefaults* light : lights)
	{
		delete light;
	}
	lights.Clear();
	if (!arc.BeginArray(key))
	{
		return arc;
	}
	const unsigned count = arc.ArraySize();
	for (unsigned i = 0; i < count; i++)
	{
		auto* light = new FLightDefaults();
		Serialize(arc, nullptr, *light, nullptr);
		lights.Push(light);
	}
	arc.EndArray();
	return arc;
}
