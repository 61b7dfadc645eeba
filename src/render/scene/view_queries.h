#pragma once
// Small questions the view set-up, the screen blend and the draw info ask of
// the world: whether an object is on its way out, where a point lies against
// a plane, a position in the node tests' fixed point, an item's class.

#include <cstdint>

#include "level/mapload/map_records.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "utility/dmath.h"
#include "utility/name.h"
#include "utility/vectors.h"

// An object being destroyed counts as gone: its pointers are cleared where
// they are found.
inline bool IsBeingDestroyed(const DObject* object)
{
	return object != nullptr && (object->Flags & FlagDestroyed) != 0;
}

// normal . point + D: positive on the side the plane faces.
inline double PlaneValueAt(const secplane_t& plane, const TVector3<double>& point)
{
	return plane.normal.X * point.X + plane.normal.Y * point.Y + plane.normal.Z * point.Z + plane.D;
}

// The object is of the named class or one derived from it; false when no
// class has that name.
inline bool IsOfClassNamed(const DObject* object, FName name)
{
	PClass* cls = PClass::FindClass(name);
	return cls != nullptr && object->IsKindOf(cls);
}
