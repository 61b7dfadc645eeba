// Running the level post-processor classes, and the natives their Apply
// methods edit the loaded level with. Indices from scripts are compared
// unsigned against the array they index, so negative ones are out of range;
// out of range, getters answer zero and setters do nothing. Every native that
// changes geometry marks the nodes for rebuilding, even when it changed
// nothing, so a fix never runs against stale nodes.
#include "level/textmap/level_postprocessor.h"

#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "utility/printf.h"

IMPLEMENT_CLASS(DLevelPostProcessor, false, false)

VELMOR_NATIVE_FIELD(DLevelPostProcessor, Level)

void MapLoader::PostProcessLevel(FName checksum)
{
	PClass* base = RUNTIME_CLASS(DLevelPostProcessor);
	// Without the class registry there are no script classes to run.
	if (base == nullptr) return;

	for (unsigned i = 0; i < PClass::AllClasses.Size(); i++)
	{
		PClass* cls = PClass::AllClasses[i];
		if (!cls->IsDescendantOf(base)) continue;

		// Only the class's own Apply counts: an inherited one already ran
		// with its own class.
		auto* apply = dynamic_cast<PFunction*>(cls->FindSymbol(FName("Apply"), false));
		if (apply == nullptr || apply->Variants.Size() == 0 || apply->Variants[0].Implementation == nullptr)
		{
			Printf("Missing 'Apply' method in class '%s', level compatibility object ignored\n", cls->TypeName());
			continue;
		}
		const PFunction::Variant& variant = apply->Variants[0];
		const PPrototype* prototype = variant.Prototype;
		if (prototype == nullptr || prototype->ArgTypes.Size() != 3 || prototype->ArgTypes[1] != BuiltinName
			|| prototype->ArgTypes[2] != BuiltinString)
		{
			Printf("Wrong signature of 'Apply' method in class '%s', level compatibility object ignored\n",
				cls->TypeName());
			continue;
		}

		auto* processor = static_cast<DLevelPostProcessor*>(cls->CreateNew());
		processor->loader = this;
		processor->Level = Level;
		VMValue args[3] = { processor, checksum.GetIndex(), &Level->MapName };
		try
		{
			VMCall(variant.Implementation, args, 3, nullptr, 0);
		}
		catch (...)
		{
			if (!(processor->Flags & FlagDestroyed)) processor->Destroy();
			throw;
		}
		if (!(processor->Flags & FlagDestroyed)) processor->Destroy();
	}
}

namespace
{

int IntParam(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? param[index].i : 0;
}

double FloatParam(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? param[index].f : 0;
}

template<class T>
T* Element(TArray<T>& array, int index)
{
	return unsigned(index) < array.Size() ? &array[unsigned(index)] : nullptr;
}

FMapThing* Thing(DLevelPostProcessor* self, int index)
{
	return Element(self->loader->MapThingsConverted, index);
}

secplane_t& Plane(sector_t* sector, int plane)
{
	return plane == sector_t::floor ? sector->floorplane : sector->ceilingplane;
}

// The vertex height records of a binary map start empty; a script that
// gives a vertex a height creates them for every vertex.
TextMapVertexHeights* VertexHeights(DLevelPostProcessor* self, int vertex, bool create)
{
	MapLoader* loader = self->loader;
	if (unsigned(vertex) >= self->Level->vertexes.Size()) return nullptr;
	if (create && loader->vertexdatas.Size() < self->Level->vertexes.Size())
	{
		const unsigned first = loader->vertexdatas.Size();
		loader->vertexdatas.Resize(self->Level->vertexes.Size());
		for (unsigned i = first; i < loader->vertexdatas.Size(); i++) loader->vertexdatas[i] = TextMapVertexHeights();
	}
	return Element(loader->vertexdatas, vertex);
}

// Vertex height flags: which of the two heights a record holds.
constexpr uint32_t VertexCeilingGiven = 0x1;
constexpr uint32_t VertexFloorGiven = 0x2;

uint32_t VertexGivenFlag(int plane)
{
	return plane == sector_t::floor ? VertexFloorGiven : VertexCeilingGiven;
}

} // namespace

VELMOR_NATIVE(DLevelPostProcessor, OffsetSectorPlane)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	sector_t* sector = Element(self->Level->sectors, IntParam(param, paramCount, 1));
	if (sector == nullptr) return 0;
	const int plane = IntParam(param, paramCount, 2) == 0 ? sector_t::floor : sector_t::ceiling;
	const double offset = FloatParam(param, paramCount, 3);
	secplane_t& surface = Plane(sector, plane);
	surface.D -= offset * surface.normal.Z;
	sector->AddPlaneTexZ(plane, offset);
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, SetSectorPlane)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	sector_t* sector = Element(self->Level->sectors, IntParam(param, paramCount, 1));
	if (sector == nullptr) return 0;
	const int plane = IntParam(param, paramCount, 2) == 0 ? sector_t::floor : sector_t::ceiling;
	DVector3 normal{ FloatParam(param, paramCount, 3), FloatParam(param, paramCount, 4),
		FloatParam(param, paramCount, 5) };
	// A plane without height change would make negiC infinite: it becomes
	// the flat plane facing into the sector.
	if (normal.Z == 0) normal = DVector3{ 0, 0, plane == sector_t::floor ? 1. : -1. };
	secplane_t& surface = Plane(sector, plane);
	surface.normal = normal;
	surface.D = FloatParam(param, paramCount, 6);
	surface.negiC = -1 / normal.Z;
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, ClearSectorTags)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	self->Level->tagManager.RemoveSectorTags(IntParam(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, AddSectorTag)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const int sector = IntParam(param, paramCount, 1);
	if (unsigned(sector) < self->Level->sectors.Size())
	{
		self->Level->tagManager.AddSectorTag(sector, IntParam(param, paramCount, 2));
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, ClearLineIDs)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	self->Level->tagManager.RemoveLineIDs(IntParam(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, AddLineID)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const int line = IntParam(param, paramCount, 1);
	if (unsigned(line) < self->Level->lines.Size())
	{
		self->Level->tagManager.AddLineID(line, IntParam(param, paramCount, 2));
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingCount)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	return NativeReturnInt(ret, returnCount, int(self->loader->MapThingsConverted.Size()));
}

VELMOR_NATIVE(DLevelPostProcessor, AddThing)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	TArray<FMapThing>& things = self->loader->MapThingsConverted;
	const int index = int(things.Size());
	FMapThing thing;
	thing.ClassFilter = 0xFFFF;
	thing.SkillFilter = uint16_t(IntParam(param, paramCount, 6));
	thing.RenderStyle = 19;
	thing.FloatbobPhase = -1;
	thing.Gravity = 1;
	thing.Alpha = -1;
	thing.Health = 1;
	thing.pos = DVector3{ FloatParam(param, paramCount, 2), FloatParam(param, paramCount, 3),
		FloatParam(param, paramCount, 4) };
	thing.angle = int16_t(IntParam(param, paramCount, 5));
	thing.EdNum = int16_t(IntParam(param, paramCount, 1));
	thing.info = FindEditorNumber(thing.EdNum);
	thing.flags = uint32_t(IntParam(param, paramCount, 7));
	things.Push(thing);
	return NativeReturnInt(ret, returnCount, index);
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingEdNum)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	return NativeReturnInt(ret, returnCount, thing != nullptr ? thing->EdNum : 0);
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingEdNum)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1)))
	{
		thing->EdNum = int16_t(IntParam(param, paramCount, 2));
		thing->info = FindEditorNumber(thing->EdNum);
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingPos)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (returnCount < 1) return 0;
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	const double position[3] = { thing != nullptr ? thing->pos.X : 0, thing != nullptr ? thing->pos.Y : 0,
		thing != nullptr ? thing->pos.Z : 0 };
	ret[0].SetVector(position, 3);
	return 1;
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingXY)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1)))
	{
		thing->pos.X = FloatParam(param, paramCount, 2);
		thing->pos.Y = FloatParam(param, paramCount, 3);
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingZ)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1))) thing->pos.Z = FloatParam(param, paramCount, 2);
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingAngle)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	return NativeReturnInt(ret, returnCount, thing != nullptr ? thing->angle : 0);
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingAngle)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1)))
	{
		thing->angle = int16_t(IntParam(param, paramCount, 2));
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingSkills)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	return NativeReturnInt(ret, returnCount, thing != nullptr ? thing->SkillFilter : 0);
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingSkills)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1)))
	{
		thing->SkillFilter = uint16_t(IntParam(param, paramCount, 2));
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingFlags)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	return NativeReturnInt(ret, returnCount, thing != nullptr ? int(thing->flags) : 0);
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingFlags)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1)))
	{
		thing->flags = uint32_t(IntParam(param, paramCount, 2));
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingSpecial)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	return NativeReturnInt(ret, returnCount, thing != nullptr ? thing->special : 0);
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingSpecial)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1)))
	{
		thing->special = IntParam(param, paramCount, 2);
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingArgument)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	const int index = IntParam(param, paramCount, 2);
	return NativeReturnInt(ret, returnCount, thing != nullptr && unsigned(index) < 5 ? thing->args[index] : 0);
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingArgument)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	const int index = IntParam(param, paramCount, 2);
	if (thing != nullptr && unsigned(index) < 5) thing->args[index] = IntParam(param, paramCount, 3);
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingStringArgument)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	return NativeReturnInt(ret, returnCount, thing != nullptr ? thing->arg0str.GetIndex() : int(NAME_None));
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingStringArgument)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1)))
	{
		thing->arg0str = NativeName(IntParam(param, paramCount, 2));
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetThingID)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const FMapThing* thing = Thing(self, IntParam(param, paramCount, 1));
	return NativeReturnInt(ret, returnCount, thing != nullptr ? thing->thingid : 0);
}

VELMOR_NATIVE(DLevelPostProcessor, SetThingID)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (FMapThing* thing = Thing(self, IntParam(param, paramCount, 1)))
	{
		thing->thingid = IntParam(param, paramCount, 2);
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, SetVertex)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	if (vertex_t* vertex = Element(self->Level->vertexes, IntParam(param, paramCount, 1)))
	{
		vertex->set(FloatParam(param, paramCount, 2), FloatParam(param, paramCount, 3));
	}
	self->loader->NeedNodeBuild = true;
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetVertexZ)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const int plane = IntParam(param, paramCount, 2) == 0 ? sector_t::floor : sector_t::ceiling;
	const TextMapVertexHeights* heights = VertexHeights(self, IntParam(param, paramCount, 1), false);
	double z = 0;
	bool given = false;
	if (heights != nullptr)
	{
		z = plane == sector_t::floor ? heights->zFloor : heights->zCeiling;
		given = (heights->flags & VertexGivenFlag(plane)) != 0;
	}
	if (returnCount > 0) ret[0].SetFloat(z);
	if (returnCount > 1) ret[1].SetInt(given);
	return returnCount < 2 ? returnCount : 2;
}

VELMOR_NATIVE(DLevelPostProcessor, SetVertexZ)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const int plane = IntParam(param, paramCount, 2) == 0 ? sector_t::floor : sector_t::ceiling;
	if (TextMapVertexHeights* heights = VertexHeights(self, IntParam(param, paramCount, 1), true))
	{
		(plane == sector_t::floor ? heights->zFloor : heights->zCeiling) = FloatParam(param, paramCount, 3);
		heights->flags |= VertexGivenFlag(plane);
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, RemoveVertexZ)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	const int plane = IntParam(param, paramCount, 2) == 0 ? sector_t::floor : sector_t::ceiling;
	if (TextMapVertexHeights* heights = VertexHeights(self, IntParam(param, paramCount, 1), false))
	{
		heights->flags &= ~VertexGivenFlag(plane);
	}
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, SetLineVertexes)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	line_t* line = Element(self->Level->lines, IntParam(param, paramCount, 1));
	vertex_t* v1 = Element(self->Level->vertexes, IntParam(param, paramCount, 2));
	vertex_t* v2 = Element(self->Level->vertexes, IntParam(param, paramCount, 3));
	if (line != nullptr && v1 != nullptr && v2 != nullptr)
	{
		line->v1 = v1;
		line->v2 = v2;
	}
	self->loader->NeedNodeBuild = true;
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, FlipLineSideRefs)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	line_t* line = Element(self->Level->lines, IntParam(param, paramCount, 1));
	if (line != nullptr && line->sidedef[0] != nullptr && line->sidedef[1] != nullptr)
	{
		side_t* front = line->sidedef[0];
		side_t* back = line->sidedef[1];
		line->sidedef[0] = back;
		line->sidedef[1] = front;
		line->frontsector = back->sector;
		line->backsector = front->sector;
	}
	self->loader->NeedNodeBuild = true;
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, SetLineSectorRef)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	line_t* line = Element(self->Level->lines, IntParam(param, paramCount, 1));
	const int side = IntParam(param, paramCount, 2);
	sector_t* sector = Element(self->Level->sectors, IntParam(param, paramCount, 3));
	// A side the line does not have is left alone, and so is the line: a
	// line must not name a sector on a side without a sidedef.
	if (line != nullptr && sector != nullptr && unsigned(side) < 2 && line->sidedef[side] != nullptr)
	{
		line->sidedef[side]->sector = sector;
		(side == 0 ? line->frontsector : line->backsector) = sector;
	}
	self->loader->NeedNodeBuild = true;
	return 0;
}

VELMOR_NATIVE(DLevelPostProcessor, GetDefaultActor)
{
	VELMOR_NATIVE_SELF(DLevelPostProcessor);
	static_cast<void>(self);
	PClass* cls = PClass::FindClass(NativeName(IntParam(param, paramCount, 1)));
	// Scripts take the result as an actor, so other classes answer null.
	PClass* actor = PClass::FindClass(NAME_Actor);
	void* defaults = cls != nullptr && actor != nullptr && cls->IsDescendantOf(actor) ? cls->DefaultsBlock : nullptr;
	return NativeReturnPointer(ret, returnCount, defaults);
}
