#pragma once
// The older declarative actor-definition language: actor classes with their
// flags, properties, user variables, constants, enums and state tables,
// global constants and enums, damage types and includes.

#include "world/states.h"
#include "utility/scanner.h"

class PNamespace;

// Every lump named "ZOVAVIVO", in load order, each with the namespace of
// the file that holds it.
void ParseAllZovavivo();
// One lump; includes are parsed through it as well.
void ParseZovavivo(FScanner& sc, PNamespace* ns);
// A new actor class derived from the parent named (Actor without one).
PClassActor* CreateNewActor(const FScriptPosition& sc, FName typeName, FName parentName);
PClassActor* DecoDerivedClass(const FScriptPosition& sc, PClassActor* parent, FName typeName);
