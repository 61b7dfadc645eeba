// The extended functions that scripts call by number (p-code 351): the
// table of minimum argument counts, the shared argument check, and the
// dispatch to each family's operations.

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <strings.h>

#include "console/cvars.h"
#include "level/health_groups.h"
#include "objects/class_registry.h"
#include "level/mapload/udmf_keys.h"
#include "level/polyobjects.h"
#include "level/tag_iterators.h"
#include "level/terrain.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/actors/actor_flag_changes.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/line_attack.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/movement/line_trace.h"
#include "simulation/actors/weapon_layers.h"
#include "simulation/movement/sight.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "simulation/specials/effects/earthquakes.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/decals.h"
#include "simulation/movement/effects.h"
#include "common/audio/sound/sound_engine.h"
#include "draw2d/font.h"
#include "level/sound_sequences.h"
#include "textures/textures.h"
#include "world/label_lists.h"
#include "level/level_locals.h"
#include "simulation/mapscripts/acs/actor_operations.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "simulation/specials/actions/specials.h"
#include "utility/dmath.h"
#include "utility/printf.h"
#include "world/actor_flags.h"
#include "world/player.h"
#include "world/world_state.h"

FACSPresentationHooks ACSPresentationHooks;

namespace
{

// The level's compatibility bit that lets calls with too few arguments run.
constexpr uint32_t COMPATF2_NOACSARGCHECK = 0x20000;

// No operation: the shared path. Every argument optional: 0.
constexpr int NoFunction = -1;

constexpr std::array<int8_t, 401> MakeMinimumArguments()
{
	std::array<int8_t, 401> minimum{};
	for (auto& entry : minimum) entry = NoFunction;
	const std::pair<int, int> table[] = {
		// Map geometry and sector settings.
		{ 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 5, 2 }, { 6, 2 }, { 7, 3 }, { 8, 3 }, { 18, 2 }, { 33, 1 },
		{ 34, 1 }, { 76, 2 }, { 77, 1 }, { 94, 2 }, { 95, 3 }, { 212, 2 }, { 213, 1 }, { 300, 3 }, { 301, 3 },
		{ 400, 6 }, { 401, 2 },
		// Actor queries, pointers and flags.
		{ 9, 1 }, { 10, 1 }, { 11, 1 }, { 12, 1 }, { 13, 1 }, { 14, 1 }, { 24, 3 }, { 25, 2 }, { 27, 2 }, { 28, 4 },
		{ 29, 3 }, { 35, 3 }, { 38, 2 }, { 46, 0 }, { 47, 1 }, { 68, 1 }, { 75, 2 }, { 79, 2 }, { 80, 2 }, { 84, 2 },
		{ 85, 1 }, { 86, 3 }, { 87, 1 }, { 88, 2 }, { 89, 2 }, { 90, 1 }, { 99, 2 }, { 202, 3 }, { 203, 2 },
		{ 204, 1 }, { 205, 1 }, { 215, 2 }, { 216, 1 },
		// Spawning, combat, movement, players and inventory (20 takes three:
		// its angle is optional).
		{ 16, 1 }, { 17, 2 }, { 19, 2 }, { 20, 3 }, { 21, 3 }, { 22, 3 }, { 23, 6 }, { 36, 4 }, { 60, 4 }, { 69, 0 },
		{ 74, 2 }, { 78, 2 }, { 81, 1 }, { 82, 2 }, { 83, 5 }, { 92, 6 }, { 93, 2 }, { 98, 3 }, { 200, 1 },
		{ 201, 6 }, { 214, 2 },
		// Sound, effects and presentation.
		{ 26, 6 }, { 30, 2 }, { 31, 3 }, { 32, 2 }, { 51, 0 }, { 52, 0 }, { 61, 2 }, { 62, 1 }, { 70, 3 }, { 71, 2 },
		{ 72, 2 }, { 73, 1 }, { 91, 8 }, { 96, 1 }, { 97, 1 }, { 211, 1 },
		// Strings, arithmetic, console variables and calls.
		{ 15, 2 }, { 39, 1 }, { 40, 1 }, { 41, 1 }, { 42, 1 }, { 43, 1 }, { 44, 1 }, { 45, 1 }, { 48, 1 }, { 49, 1 },
		{ 50, 2 }, { 53, 2 }, { 54, 2 }, { 55, 3 }, { 56, 1 }, { 57, 2 }, { 58, 2 }, { 59, 3 }, { 63, 2 }, { 64, 2 },
		{ 65, 2 }, { 66, 2 }, { 67, 3 }, { 206, 1 }, { 207, 1 }, { 208, 1 }, { 209, 1 }, { 210, 1 },
	};
	for (const auto& [number, count] : table) minimum[number - 1] = int8_t(count);
	return minimum;
}

constexpr std::array<int8_t, 401> MinimumArguments = MakeMinimumArguments();

// A double as fixed point; not-a-number gives 0 on every machine.
int32_t FixedResult(double value)
{
	if (value != value) return 0;
	return DoubleToACS(value);
}

sector_t* FirstSector(FLevelLocals* level, int tag)
{
	FSectorTagIterator it(level->tagManager, tag);
	const int index = it.Next();
	return index >= 0 ? &level->sectors[unsigned(index)] : nullptr;
}

template <typename Visit>
void EachSector(FLevelLocals* level, int tag, Visit&& visit)
{
	FSectorTagIterator it(level->tagManager, tag);
	for (int index; (index = it.Next()) >= 0;) visit(level->sectors[unsigned(index)]);
}

template <typename Visit>
void EachLine(FLevelLocals* level, int id, Visit&& visit)
{
	FLineIdIterator it(level->tagManager, id);
	for (int index; (index = it.Next()) >= 0;) visit(level->lines[unsigned(index)]);
}

const FPolyObj* PolyobjByNumber(FLevelLocals* level, int number)
{
	for (const FPolyObj& poly : level->Polyobjects)
	{
		if (poly.tag == number) return &poly;
	}
	return nullptr;
}

int HealthOf(FLevelLocals* level, int group, int own)
{
	if (group > 0)
	{
		if (const FHealthGroup* health = P_GetHealthGroup(level, group)) return health->health;
	}
	return own;
}

int32_t PoolString(const char* text) { return GlobalStringPool.AddString(text != nullptr ? text : ""); }

// The user-info variable of a player in the game; null for none.
FBaseCVar* UserCVar(int player, const char* name)
{
	if (player < 0 || player >= MAXPLAYERS || !playeringame[player] || name == nullptr) return nullptr;
	const FName key(name, true);
	if (key == NAME_None) return nullptr;
	FBaseCVar* variable = players[player].userinfo.Find(key);
	return variable != nullptr && !(variable->GetFlags() & CVarFlags::Ignored) ? variable : nullptr;
}

int32_t CVarNumber(FBaseCVar* variable)
{
	if (variable == nullptr) return 0;
	if (variable->GetRealType() == ECVarType::Float) return DoubleToACS(variable->GetGenericRep(ECVarType::Float).Float);
	return variable->GetGenericRep(ECVarType::Int).Int;
}

int32_t CVarText(FBaseCVar* variable)
{
	if (variable == nullptr) return 0;
	return PoolString(variable->GetGenericRep(ECVarType::String).String);
}

} // namespace

int DLevelScript::CallFunction(int argCount, int funcIndex, int32_t* args, int& needCount)
{
	if (funcIndex < 1 || funcIndex > 401) return 0;
	const int minimum = MinimumArguments[funcIndex - 1];
	if (minimum == NoFunction) return 0;
	if (argCount < minimum && !(Level->i_compatflags2 & COMPATF2_NOACSARGCHECK))
	{
		needCount = minimum;
		return 0;
	}
	// An argument the call did not supply reads as 0.
	int32_t padded[20] = {};
	if (argCount < minimum)
	{
		for (int i = 0; i < argCount; i++) padded[i] = args[i];
		args = padded;
	}
	// A destroyed activator is cleared before any operation reads it.
	(void)activator.Get();
	const auto arg = [&](int i, int32_t fallback) { return i < argCount ? args[i] : fallback; };
	const auto text = [&](int32_t id) { return Level->Behaviors.LookupString(uint32_t(id)); };
	const auto playerNumber = [&]() {
		AActor* who = activator.Get();
		return who != nullptr && who->player != nullptr ? int(who->player - players) : -1;
	};

	// The actor of a thing id: the activator for 0, else the first with it.
	const auto ActorOf = [&](int32_t tid) { return tid == 0 ? activator.Get() : FirstActorWithTid(Level, tid); };
	// Every actor of the id; the activator alone (possibly null) for 0.
	const auto EachActor = [&](int32_t tid, const auto& visit) {
		if (tid == 0) visit(activator.Get());
		else ForEachActorWithTid(Level, tid, visit);
	};
	const auto keyName = [&](int32_t id) {
		const char* name = text(id);
		return name != nullptr ? FName(name) : FName(NAME_None);
	};

	switch (funcIndex)
	{
	// Map geometry and sector settings.
	case 1:
	case 2:
	{
		const int line = LineFromID(args[0]);
		if (line < 0) return 0;
		return funcIndex == 1 ? GetUDMFInt(Level, UDMF_Line, line, keyName(args[1]))
							  : FixedResult(GetUDMFFloat(Level, UDMF_Line, line, keyName(args[1])));
	}
	case 3:
	case 4: return 0;
	case 5:
	case 6:
	{
		FSectorTagIterator it(Level->tagManager, args[0]);
		const int sector = it.Next();
		if (sector < 0) return 0;
		return funcIndex == 5 ? GetUDMFInt(Level, UDMF_Sector, sector, keyName(args[1]))
							  : FixedResult(GetUDMFFloat(Level, UDMF_Sector, sector, keyName(args[1])));
	}
	case 7:
	case 8:
	{
		const int side = SideFromID(args[0], args[1]);
		if (side < 0) return 0;
		return funcIndex == 7 ? GetUDMFInt(Level, UDMF_Side, side, keyName(args[2]))
							  : FixedResult(GetUDMFFloat(Level, UDMF_Side, side, keyName(args[2])));
	}
	case 18:
		if (args[0] == 1) Level->skyspeed1 = float(double(args[1]) / 65536.0);
		else if (args[0] == 2) Level->skyspeed2 = float(double(args[1]) / 65536.0);
		return 1;
	case 33:
	case 34:
	{
		const FPolyObj* poly = PolyobjByNumber(Level, args[0]);
		if (poly == nullptr) return 0x7FFFFFFF;
		return FixedResult(funcIndex == 33 ? poly->StartSpot.X : poly->StartSpot.Y);
	}
	case 76:
		EachLine(Level, args[0], [&](line_t& line) {
			line.activation = uint32_t(args[1]);
			if (argCount > 2 && args[2] > 0) line.flags |= ML_REPEAT_SPECIAL;
			else if (argCount > 2 && args[2] == 0) line.flags &= ~uint32_t(ML_REPEAT_SPECIAL);
		});
		return 0;
	case 77:
	{
		const int line = LineFromID(args[0]);
		return line >= 0 ? int32_t(Level->lines[unsigned(line)].activation) : 0;
	}
	case 94:
	{
		const FName type = argCount > 2 ? keyName(args[2]) : FName(NAME_None);
		const int interval = argCount > 3 ? (args[3] < 2 ? 1 : args[3]) : 32;
		const int leaky = argCount > 4 ? args[4] : 0;
		EachSector(Level, args[0], [&](sector_t& sector) {
			sector.damageamount = args[1];
			sector.damagetype = type;
			sector.damageinterval = int16_t(interval);
			sector.leakydamage = int16_t(leaky);
		});
		return 0;
	}
	case 95:
	{
		if (args[1] != 0 && args[1] != 1) return 0;
		const int terrain = P_FindTerrain(keyName(args[2]));
		EachSector(Level, args[0], [&](sector_t& sector) { sector.terrainnum[args[1]] = terrain; });
		return 0;
	}
	case 212:
	{
		const sector_t* sector = FirstSector(Level, args[0]);
		if (sector == nullptr) return 0;
		switch (args[1])
		{
		case 0: return HealthOf(Level, sector->healthfloorgroup, sector->healthfloor);
		case 1: return HealthOf(Level, sector->healthceilinggroup, sector->healthceiling);
		case 2: return HealthOf(Level, sector->health3dgroup, sector->health3d);
		default: return 0;
		}
	}
	case 213:
	{
		const int line = LineFromID(args[0]);
		if (line < 0) return 0;
		const line_t& l = Level->lines[unsigned(line)];
		return HealthOf(Level, l.healthgroup, l.health);
	}
	case 300:
	case 301:
	{
		const int index = LineFromID(args[0]);
		if (index < 0) return 0;
		const line_t& line = Level->lines[unsigned(index)];
		const double fraction = double(args[1]) / 65536.0;
		const double offset = double(args[2]) / 65536.0;
		DVector2 point(line.v1->p.X + line.delta.X * fraction, line.v1->p.Y + line.delta.Y * fraction);
		if (offset != 0)
		{
			const double length = dm_sqrt(line.delta.X * line.delta.X + line.delta.Y * line.delta.Y);
			if (length > 0)
			{
				point.X += line.delta.Y / length * offset;
				point.Y -= line.delta.X / length * offset;
			}
		}
		return FixedResult(funcIndex == 300 ? point.X : point.Y);
	}
	case 400:
	{
		const uint32_t color = args[2] == -1
			? 0xFFFFFFFFu
			: (uint32_t(args[2] & 255) << 16) | (uint32_t(args[3] & 255) << 8) | uint32_t(args[4] & 255);
		const int plane = args[1] == 0 ? sector_t::floor : sector_t::ceiling;
		EachSector(Level, args[0], [&](sector_t& sector) {
			sector.planes[plane].GlowColor = color;
			sector.planes[plane].GlowHeight = float(args[5]);
		});
		return 0;
	}
	case 401:
	{
		int density = args[1] < -1 ? 0 : args[1] / 2;
		if (density > 255) density = 255;
		EachSector(Level, args[0], [&](sector_t& sector) { sector.SetFogDensity(density); });
		return 0;
	}

	// Actor queries, pointers and flags.
	case 9:
	case 10:
	case 11:
	{
		const AActor* actor = ActorOf(args[0]);
		if (actor == nullptr) return 0;
		return FixedResult(funcIndex == 9 ? actor->Vel.X : funcIndex == 10 ? actor->Vel.Y : actor->Vel.Z);
	}
	case 12:
	{
		AActor* chosen = nullptr;
		if (argCount < 2 || args[1] == 0) chosen = args[0] != 0 ? FirstActorWithTid(Level, args[0]) : nullptr;
		else chosen = COPY_AAPTREX(Level, ActorOf(args[0]), args[1]);
		if (chosen != nullptr && (chosen->Flags & FlagDestroyed)) chosen = nullptr;
		activator = chosen;
		return chosen != nullptr ? 1 : 0;
	}
	case 13:
	{
		AActor* actor = ActorOf(args[0]);
		if (actor == nullptr) return 0;
		AActor* found = nullptr;
		if (actor->player != nullptr && actor->player->playerstate == PST_LIVE)
		{
			P_BulletSlope(actor, &found, 32);
		}
		else
		{
			found = actor->target.Get();
		}
		if (found == nullptr) return 0;
		activator = found;
		return 1;
	}
	case 14:
	{
		AActor* actor = ActorOf(args[0]);
		if (actor == nullptr) return 0;
		if (actor->player != nullptr)
		{
			AActor* body = actor->player->mo;
			const double* view = body != nullptr ? static_cast<double*>(FindScriptField(body, "ViewHeight")) : nullptr;
			return FixedResult((view != nullptr ? *view : 0) + actor->player->crouchviewdelta);
		}
		return FixedResult(actor->CameraHeight == -2147483648.0 ? actor->Height / 2 : actor->CameraHeight);
	}
	case 24:
	case 28:
	{
		const char* name = text(args[1]);
		const FName variable = name != nullptr ? FName(name, true) : FName(NAME_None);
		const int index = funcIndex == 28 ? args[2] : 0;
		const int32_t value = funcIndex == 28 ? args[3] : args[2];
		if (variable == NAME_None) return 0;
		if (args[0] == 0)
		{
			if (AActor* who = activator.Get()) SetUserVariable(who, variable, index, value);
			return 1;
		}
		int count = 0;
		ForEachActorWithTid(Level, args[0], [&](AActor* actor) {
			SetUserVariable(actor, variable, index, value);
			count++;
		});
		return count;
	}
	case 25:
	case 29:
	{
		const char* name = text(args[1]);
		const FName variable = name != nullptr ? FName(name, true) : FName(NAME_None);
		AActor* actor = ActorOf(args[0]);
		if (variable == NAME_None || actor == nullptr) return 0;
		return ACS_GetUserVariable(actor, variable, funcIndex == 29 ? args[2] : 0);
	}
	case 27:
	{
		const AActor* actor = ActorOf(args[0]);
		const char* name = text(args[1]);
		return actor != nullptr && name != nullptr && actor->GetClass()->ClassName == FName(name, true) &&
				FName(name, true) != NAME_None
			? 1
			: 0;
	}
	case 35:
	{
		if (args[0] == 0 && args[1] == 0) return 1;
		const int flags = 1 | ((args[2] & 1) ? 8 : 0) | ((args[2] & 2) ? 6 : 0);
		bool seen = false;
		EachActor(args[0], [&](AActor* source) {
			if (seen || source == nullptr) return;
			EachActor(args[1], [&](AActor* target) {
				if (!seen && target != nullptr && P_CheckSight(source, target, flags)) seen = true;
			});
		});
		return seen ? 1 : 0;
	}
	case 38:
	{
		AActor* who = activator.Get();
		if (who == nullptr) return 0;
		AActor* candidate = argCount > 1 && args[1] != 0 ? FirstActorWithTid(Level, args[1]) : who;
		if (argCount > 2) candidate = COPY_AAPTREX(Level, candidate, args[2]);
		if (candidate == who) candidate = nullptr;
		ASSIGN_AAPTR(who, args[0], candidate, argCount > 3 ? args[3] : 0);
		return candidate != nullptr ? 1 : 0;
	}
	case 46: return Level->FindUniqueTID(arg(0, 0), arg(1, 0) < 0 ? 0 : arg(1, 0));
	case 47: return Level->IsTIDUsed(args[0]) ? 1 : 0;
	case 68:
	{
		const AActor* actor = ActorOf(args[0]);
		return PoolString(actor != nullptr ? actor->GetClass()->TypeName() : "None");
	}
	case 75:
	{
		AActor* actor = ActorOf(args[0]);
		const char* flag = text(args[1]);
		if (actor == nullptr || flag == nullptr) return 0;
		return CheckActorFlag(actor, flag, true) != 0 ? 1 : 0;
	}
	case 202:
	{
		const char* flag = text(args[1]);
		if (flag == nullptr) return 0;
		if (args[0] == 0)
		{
			AActor* who = activator.Get();
			return who != nullptr && ModActorFlag(who, FString(flag), args[2] != 0, true) ? 1 : 0;
		}
		int changed = 0;
		ForEachActorWithTid(Level, args[0], [&](AActor* actor) {
			if (ModActorFlag(actor, FString(flag), args[2] != 0, false)) changed++;
		});
		return changed;
	}
	case 79: SetActorAngle(activator.Get(), args[0], args[1], arg(2, 0) != 0); return 0;
	case 80: SetActorPitch(activator.Get(), args[0], args[1], arg(2, 0) != 0); return 0;
	case 84:
	{
		AActor* first = activator.Get();
		AActor* second = first;
		if (argCount == 3) first = second = ActorOf(args[2]);
		else if (argCount >= 4)
		{
			first = ActorOf(args[2]);
			second = args[2] == args[3] ? first : ActorOf(args[3]);
		}
		return COPY_AAPTREX(Level, first, args[0]) == COPY_AAPTREX(Level, second, args[1]) ? 1 : 0;
	}
	case 85:
	{
		if (args[0] == 0)
		{
			AActor* who = activator.Get();
			if (who != nullptr) return P_Thing_CanRaise(who) ? 1 : 0;
		}
		bool all = true;
		ForEachActorWithTid(Level, args[0], [&](AActor* actor) { all = all && P_Thing_CanRaise(actor); });
		return all ? 1 : 0;
	}
	case 86: SetActorTeleFog(activator.Get(), args[0], text(args[1]), text(args[2])); return 0;
	case 87: return SwapActorTeleFog(activator.Get(), args[0]);
	case 88: SetActorRoll(activator.Get(), args[0], args[1], false); return 0;
	case 89: SetActorRoll(activator.Get(), args[0], args[1], arg(2, 0) != 0); return 0;
	case 90:
	{
		const AActor* actor = ActorOf(args[0]);
		if (actor == nullptr) return 0;
		const double degrees = double(DegreesToBAM(actor->Angles.Roll.Degrees())) * (360.0 / 4294967296.0);
		return int32_t(degrees * (65536.0 / 360.0));
	}
	case 99:
	{
		const AActor* actor = ActorOf(args[0]);
		const char* name = text(args[1]);
		if (actor == nullptr || name == nullptr) return 0;
		return FindStateByString(actor->GetClass(), name, arg(2, 0) != 0) != nullptr ? 1 : 0;
	}
	case 203:
	{
		const char* name = text(args[1]);
		const FName translation = name != nullptr ? FName(name) : FName(NAME_None);
		EachActor(args[0], [&](AActor* actor) {
			if (actor != nullptr) actor->SetTranslation(translation);
		});
		return 1;
	}
	case 204:
	{
		const AActor* actor = ActorOf(args[0]);
		if (actor == nullptr) return PoolString("");
		const FGameTexture* texture = TexMan.GetGameTexture(actor->floorpic);
		return PoolString(texture != nullptr ? texture->GetName().GetChars() : "");
	}
	case 205:
	{
		const AActor* actor = ActorOf(args[0]);
		if (actor == nullptr) return PoolString("");
		return PoolString(P_GetTerrainName(actor->floorterrain).GetChars());
	}
	case 215:
	{
		AActor* actor = Level->SelectActorFromTID(args[0], unsigned(args[1]), activator.Get());
		if (argCount > 2) actor = COPY_AAPTREX(Level, actor, args[2]);
		return actor != nullptr ? int32_t(actor->GetNetworkID()) : 0;
	}
	case 216:
	{
		DObject* object = NetworkEntityManager::GetNetworkEntity(uint32_t(args[0]));
		if (object == nullptr || !object->IsKindOf(RUNTIME_CLASS(AActor))) return 0;
		AActor* actor = static_cast<AActor*>(object);
		if (argCount > 1) actor = COPY_AAPTREX(Level, actor, args[1]);
		if (actor == nullptr) return 0;
		activator = actor;
		return 1;
	}

	// Spawning, combat, movement, players and inventory.
	case 16:
	case 17:
	{
		if (unsigned(args[0]) >= unsigned(MAXPLAYERS) || !playeringame[args[0]]) return 0;
		player_t& player = players[args[0]];
		if (funcIndex == 16) return WrapSub(player.air_finished, Level->maptime);
		player.air_finished = WrapAdd(args[1], Level->maptime);
		return 1;
	}
	case 19:
	{
		if (unsigned(args[1]) >= unsigned(MAXPLAYERS) || !playeringame[args[1]]) return 0;
		AActor* body = players[args[1]].mo;
		AActor* armor = body != nullptr ? body->FindInventory(FName("BasicArmor"), true) : nullptr;
		const char* type = text(args[0]);
		if (armor == nullptr || type == nullptr) return 0;
		const FName* armorType = static_cast<FName*>(FindScriptField(armor, "ArmorType"));
		const int* amount = static_cast<int*>(FindScriptField(armor, "Amount"));
		return armorType != nullptr && amount != nullptr && *armorType == FName(type) ? *amount : 0;
	}
	case 20: return DoSpawnSpot(args[0], args[1], args[2], argCount > 3 ? args[3] : 0, true);
	case 21: return DoSpawnSpotFacing(args[0], args[1], args[2], true);
	case 22: return CheckActorProperty(args[0], args[1], args[2]) ? 1 : 0;
	case 23:
	{
		const TVector3<double> velocity(args[1] / 65536.0, args[2] / 65536.0, args[3] / 65536.0);
		EachActor(args[0], [&](AActor* actor) {
			if (actor != nullptr) P_Thing_SetVelocity(actor, velocity, args[4] != 0, args[5] != 0);
		});
		return 0;
	}
	case 36: return DoSpawn(args[0], args[1], args[2], args[3], arg(4, 0), arg(5, 0), true);
	case 60:
	{
		const DAngle angle = DAngle::fromDeg(args[1] * (360.0 / 65536.0));
		const DAngle pitch = DAngle::fromDeg(args[2] * (360.0 / 65536.0));
		const char* puffName = arg(4, 0) != 0 ? text(args[4]) : nullptr;
		const FName puff(puffName != nullptr ? puffName : "BulletPuff");
		const char* typeName = arg(5, 0) != 0 ? text(args[5]) : nullptr;
		const FName type = typeName != nullptr ? FName(typeName) : FName(NAME_None);
		const double range = arg(6, 0) != 0 ? double(args[6]) / 65536.0 : 2048.0;
		const int flags = (arg(7, 0) & 3) << 1;
		const int puffTid = arg(8, 0);
		EachActor(args[0], [&](AActor* actor) {
			if (actor == nullptr) return;
			AActor* spawned = P_LineAttack(actor, angle, range, pitch, args[3], type, puff, flags);
			if (spawned != nullptr && puffTid != 0) spawned->SetTID(puffTid);
		});
		return 0;
	}
	case 69:
	{
		AActor* who = activator.Get();
		const AActor* weapon = who != nullptr && who->player != nullptr ? who->player->ReadyWeapon : nullptr;
		return PoolString(weapon != nullptr ? weapon->GetClass()->TypeName() : "None");
	}
	case 74:
	{
		const char* name = text(args[1]);
		PClass* cls = name != nullptr ? PClass::FindClass(name) : nullptr;
		if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) return 0;
		const int amount = arg(2, -1), chance = arg(3, 256);
		if (args[0] == 0)
		{
			AActor* who = activator.Get();
			if (who == nullptr) return 0;
			P_DropItem(who, cls, amount, chance);
			return 1;
		}
		int count = 0;
		ForEachActorWithTid(Level, args[0], [&](AActor* actor) {
			P_DropItem(actor, cls, amount, chance);
			count++;
		});
		return count;
	}
	case 78:
	{
		const char* name = text(args[1]);
		PClass* cls = name != nullptr ? PClass::FindClass(name) : nullptr;
		if (cls == nullptr || !cls->IsDescendantOf(FName("Powerup")))
		{
			Printf("'%s' is not a type of Powerup.\n", name != nullptr ? name : "");
			return 0;
		}
		AActor* actor = ActorOf(args[0]);
		AActor* item = actor != nullptr ? actor->FindInventory(cls, false) : nullptr;
		const int* tics = item != nullptr ? static_cast<int*>(FindScriptField(item, "EffectTics")) : nullptr;
		return tics != nullptr ? *tics : 0;
	}
	case 81:
	{
		AActor* who = activator.Get();
		if (who == nullptr || who->player == nullptr) return 0;
		AActor* armor = who->FindInventory(FName("BasicArmor"), true);
		const int* amount = armor != nullptr ? static_cast<int*>(FindScriptField(armor, "Amount")) : nullptr;
		if (amount == nullptr || *amount == 0) return args[0] == 0 ? PoolString("None") : 0;
		const auto intField = [armor](const char* field) {
			const int* value = static_cast<int*>(FindScriptField(armor, field));
			return value != nullptr ? *value : 0;
		};
		switch (args[0])
		{
		case 0:
		{
			const FName* type = static_cast<FName*>(FindScriptField(armor, "ArmorType"));
			return PoolString(type != nullptr ? type->GetChars() : "None");
		}
		case 1: return intField("MaxAmount");
		case 2:
		{
			const double* percent = static_cast<double*>(FindScriptField(armor, "SavePercent"));
			return percent != nullptr ? FixedResult(*percent) : 0;
		}
		case 3: return intField("MaxAbsorb");
		case 4: return intField("MaxFullAbsorb");
		case 5: return intField("ActualSaveAmount");
		default: return 0;
		}
	}
	case 82:
	{
		const char* name = text(args[1]);
		if (name == nullptr) return 0;
		EachActor(args[0], [&](AActor* actor) {
			if (actor == nullptr) return;
			if (AActor* item = actor->FindInventory(FName(name), false)) actor->DropInventory(item, -1);
		});
		return 0;
	}
	case 83:
	{
		AActor* actor = ActorOf(args[0]);
		if (actor == nullptr) return 0;
		const int flags = arg(7, 0);
		AActor* picked = P_LinePickActor(actor, DAngle::fromDeg(args[1] * (360.0 / 65536.0)), double(args[3]) / 65536.0,
			DAngle::fromDeg(args[2] * (360.0 / 65536.0)), uint32_t(arg(5, 4)), uint32_t(arg(6, 0x08008000)));
		if (picked == nullptr) return 0;
		if (!(flags & 1) && args[4] == 0 && picked->tid == 0) return 0;
		if ((flags & 1) || picked->tid == 0) picked->SetTID(args[4]);
		return (flags & 2) ? picked->tid : 1;
	}
	case 92:
	{
		AActor* who = activator.Get();
		if (who == nullptr) return 0;
		AActor* destination = (args[5] & 0x2000) && args[0] != 0 ? COPY_AAPTREX(Level, who, args[0]) : ActorOf(args[0]);
		if (destination == nullptr) return 0;
		if (!P_Thing_Warp(who, destination, args[1] / 65536.0, args[2] / 65536.0, args[3] / 65536.0,
				args[4] * (360.0 / 65536.0), args[5], arg(8, 0) / 65536.0, arg(9, 0) / 65536.0,
				arg(10, 0) * (360.0 / 65536.0)))
		{
			return 0;
		}
		if (argCount > 6)
		{
			const char* state = text(args[6]);
			if (FState* found = state != nullptr ? FindStateByString(who->GetClass(), state, arg(7, 0) != 0) : nullptr)
			{
				who->SetState(found);
			}
		}
		return 1;
	}
	case 93: return CheckInventory(ActorOf(args[0]), text(args[1]), true);
	case 98:
	{
		const char* name = text(args[1]);
		return P_Thing_CheckProximity(Level, ActorOf(args[0]), name != nullptr ? PClass::FindClass(name) : nullptr,
			double(args[2]) / 65536.0, arg(3, 1), arg(4, 0), arg(5, 0), false);
	}
	case 200:
	{
		const char* name = text(args[0]);
		PClass* cls = name != nullptr ? PClass::FindClass(name) : nullptr;
		return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? 1 : 0;
	}
	case 201:
	{
		AActor* target = COPY_AAPTREX(Level, ActorOf(args[0]), args[1]);
		if (target == nullptr) return 0;
		AActor* source = COPY_AAPTREX(Level, ActorOf(args[2]), args[3]);
		const char* type = text(args[5]);
		return P_DamageMobj(target, source, source, args[4], type != nullptr ? FName(type) : FName(NAME_None), 0, 0);
	}
	case 214:
	{
		AActor* who = activator.Get();
		if (who == nullptr || who->player == nullptr) return 0;
		const char* sound = text(args[1]);
		who->player->SetSubtitle(args[0], sound != nullptr && GlobalSoundEngine != nullptr
				? GlobalSoundEngine->FindSound(sound)
				: FSoundID());
		return 0;
	}

	// Sound, effects and presentation.
	case 26:
	{
		const char* sound = text(args[5]);
		const FSoundID id = sound != nullptr && GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(sound) : FSoundID();
		P_StartQuake(Level, activator.Get(), args[0], double(args[1]), args[2], double(args[3]), double(args[4]), id);
		return 0;
	}
	case 91:
	{
		const char* sound = text(args[7]);
		const FSoundID id = sound != nullptr && GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(sound) : FSoundID();
		const auto fixedArg = [&](int i, double fallback) { return i < argCount ? double(args[i]) / 65536.0 : fallback; };
		return P_StartQuakeXYZ(Level, activator.Get(), args[0], double(args[1]), double(args[2]), double(args[3]),
				   args[4], double(args[5]), double(args[6]), id, arg(8, 0), fixedArg(9, 1), fixedArg(10, 1),
				   fixedArg(11, 1), double(arg(12, 0)), arg(13, 0), fixedArg(14, 0), fixedArg(15, 0), fixedArg(16, 1),
				   fixedArg(17, 0.5), arg(18, 0))
			? 1
			: 0;
	}
	case 30:
	{
		const char* sequence = text(args[1]);
		if (sequence == nullptr) return 0;
		EachActor(args[0], [&](AActor* actor) {
			if (actor != nullptr) SN_StartSequence(actor, sequence, 0);
		});
		return 0;
	}
	case 31:
	{
		const char* sequence = text(args[2]);
		if (sequence == nullptr) return 0;
		EachSector(Level, args[0], [&](sector_t& sector) { SN_StartSequence(&sector, args[1], sequence, 0); });
		return 0;
	}
	case 32:
	{
		const char* sequence = text(args[1]);
		if (sequence == nullptr) return 0;
		for (FPolyObj& poly : Level->Polyobjects)
		{
			if (poly.tag != args[0]) continue;
			SN_StartSequence(&poly, FName(sequence), 0);
			break;
		}
		return 0;
	}
	case 51:
		ClipRectLeft = arg(0, 0);
		ClipRectTop = arg(1, 0);
		ClipRectWidth = arg(2, 0);
		ClipRectHeight = arg(3, 0);
		WrapWidth = arg(4, 0);
		ClipWrap = argCount > 5 ? args[5] != 0 : true;
		return 0;
	case 52: WrapWidth = arg(0, 0); return 0;
	case 61:
	case 71:
	{
		const int first = funcIndex == 61 ? 2 : 3;
		const int channel = arg(first, 4);
		const float volume = float(double(arg(first + 1, 65536)) / 65536.0);
		const bool loop = arg(first + 2, 0) != 0;
		const float attenuation = float(double(arg(first + 3, 65536)) / 65536.0);
		const bool local = arg(first + 4, 0) != 0;
		const int flags = (channel & ~7) | (loop ? 0x1100 : 0) | (local ? 0x4000 : 0);
		FSoundID named;
		if (funcIndex == 61)
		{
			const char* name = text(args[1]);
			named = name != nullptr && GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(name) : FSoundID();
			if (!named.isvalid()) return 0;
		}
		EachActor(args[0], [&](AActor* actor) {
			if (actor == nullptr) return;
			FSoundID sound = named;
			if (funcIndex == 71)
			{
				FSoundID* slots[] = { &actor->SeeSound, &actor->AttackSound, &actor->PainSound, &actor->DeathSound,
					&actor->ActiveSound, &actor->UseSound, &actor->BounceSound, &actor->WallBounceSound,
					&actor->CrushPainSound };
				const int slot = args[1];
				if (slot >= 0 && slot < 9) sound = *slots[slot];
				else if (slot == 9 || slot == 10)
				{
					const FSoundID* field =
						static_cast<FSoundID*>(FindScriptField(actor, slot == 9 ? "HowlSound" : "PushSound"));
					if (field != nullptr) sound = *field;
				}
				if (!sound.isvalid()) return;
			}
			S_Sound(actor, channel & 7, flags, sound, volume, attenuation);
		});
		return 0;
	}
	case 62:
	{
		const int channel = arg(1, 4);
		EachActor(args[0], [&](AActor* actor) {
			if (actor != nullptr) S_StopSound(actor, channel);
		});
		return 0;
	}
	case 70:
	{
		const double volume = double(args[2]) / 65536.0;
		EachActor(args[0], [&](AActor* actor) {
			if (actor != nullptr) S_ChangeActorSoundVolume(actor, args[1], volume);
		});
		return 0;
	}
	case 72:
	{
		const char* name = text(args[1]);
		const FDecalTemplate* decal = name != nullptr ? DecalLibrary.GetDecalByName(name) : nullptr;
		if (decal == nullptr) return 0;
		const int flags = arg(2, 0);
		const double angle = double(arg(3, 0)) * (360.0 / 65536.0);
		const double zOffset = (flags & 4) ? double(arg(4, 0)) / 65536.0 : double(arg(4, 0));
		const double distance = (flags & 8) ? double(arg(5, 64)) / 65536.0 : double(arg(5, 64));
		const auto shoot = [&](AActor* actor) {
			const double facing = (flags & 1) ? angle : actor->Angles.Yaw.Degrees() + angle;
			double z = actor->pos.Z + actor->Height / 2 - actor->Floorclip + zOffset;
			if (actor->flags2 & MF2_FLOATBOB)
			{
				z += 8 * actor->FloatBobStrength *
					fasttrig.sin(DegreesToBAM((actor->FloatBobFactor * Level->maptime + actor->FloatBobPhase) * 5.625));
			}
			return ShootDecal(Level, decal, actor->Sector, actor->pos.X, actor->pos.Y, z, DAngle::fromDeg(facing),
					   distance, (flags & 2) != 0) != nullptr
				? 1
				: 0;
		};
		if (args[0] == 0)
		{
			AActor* who = activator.Get();
			return who != nullptr ? shoot(who) : 0;
		}
		int placed = 0;
		ForEachActorWithTid(Level, args[0], [&](AActor* actor) { placed += shoot(actor); });
		return placed;
	}
	case 73:
	{
		const char* name = text(args[0]);
		return name != nullptr && V_GetFont(name) != nullptr ? 1 : 0;
	}
	case 96:
	{
		const int lifetime = arg(2, 35);
		if (lifetime < 1) return 0;
		const auto fixedVector = [&](int first) {
			return TVector3<double>(double(arg(first, 0)) / 65536.0, double(arg(first + 1, 0)) / 65536.0,
				double(arg(first + 2, 0)) / 65536.0);
		};
		const int size = arg(3, 1);
		int alpha = arg(13, 255);
		alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
		int sizeStep = arg(14, -1);
		sizeStep = sizeStep < 0 ? -1 : sizeStep > 255 ? 255 : sizeStep;
		P_SpawnParticle(Level, fixedVector(4), fixedVector(7), fixedVector(10), uint32_t(args[0]), alpha / 255.0,
			lifetime > 255 ? 255 : lifetime, std::fabs(double(size)), double(arg(15, -1)), sizeStep / 255.0,
			arg(1, 0) != 0 ? 1 : 0);
		return 0;
	}
	case 97: Level->SetMusicVolume(float(double(args[0]) / 65536.0)); return 0;
	case 211:
	{
		const char* name = text(args[0]);
		if (ACSPresentationHooks.StartSlideshow != nullptr)
		{
			ACSPresentationHooks.StartSlideshow(Level, name != nullptr ? FName(name) : FName(NAME_None), 2);
		}
		return 0;
	}

	// Strings, arithmetic, console variables and calls.
	case 15:
	{
		const char* s = text(args[0]);
		if (s == nullptr || args[1] < 0 || size_t(args[1]) >= strlen(s)) return 0;
		return int8_t(s[args[1]]);
	}
	case 39:
	case 40:
	case 41:
	case 42:
	case 43:
	case 44:
	case 45:
	{
		// The numbers are those of the named script specials, negated.
		int special = -funcIndex;
		int32_t scriptName = args[0];
		ResolveNamedScriptSpecial(Level, special, scriptName);
		return P_ExecuteSpecial(Level, special, activationline, activator.Get(), backSide, scriptName, arg(1, 0),
			arg(2, 0), arg(3, 0), arg(4, 0));
	}
	case 48:
	{
		// A negative number's root is not a number, which gives 0.
		const double root = dm_sqrt(double(args[0]));
		return root == root ? int32_t(DM_RoundToLow32(root - 0.499999985)) : 0;
	}
	case 49: return FixedResult(dm_sqrt(double(args[0]) / 65536.0));
	case 50:
	{
		const double x = double(args[0]) / 65536.0, y = double(args[1]) / 65536.0;
		return FixedResult(dm_sqrt(x * x + y * y));
	}
	case 53:
	case 57: return SetCVar(activator.Get(), text(args[0]), args[1], funcIndex == 57) ? 1 : 0;
	case 54: return CVarNumber(UserCVar(args[0], text(args[1])));
	case 58: return CVarText(UserCVar(args[0], text(args[1])));
	case 55:
	case 59: return SetUserCVar(args[0], text(args[1]), args[2], funcIndex == 59) ? 1 : 0;
	case 56:
	{
		const char* name = text(args[0]);
		return name != nullptr ? CVarText(GetCVar(playerNumber(), name)) : 0;
	}
	case 63:
	case 64:
	{
		if (args[0] == args[1]) return 0;
		const char* a = text(args[0]);
		const char* b = text(args[1]);
		if (a == nullptr) a = "";
		if (b == nullptr) b = "";
		const bool caseless = funcIndex == 64;
		if (argCount > 2)
		{
			const size_t length = size_t(uint32_t(args[2]));
			return caseless ? strncasecmp(a, b, length) : strncmp(a, b, length);
		}
		return caseless ? strcasecmp(a, b) : strcmp(a, b);
	}
	case 65:
	case 66:
	{
		const char* s = text(args[0]);
		if (s == nullptr || *s == 0) return PoolString("");
		const size_t length = strlen(s);
		const size_t count = args[1] < 0 || size_t(args[1]) > length ? length : size_t(args[1]);
		const FString part = funcIndex == 65 ? FString(s, count) : FString(s + length - count, count);
		return PoolString(part.GetChars());
	}
	case 67:
	{
		const char* s = text(args[0]);
		if (s == nullptr) return PoolString("");
		const size_t length = strlen(s);
		const uint32_t offset = uint32_t(args[1]);
		if (offset >= length) return PoolString("");
		const size_t rest = length - offset;
		const size_t count = args[2] < 0 || size_t(args[2]) > rest ? rest : size_t(args[2]);
		return PoolString(FString(s + offset, count).GetChars());
	}
	case 206:
	{
		const char* name = text(args[0]);
		return -FName(name != nullptr ? name : "").GetIndex();
	}
	case 207: return int32_t(uint32_t(args[0]) & 0xFFFF0000u);
	case 208: return int32_t((uint32_t(args[0]) + 0x8000u) & 0xFFFF0000u);
	case 209: return int32_t((uint32_t(args[0]) & 0xFFFF0000u) + 0x10000u);
	case 210: return ScriptCall(activator.Get(), unsigned(argCount), args);
	}
	// Unreachable: every number of the table has its case.
	return 0;
}
