#pragma once
// The built-in functions of FraggleScript, family by family, and what they
// share: the argument resolvers, the unit conversions and the object-type
// table. Each family file offers its names with their handlers; the thinker
// enters them all into its global scope.

#include <cstdint>
#include <span>

#include "simulation/mapscripts/fragglescript/parser.h"
#include "simulation/mapscripts/fragglescript/values.h"

class AActor;
class FScanner;
class PClass;
using PClassActor = PClass;
struct FLevelLocals;

struct FsBuiltin
{
	const char* name;
	FsHandler handler;
};

// In the order the thinker enters them.
std::span<const FsBuiltin> FsTableBuiltins();
std::span<const FsBuiltin> FsFlowBuiltins();
std::span<const FsBuiltin> FsOutputBuiltins();
std::span<const FsBuiltin> FsPlayerBuiltins();
std::span<const FsBuiltin> FsObjectBuiltins();
std::span<const FsBuiltin> FsPropertyBuiltins();
std::span<const FsBuiltin> FsCameraBuiltins();
std::span<const FsBuiltin> FsSectorBuiltins();
std::span<const FsBuiltin> FsLineBuiltins();
std::span<const FsBuiltin> FsSoundBuiltins();
std::span<const FsBuiltin> FsMathBuiltins();

enum
{
	SCRIPTTYPES = 139,
};
// The classes of the type numbers, as the last thinker built them.
extern PClassActor* ScriptTypeTable[SCRIPTTYPES];

// The actor class named by the value's text, null when there is none.
PClassActor* T_ClassType(const svalue_t& v);

// The script's trigger; a destroyed one reads as none.
AActor* FsTrigger(FParser& parser);
// The first argument's object, or the trigger for a call without arguments.
AActor* FsObjectOrTrigger(FParser& parser);

// Degrees to the 32-bit binary angle (rounded, modulo a full circle) and
// back, unsigned in [0, 360) or signed in (-180, 180].
uint32_t FsDegreesToBam(double degrees);
// Any unit to the binary angle, rounded (ties to even) and modulo a full
// circle; not a number gives 0.
uint32_t FsBinaryAngle(double value, double bamsPerUnit);
double FsBamToDegrees(uint32_t bam);
double FsBamToSignedDegrees(uint32_t bam);
// Hundredths of a second to tics, in 32-bit arithmetic.
int32_t FsHundredthsToTics(int32_t hundredths);

// The emulated console commands of maps made for other engines.
void FS_EmulateCmd(FLevelLocals* level, const char* text);
void FS_MapCmd(FLevelLocals* level, FScanner& sc);
// Starts the music lump of the name or one of its prefixed forms; false
// (and the music stopped) when none exists.
bool FS_ChangeMusic(const char* name);
