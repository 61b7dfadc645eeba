#include "world/light_defaults.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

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

namespace
{

class FLightDefinitionIndex
{
public:
	// The slot of the definition of that name, or -1.
	int Find(FName name)
	{
		Update();
		auto found = byName.find(name.GetIndex());
		if (found == byName.end()) return -1;
		FLightDefaults* light = LightDefinitions[found->second];
		if (light != nullptr && light->Name == name) return int(found->second);
		Rebuild();
		found = byName.find(name.GetIndex());
		return found == byName.end() ? -1 : int(found->second);
	}

	// Deletes the definition and leaves its slot empty until Close.
	void Remove(unsigned slot)
	{
		byName.erase(LightDefinitions[slot]->Name.GetIndex());
		delete LightDefinitions[slot];
		LightDefinitions[slot] = nullptr;
		holes = true;
	}

	// Closes the holes, keeping the order of the rest.
	void Close()
	{
		if (!holes) return;
		unsigned kept = 0;
		for (unsigned i = 0; i < LightDefinitions.Size(); i++)
		{
			if (LightDefinitions[i] != nullptr) LightDefinitions[kept++] = LightDefinitions[i];
		}
		LightDefinitions.Resize(kept);
		holes = false;
	}

private:
	// Indexes what was added since the last lookup; a list that shrank is
	// indexed anew. The first definition of a name wins, as in a walk.
	void Update()
	{
		if (LightDefinitions.Size() < indexed) Rebuild();
		for (; indexed < LightDefinitions.Size(); indexed++)
		{
			if (FLightDefaults* light = LightDefinitions[indexed]) byName.emplace(light->Name.GetIndex(), indexed);
		}
	}

	void Rebuild()
	{
		byName.clear();
		indexed = 0;
		Update();
	}

	std::unordered_map<int, unsigned> byName;
	unsigned indexed = 0;
	bool holes = false;
};

std::unique_ptr<FLightDefinitionIndex> ActiveIndex;

} // namespace

FLightDefinitionIndexScope::FLightDefinitionIndexScope() : owner(ActiveIndex == nullptr)
{
	if (owner) ActiveIndex = std::make_unique<FLightDefinitionIndex>();
}

FLightDefinitionIndexScope::~FLightDefinitionIndexScope()
{
	if (!owner) return;
	ActiveIndex->Close();
	ActiveIndex.reset();
}

FLightDefaults* FindLightDefaults(FName name)
{
	if (ActiveIndex != nullptr)
	{
		const int slot = ActiveIndex->Find(name);
		return slot >= 0 ? LightDefinitions[unsigned(slot)] : nullptr;
	}
	for (FLightDefaults* light : LightDefinitions)
	{
		if (light->Name == name) return light;
	}
	return nullptr;
}

void AddLightDefaults(FLightDefaults* definition, double sizeFactor)
{
	if (ActiveIndex != nullptr)
	{
		const int slot = ActiveIndex->Find(definition->Name);
		if (slot >= 0) ActiveIndex->Remove(unsigned(slot));
	}
	else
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
	if (ActiveIndex != nullptr) ActiveIndex = std::make_unique<FLightDefinitionIndex>();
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
