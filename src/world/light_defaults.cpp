#include "world/light_defaults.h"

#include <algorithm>

#include "objects/serializer.h"

TArray<FLightDefaults*> LightDefaults;

FLightDefaults* FindLightDefaults(FName name)
{
	for (FLightDefaults* light : LightDefaults)
	{
		if (light->Name == name) return light;
	}
	return nullptr;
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
	if (arc.BeginArray("offset"))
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
	Serialize(arc, "lightflags", light.LightFlags, nullptr);
	Serialize(arc, "swapped", light.Swapped, nullptr);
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
	if (!arc.isReading() || !arc.BeginArray(key))
	{
		return arc;
	}
	for (FLightDefaults* light : lights)
	{
		delete light;
	}
	lights.Clear();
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
