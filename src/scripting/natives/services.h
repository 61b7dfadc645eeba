#pragma once
// The service registry: one instance of every script class derived from
// "Service", made at start-up and kept in the script-visible global map
// AllServices (Map<Name, Object>), keyed by the class's name index.

#include "scripting/vm/script_maps.h"

extern FMap_I32_Obj AllServices;

// Creates one instance of every class below "Service" (none when there is no
// such class) and keeps them alive through a collector root marker. An
// abstract service class fails with the class registry's instantiation error.
void InitServices();
// Drops every service from the map; the collector frees them afterwards.
void ClearServices();
