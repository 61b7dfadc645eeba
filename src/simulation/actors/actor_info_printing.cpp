#include "simulation/actors/actor_info_printing.h"

#include "objects/class_registry.h"
#include "utility/printf.h"
#include "world/actor.h"

void PrintMiscActorInfo(AActor* query)
{
	if (query == nullptr)
	{
		return;
	}
	Printf("%s @ %p has the following flags:\n", query->GetClass()->TypeName(), static_cast<void*>(query));
	const uint32_t words[] = { query->flags, query->flags2, query->flags3, query->flags4, query->flags5,
		query->flags6, query->flags7, query->flags8, query->flags9 };
	for (unsigned i = 0; i < sizeof(words) / sizeof(words[0]); i++)
	{
		Printf("   flags%s: %08x\n", i == 0 ? "" : FStringf("%u", i + 1).GetChars(), words[i]);
	}
	Printf("Render flags: %08x %08x\n", query->renderflags, query->renderflags2);
	Printf("Alpha: %f\n", query->Alpha);
	Printf("Special: %d, args: %d %d %d %d %d, tid: %d\n", query->special, query->args[0], query->args[1],
		query->args[2], query->args[3], query->args[4], query->tid);
	Printf("Position: (%f, %f, %f), angle: %f, pitch: %f, roll: %f\n", query->pos.X, query->pos.Y, query->pos.Z,
		query->Angles.Yaw.Degrees(), query->Angles.Pitch.Degrees(), query->Angles.Roll.Degrees());
	Printf("Velocity: (%f, %f, %f), speed: %f, float speed: %f\n", query->Vel.X, query->Vel.Y, query->Vel.Z,
		query->Speed, query->FloatSpeed);
	Printf("Radius: %f, height: %f, mass: %d\n", query->radius, query->Height, query->Mass);
	Printf("Floor: %f, ceiling: %f\n", query->floorz, query->ceilingz);
}
