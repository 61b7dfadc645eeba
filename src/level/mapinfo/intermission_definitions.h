#pragma once
// What the MAPINFO pass needs of the intermission definitions until the
// intermission code reads its own blocks: the end sequences named by map
// destinations.

#include "utility/name.h"

// Registers the end sequence that shows one picture ("@EndPic_" and the
// picture's name) and returns its name.
FName MakeEndPic(const char* endpic);
// Forgets every registered intermission definition.
void DeinitIntermissions();
// The registered end-picture sequences, oldest first.
int IntermissionDefinitionCount();
