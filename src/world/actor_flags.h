#pragma once
// The actor flag tables: the names of the bits of every actor's flag words,
// lookup by name, the setting and testing of flags on live actors, the
// deprecated flags that stand for property values, and the script fields
// that expose each flag.

#include <cstdint>
#include <optional>

#include "utility/fstring.h"
#include "utility/scanner.h"

class AActor;
class PClass;

struct FFlagDef
{
	// The mask in its word; for a flag without a word, the deprecated-flag
	// code (0 for a flag that does nothing).
	uint32_t flagbit;
	const char* name;
	// Position of the flag word inside the actor; -1 for none.
	int structoffset;
	// 4, 1 for the effects byte, 0 without a word.
	int fieldsize;
	// Script field flags of the synthesized field (VARF_*).
	int varflags;
	VersionInfo deprecationVersion;
};

// Deprecated-flag codes: flags that stand for property values.
enum
{
	DEPF_UNUSED = 0,
	DEPF_FIREDAMAGE = 1,
	DEPF_ICEDAMAGE = 2,
	DEPF_LOWGRAVITY = 3,
	DEPF_LONGMELEERANGE = 4,
	DEPF_SHORTMISSILERANGE = 5,
	DEPF_PICKUPFLASH = 6,
	DEPF_QUARTERGRAVITY = 7,
	DEPF_FIRERESIST = 8,
	DEPF_HERETICBOUNCE = 9,
	DEPF_HEXENBOUNCE = 10,
	DEPF_DOOMBOUNCE = 11,
	DEPF_INTERHUBSTRIP = 12,
	DEPF_HIGHERMPROB = 13,
	DEPF_MISSILEMORE = 14,
	DEPF_MISSILEEVENMORE = 15,
};

// Without part2, part1 is an unqualified flag name; otherwise part1 is a
// class name and part2 the flag. Strict lookups (default blocks of script
// classes) skip the internal table and script flags meant only for old-style
// definitions. The record is a copy: it stays valid across other lookups.
std::optional<FFlagDef> FindFlag(const PClass* type, const char* part1, const char* part2, bool strict = false);
// A name of the form "Class.FLAG" or "FLAG", looked up for the actor's class.
std::optional<FFlagDef> FindFlagByFullName(AActor* actor, const char* flagname);
// The name of the public flag with that mask and word, or "(unknown)".
const char* GetFlagName(unsigned flagbit, int flagoffset);

// The masked bits of the word, or the test of a deprecated flag.
int CheckActorFlag(AActor* actor, const FFlagDef& flag);
int CheckActorFlag(AActor* actor, const char* flagname, bool printerror = true);

void HandleDeprecatedFlags(AActor* defaults, bool set, int index);
bool CheckDeprecatedFlags(AActor* actor, int index);

// Exposes every flag to scripts as a field "b<NAME>" of the actor class.
void SynthesizeFlagFields();

// Sorts the tables by name once; a lookup sorts them when nobody did.
void SortFlagTables();
// Number of records in each table (public, compatibility, internal).
int FlagTableSize(int table);
