// The script methods of the running level (positions across portals, the
// movement rules, UDMF keys, ACS strings, sky, freezing, particles) and of
// the level information records.

#include <cmath>
#include <cstdint>
#include <memory>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/sky_setup.h"
#include "level/mapinfo/level_info.h"
#include "level/mapload/map_data.h"
#include "level/mapload/udmf_keys.h"
#include "scripting/natives/native_adapter.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "simulation/movement/effects.h"
#include "utility/dmath.h"
#include "world/world_state.h"

// What scripts pass to SpawnParticle, laid out as the script struct of the
// same name.
struct FSpawnParticleParams
{
	uint32_t color1;
	int texture;
	int style;
	int flags;
	int lifetime;
	double size;
	double sizestep;
	DVector3 pos;
	DVector3 vel;
	DVector3 accel;
	double startalpha;
	double fadestep;
	double startroll;
	double rollvel;
	double rollacc;
};
static_assert(offsetof(FSpawnParticleParams, size) == 24 && offsetof(FSpawnParticleParams, rollacc) == 144,
	"the particle parameters follow the script struct's layout");

namespace levelnatives
{

// MAPINFO's "nojump" and "nocrouch".
constexpr uint32_t NoCrouch = 0x4000;
constexpr uint32_t NoJump = 0x8000;

// The server's choice decides before the map's.
bool Allowed(const FLevelLocals* level, int forbid, int allow, uint32_t mapForbids)
{
	const int server = dmflags;
	if (server & forbid) return false;
	if (server & allow) return true;
	return (level->flags & mapForbids) == 0;
}

bool IsJumpingAllowed(FLevelLocals* self) { return Allowed(self, 0x10000, 0x20000, NoJump); }
bool IsCrouchingAllowed(FLevelLocals* self) { return Allowed(self, 0x400000, 0x800000, NoCrouch); }
// The engine's own rule, which aiming and the sky read too.
bool IsFreelookAllowed(FLevelLocals* self) { return self->IsFreelookAllowed(); }

sector_t* PointInSector(FLevelLocals* self, double x, double y)
{
	subsector_t* subsector = self->subsectors.Size() > 0 ? self->PointInSubsector(x, y) : nullptr;
	return subsector != nullptr ? subsector->sector : nullptr;
}

void ReplaceTextures(FLevelLocals* self, FString from, FString to, int flags)
{
	self->ReplaceTextures(from.GetChars(), to.GetChars(), flags);
}

int GetUDMFInt(FLevelLocals* self, int type, int index, FName key) { return ::GetUDMFInt(self, type, index, key); }
double GetUDMFFloat(FLevelLocals* self, int type, int index, FName key) { return ::GetUDMFFloat(self, type, index, key); }
FString GetUDMFString(FLevelLocals* self, int type, int index, FName key) { return ::GetUDMFString(self, type, index, key); }

DVector2 Vec2Offset(FLevelLocals* self, double x, double y, double dx, double dy, bool absolute)
{
	if (absolute) return DVector2(x + dx, y + dy);
	return self->GetPortalOffsetPosition(x, y, dx, dy);
}

DVector3 Vec2OffsetZ(FLevelLocals* self, double x, double y, double dx, double dy, double z, bool absolute)
{
	const DVector2 moved = Vec2Offset(self, x, y, dx, dy, absolute);
	return DVector3(moved.X, moved.Y, z);
}

DVector3 Vec3Offset(FLevelLocals* self, double x, double y, double z, double dx, double dy, double dz, bool absolute)
{
	const DVector2 moved = Vec2Offset(self, x, y, dx, dy, absolute);
	return DVector3(moved.X, moved.Y, z + dz);
}

// From the first point to the second, the second seen from the first
// point's portal group.
DVector2 Vec2Diff(FLevelLocals* self, double x1, double y1, double x2, double y2)
{
	DVector2 difference(x2 - x1, y2 - y1);
	if (self->subsectors.Size() == 0) return difference;
	const sector_t* from = PointInSector(self, x1, y1);
	const sector_t* to = PointInSector(self, x2, y2);
	if (from != nullptr && to != nullptr && from->PortalGroup != to->PortalGroup)
	{
		const DVector2 shift = self->Displacement(to->PortalGroup, from->PortalGroup);
		difference.X += shift.X;
		difference.Y += shift.Y;
	}
	return difference;
}

DVector3 Vec3Diff(FLevelLocals* self, double x1, double y1, double z1, double x2, double y2, double z2)
{
	const DVector2 flat = Vec2Diff(self, x1, y1, x2, y2);
	return DVector3(flat.X, flat.Y, z2 - z1);
}

// An angle in degrees brought to -180 .. 180 (180 itself excluded) the way
// binary angles wrap, so every machine ends on the same value.
double NormalizedDegrees(double degrees)
{
	const auto bam = int64_t(std::llround(degrees * (4294967296.0 / 360)));
	return double(int32_t(uint32_t(uint64_t(bam)))) * (360 / 4294967296.0);
}

DVector3 SphericalCoords(FLevelLocals* self, double viewx, double viewy, double viewz, double targetx, double targety,
	double targetz, double viewyaw, double viewpitch, bool absolute)
{
	const DVector2 flat =
		absolute ? DVector2(targetx - viewx, targety - viewy) : Vec2Diff(self, viewx, viewy, targetx, targety);
	const double dz = targetz - viewz;
	constexpr double ToDegrees = 180 / 3.14159265358979323846;
	const double yaw = dm_atan2(flat.Y, flat.X) * ToDegrees;
	const double horizontal = dm_sqrt(flat.X * flat.X + flat.Y * flat.Y);
	const double pitch = dm_atan2(dz, horizontal) * ToDegrees;
	return DVector3(NormalizedDegrees(viewyaw - yaw), NormalizedDegrees(pitch + viewpitch),
		dm_sqrt(dz * dz + flat.X * flat.X + flat.Y * flat.Y));
}

FString LookupString(FLevelLocals* self, int index)
{
	const char* text = self->Behaviors.LookupString(uint32_t(index), false);
	return text != nullptr ? FString(text) : FString();
}

bool IsFrozen(FLevelLocals* self) { return self->frozenstate != 0; }

void SetFrozen(FLevelLocals* self, bool frozen)
{
	self->frozenstate = frozen ? (self->frozenstate | 1) : (self->frozenstate & ~1u);
}

void ChangeSky(FLevelLocals* self, FTextureID sky1, FTextureID sky2)
{
	self->skytexture1 = sky1;
	self->skytexture2 = sky2;
	InitSkyMap(self);
}

void StartIntermission(FLevelLocals* self, FName intermission, int state)
{
	if (ACSPresentationHooks.StartSlideshow != nullptr) ACSPresentationHooks.StartSlideshow(self, intermission, state);
}

FString Hex(const uint8_t digest[16])
{
	FString text;
	for (int i = 0; i < 16; i++) text.AppendFormat("%02x", digest[i]);
	return text;
}

FString GetChecksum(FLevelLocals* self) { return Hex(self->md5); }

void SpawnParticle(FLevelLocals* self, FSpawnParticleParams* p)
{
	// Scripts always pass their own record; a missing one spawns nothing.
	if (p == nullptr) return;
	P_SpawnParticle(self, TVector3<double>(p->pos.X, p->pos.Y, p->pos.Z), TVector3<double>(p->vel.X, p->vel.Y, p->vel.Z),
		TVector3<double>(p->accel.X, p->accel.Y, p->accel.Z), p->color1, p->startalpha, p->lifetime, p->size,
		p->fadestep, p->sizestep, p->flags, FTextureID(p->texture), p->style, p->startroll, p->rollvel, p->rollacc);
}

bool LevelInfoIsValid(level_info_t* self) { return self->isValid(); }
FString LookupLevelName(level_info_t* self) { return self->LookupLevelName(); }
int GetLevelInfoCount() { return int(LevelInfos.Size()); }

level_info_t* GetLevelInfo(int index)
{
	return unsigned(index) < LevelInfos.Size() ? &LevelInfos[unsigned(index)] : nullptr;
}

level_info_t* FindLevelInfoByName(FString name) { return FindLevelInfo(name.GetChars(), true); }
bool MapExists(FString name) { return P_CheckMapData(name.GetChars()); }

FString MapChecksum(FString name)
{
	std::unique_ptr<MapData> map(P_OpenMapData(name.GetChars(), true));
	if (map == nullptr) return FString();
	uint8_t digest[16];
	map->GetChecksum(digest);
	return Hex(digest);
}

}

VELMOR_NATIVE_METHOD(FLevelLocals, PointInSector, levelnatives::PointInSector)
VELMOR_NATIVE_METHOD(FLevelLocals, IsJumpingAllowed, levelnatives::IsJumpingAllowed)
VELMOR_NATIVE_METHOD(FLevelLocals, IsCrouchingAllowed, levelnatives::IsCrouchingAllowed)
VELMOR_NATIVE_METHOD(FLevelLocals, IsFreelookAllowed, levelnatives::IsFreelookAllowed)
VELMOR_NATIVE_METHOD(FLevelLocals, ReplaceTextures, levelnatives::ReplaceTextures)
VELMOR_NATIVE_METHOD(FLevelLocals, GetUDMFInt, levelnatives::GetUDMFInt)
VELMOR_NATIVE_METHOD(FLevelLocals, GetUDMFFloat, levelnatives::GetUDMFFloat)
VELMOR_NATIVE_METHOD(FLevelLocals, GetUDMFString, levelnatives::GetUDMFString)
VELMOR_NATIVE_METHOD(FLevelLocals, Vec2Offset, levelnatives::Vec2Offset)
VELMOR_NATIVE_METHOD(FLevelLocals, Vec2OffsetZ, levelnatives::Vec2OffsetZ)
VELMOR_NATIVE_METHOD(FLevelLocals, Vec3Offset, levelnatives::Vec3Offset)
VELMOR_NATIVE_METHOD(FLevelLocals, Vec2Diff, levelnatives::Vec2Diff)
VELMOR_NATIVE_METHOD(FLevelLocals, Vec3Diff, levelnatives::Vec3Diff)
VELMOR_NATIVE_METHOD(FLevelLocals, SphericalCoords, levelnatives::SphericalCoords)
VELMOR_NATIVE_METHOD(FLevelLocals, LookupString, levelnatives::LookupString)
VELMOR_NATIVE_METHOD(FLevelLocals, isFrozen, levelnatives::IsFrozen)
VELMOR_NATIVE_METHOD(FLevelLocals, setFrozen, levelnatives::SetFrozen)
VELMOR_NATIVE_METHOD(FLevelLocals, ChangeSky, levelnatives::ChangeSky)
VELMOR_NATIVE_METHOD(FLevelLocals, StartIntermission, levelnatives::StartIntermission)
VELMOR_NATIVE_METHOD(FLevelLocals, GetChecksum, levelnatives::GetChecksum)
VELMOR_NATIVE_METHOD(FLevelLocals, SpawnParticle, levelnatives::SpawnParticle)

VELMOR_NATIVE_METHOD(_LevelInfo, isValid, levelnatives::LevelInfoIsValid)
VELMOR_NATIVE_METHOD(_LevelInfo, LookupLevelName, levelnatives::LookupLevelName)
VELMOR_NATIVE_STATIC(_LevelInfo, GetLevelInfoCount, levelnatives::GetLevelInfoCount)
VELMOR_NATIVE_STATIC(_LevelInfo, GetLevelInfo, levelnatives::GetLevelInfo)
VELMOR_NATIVE_STATIC(_LevelInfo, FindLevelInfo, levelnatives::FindLevelInfoByName)
VELMOR_NATIVE_STATIC(_LevelInfo, MapExists, levelnatives::MapExists)
VELMOR_NATIVE_STATIC(_LevelInfo, MapChecksum, levelnatives::MapChecksum)
