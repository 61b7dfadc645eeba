// The built-in particle effects: actor trails, fountains and sparkles,
// splashes and sparks, the cloud a leaving player leaves, and rail trails.

#include "simulation/movement/effects.h"

#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

CVAR(Bool, r_rail_smartspiral, false, Archived)
CVAR(Int, r_rail_spiralsparsity, 1, Archived)
CVAR(Int, r_rail_trailsparsity, 1, Archived)
// Bit 0: rockets and grenades leave particle trails; bit 1: the trails are
// drawn as sprites, so their actors must be visible.
CVAR(Int, cl_rockettrails, 1, Archived)
// 0: blood is drawn as sprites, 1: as sprites and particles, 2: as particles.
CVAR(Int, cl_bloodtype, 0, Archived)

void (*EffectRequestObserver)(const FEffectRequest& request) = nullptr;

namespace
{

FRandom pr_railtrail("RailTrail", true);

// Bits of a rail's flags that its trail reads.
constexpr int RailSilent = 0x1;
constexpr int RailFullbright = 0x8;

// The effects' colours, packed once the palette exists.
enum
{
	Grey1, Grey2, Grey3, Grey4, Grey5, Red, Green1, Blue1, Yellow, Black, Red1, Green2, Blue2, Yellow1, Purple,
	Purple1, White, Rblue1, Rblue2, Rblue3, Rblue4, Orange, Yorange, Dred, Maroon1, Maroon2, EffectColorCount,
};
constexpr uint32_t EffectRGB[EffectColorCount] = {
	0x555555, 0xABABAB, 0x323232, 0xD2D2D2, 0x808080, 0xFF0000, 0x00C800, 0x0000FF, 0xFFFF00, 0x000000, 0xFF7F7F,
	0x7FFF7F, 0x7F7FFF, 0xFFFFB4, 0x7800A0, 0xC81EFF, 0xFFFFFF, 0x5151FF, 0x0000E3, 0x000082, 0x000050, 0xFF7800,
	0xFFAA00, 0x500000, 0x9A3131, 0x7D1818,
};
int32_t EffectColors[EffectColorCount];
int32_t BloodColor1, BloodColor2;

struct FountainPair
{
	int first, second;
};
constexpr FountainPair Fountains[8] = {
	{ Black, Black }, { Red, Red1 }, { Green1, Green2 }, { Blue1, Blue2 }, { Yellow, Yellow1 }, { Purple, Purple1 },
	{ Black, Grey3 }, { Grey4, White },
};

int Random() { return ClientRandom(); }

DAngle MotionAngle(const AActor* actor)
{
	return DAngle::fromDeg(dm_atan2(actor->Vel.Y, actor->Vel.X) * (180.0 / 3.14159265358979323846));
}

// The actor's position moved across linked line portals.
void PlaceAt(particle_t* particle, AActor* actor, double dx, double dy, double z)
{
	const DVector2 at = actor->Level->GetPortalOffsetPosition(actor->pos.X, actor->pos.Y, dx, dy);
	particle->Pos = TVector3<double>(at.X, at.Y, z);
}

void RocketTrail(AActor* actor)
{
	const DAngle moveangle = MotionAngle(actor);
	const double backx = -actor->radius * 2 * moveangle.Cos();
	const double backy = -actor->radius * 2 * moveangle.Sin();
	const double backz = actor->Height * (2.0 / 3) - actor->Vel.Z / 8;
	const DAngle side = moveangle + DAngle::fromDeg(90);
	auto place = [&](particle_t* particle, double extraZ) {
		const double d = Random() / 256.0;
		PlaceAt(particle, actor, backx - actor->Vel.X * d, backy - actor->Vel.Y * d,
			actor->pos.Z + backz - actor->Vel.Z * d + extraZ);
		const double s = (Random() - 128) * 0.005;
		particle->Vel.X += float(s * side.Cos());
		particle->Vel.Y += float(s * side.Sin());
	};
	if (particle_t* flame = JitterParticle(actor->Level, 3 + (Random() & 31)))
	{
		place(flame, 0);
		flame->Vel.Z -= 1.f / 36;
		flame->accel.Z -= 0.05f;
		flame->SColor = EffectColors[Yellow];
		flame->size = 2;
	}
	for (int i = 0; i < 6; i++)
	{
		particle_t* smoke = JitterParticle(actor->Level, 3 + (Random() & 31));
		if (smoke == nullptr) break;
		place(smoke, Random() / 64.0);
		smoke->Vel.Z += 0.0125f;
		smoke->accel.Z += 0.025f;
		smoke->SColor = (Random() & 7) == 0 ? EffectColors[Grey1] : EffectColors[Grey2];
		smoke->size = 3;
	}
}

void GrenadeTrail(AActor* actor)
{
	const DAngle moveangle = MotionAngle(actor);
	const double backx = -actor->radius * 2 * moveangle.Cos();
	const double backy = -actor->radius * 2 * moveangle.Sin();
	const DVector2 at = actor->Level->GetPortalOffsetPosition(actor->pos.X, actor->pos.Y, backx, backy);
	const double z = actor->pos.Z + actor->Height * (2.0 / 3) - actor->Vel.Z * actor->Height / 8;
	P_DrawSplash2(actor->Level, 6, TVector3<double>(at.X, at.Y, z), moveangle + DAngle::fromDeg(180), 2, 2);
}

void Fountain(AActor* actor)
{
	const FountainPair& pair = Fountains[actor->fountaincolor > 7 ? 0 : actor->fountaincolor];
	particle_t* particle = JitterParticle(actor->Level, 51);
	if (particle == nullptr) return;
	const DAngle angle = DAngle::fromDeg(Random() * 1.40625);
	const double r = actor->radius * Random() / 256.0;
	PlaceAt(particle, actor, r * angle.Cos(), r * angle.Sin(), actor->pos.Z + actor->Height + 1);
	particle->Vel.Z += r < actor->radius / 8 ? 3.3333333f : 3.f;
	particle->accel.Z -= 1.f / 11;
	if (Random() < 30)
	{
		particle->size = 4;
		particle->SColor = EffectColors[pair.second];
	}
	else
	{
		particle->size = 6;
		particle->SColor = EffectColors[pair.first];
	}
}

void RespawnSparkle(AActor* actor)
{
	for (int i = 0; i < 3; i++)
	{
		particle_t* particle = JitterParticle(actor->Level, 16);
		if (particle == nullptr) continue;
		const DAngle angle = DAngle::fromDeg(Random() * 1.40625);
		PlaceAt(particle, actor, actor->radius * angle.Cos(), actor->radius * angle.Sin(), actor->pos.Z);
		particle->SColor = (Random() & 1) == 0 ? EffectColors[Yellow1] : EffectColors[White];
		particle->Vel.Z = 1;
		particle->accel.Z = float(Random() / 512.0);
		particle->size = 1;
		if (!(Random() & 128))
		{
			particle->Pos.Z += actor->Height;
			particle->Vel.Z = -particle->Vel.Z;
			particle->accel.Z = -particle->accel.Z;
		}
	}
}

void ReportSplash(int count, const TVector3<double>& pos, DAngle angle, int updown, int kind)
{
	if (EffectRequestObserver == nullptr) return;
	FEffectRequest request;
	request.kind = FEffectRequest::Splash;
	request.pos = pos;
	request.count = count;
	request.angle = angle.Degrees();
	request.updown = updown;
	request.colorKind = kind;
	EffectRequestObserver(request);
}

// A rail's path between two of its hit records.
struct RailSegment
{
	TVector3<double> start;
	TVector3<double> dir;
	TVector3<double> extend;
	TVector2<double> soundpos;
	double length;
	double sounddist;
};

double Length3(const TVector3<double>& v)
{
	return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

// The perpendicular the spiral turns about its axis, 3 long at most.
TVector3<double> Perpendicular(const TVector3<double>& dir)
{
	const double components[3] = { dir.X, dir.Y, dir.Z };
	int axis = -1;
	double smallest = 1.0;
	for (int i = 0; i < 3; i++)
	{
		if (std::fabs(components[i]) < smallest)
		{
			smallest = std::fabs(components[i]);
			axis = i;
		}
	}
	const TVector3<double> unit(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
	const double along = unit.X * dir.X + unit.Y * dir.Y + unit.Z * dir.Z;
	return TVector3<double>((unit.X - dir.X * along) * 3, (unit.Y - dir.Y * along) * 3, (unit.Z - dir.Z * along) * 3);
}

TVector3<double> RotateAbout(const TVector3<double>& v, const TVector3<double>& axis, DAngle angle)
{
	const double c = angle.Cos();
	const double s = angle.Sin();
	const double t = 1 - c;
	const double x = axis.X, y = axis.Y, z = axis.Z;
	return TVector3<double>((t * x * x + c) * v.X + (t * x * y - s * z) * v.Y + (t * x * z + s * y) * v.Z,
		(t * x * y + s * z) * v.X + (t * y * y + c) * v.Y + (t * y * z - s * x) * v.Z,
		(t * x * z - s * y) * v.X + (t * y * z + s * x) * v.Y + (c + t * (1 - x * x - y * y)) * v.Z);
}

// Walks a point along the rail's segments, carrying the overshoot of each
// into the next; false when the segments run out.
struct RailWalker
{
	const TArray<RailSegment>& segments;
	unsigned segment = 0;
	TVector3<double> pos;
	double remaining;

	explicit RailWalker(const TArray<RailSegment>& list)
		: segments(list), pos(list[0].start), remaining(list[0].length)
	{
	}

	bool Advance(double step)
	{
		const TVector3<double>& dir = segments[segment].dir;
		pos = pos + dir * step;
		remaining -= step;
		while (remaining <= 0)
		{
			if (++segment >= segments.Size()) return false;
			pos = segments[segment].start - segments[segment].dir * remaining;
			remaining += segments[segment].length;
		}
		return true;
	}
};

void PlayRailSound(AActor* source, const TArray<RailSegment>& segments)
{
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS) return;
	player_t& console = players[consoleplayer];
	AActor* camera = console.camera;
	if (camera != nullptr && (camera->Flags & FlagDestroyed))
	{
		console.camera = nullptr;
		camera = nullptr;
	}
	if (camera == nullptr || GlobalSoundEngine == nullptr) return;
	FSoundID sound;
	if (source != nullptr)
	{
		const AActor* weapon = source->player != nullptr ? source->player->ReadyWeapon : source;
		if (weapon != nullptr) sound = weapon->AttackSound;
	}
	if (sound.index() <= 0) sound = GlobalSoundEngine->FindSound("weapons/railgf");
	const TVector3<double>& start = segments[0].start;
	if (std::fabs(camera->pos.X - start.X) < 20 && std::fabs(camera->pos.Y - start.Y) < 20)
	{
		S_Sound(camera, CHAN_WEAPON, 0, sound, 1, 1);
		return;
	}
	unsigned nearest = 0;
	for (unsigned i = 1; i < segments.Size(); i++)
	{
		if (segments[i].sounddist < segments[nearest].sounddist) nearest = i;
	}
	const TVector3<double> at(segments[nearest].soundpos.X, segments[nearest].soundpos.Y, MainViewpoint.Pos.Z);
	S_Sound(source != nullptr ? source->Level : camera->Level, at, CHAN_WEAPON, 0, sound, 1, 1);
}

} // namespace

void P_InitEffects()
{
	for (int i = 0; i < EffectColorCount; i++) EffectColors[i] = MakeParticleColor(EffectRGB[i]);
	const PalEntry blood(gameinfo.defaultbloodparticlecolor);
	BloodColor1 = MakeParticleColor(uint32_t(blood) & 0xFFFFFF);
	BloodColor2 = MakeParticleColor(uint32_t(PalEntry(0, blood.r / 3, blood.g / 3, blood.b / 3)) & 0xFFFFFF);
}

void P_RunEffect(AActor* actor, int effects)
{
	if (actor == nullptr || actor->Level == nullptr || actor->Level->ParticlePool.Size() == 0) return;
	if ((effects & FX_ROCKET) && (cl_rockettrails & 1)) RocketTrail(actor);
	if ((effects & FX_GRENADE) && (cl_rockettrails & 1)) GrenadeTrail(actor);
	if (actor->fountaincolor != 0 && (actor->Level->time & 1)) Fountain(actor);
	if (effects & FX_RESPAWNINVUL) RespawnSparkle(actor);
}

void P_DrawSplash(FLevelLocals* level, int count, const TVector3<double>& pos, DAngle angle, int kind)
{
	if (kind != 1) return;
	for (; count > 0; count--)
	{
		particle_t* particle = JitterParticle(level, 10);
		if (particle == nullptr) break;
		particle->size = 2;
		particle->SColor = (Random() & 0x80) ? EffectColors[Orange] : EffectColors[Yorange];
		particle->Vel.Z -= float(Random() / 128.0);
		particle->accel.Z -= 1.f / 8;
		particle->accel.X += float((Random() - 128) / 8192.0);
		particle->accel.Y += float((Random() - 128) / 8192.0);
		const double z = pos.Z - Random() / 64.0;
		angle += DAngle::fromDeg(Random() * 0.17578125);
		const double x = pos.X + angle.Cos() * (Random() & 15);
		const double y = pos.Y + angle.Sin() * (Random() & 15);
		particle->Pos = TVector3<double>(x, y, z);
	}
}

void P_DrawSplash2(FLevelLocals* level, int count, const TVector3<double>& pos, DAngle angle, int updown, int kind)
{
	ReportSplash(count, pos, angle, updown, kind);
	if (level == nullptr || level->ParticlePool.Size() == 0) return;
	int32_t color1, color2;
	switch (kind)
	{
	case 0:
		color1 = BloodColor1;
		color2 = BloodColor2;
		break;
	case 1:
		color1 = EffectColors[Grey3];
		color2 = EffectColors[Grey5];
		break;
	case 2:
		color1 = EffectColors[Grey3];
		color2 = EffectColors[Grey1];
		break;
	default:
	{
		const PalEntry rgb = PalEntry(uint32_t(kind));
		color1 = MakeParticleColor(uint32_t(kind) & 0xFFFFFF);
		color2 = MakeParticleColor(uint32_t(PalEntry(0, rgb.r / 3, rgb.g / 3, rgb.b / 3)) & 0xFFFFFF);
		break;
	}
	}
	const double zspread = updown == 0 ? 375.0 / 4096 : -375.0 / 4096;
	const int zadd = updown == 2 ? -256 : -128;
	for (; count > 0; count--)
	{
		particle_t* particle = NewParticle(level, false);
		if (particle == nullptr) break;
		particle->lifetime = 12;
		particle->Alpha = 1;
		particle->fadestep = 1.f / 12;
		particle->size = 4;
		particle->SColor = (Random() & 0x80) ? color1 : color2;
		particle->Vel.Z = float(-Random() / 512.0);
		particle->accel.Z = -1.f / 22;
		if (kind != 0)
		{
			const DAngle spread = angle + DAngle::fromDeg((Random() - 128) * 0.703125);
			particle->Vel.X = float(spread.Cos() * Random() / 2048);
			particle->Vel.Y = float(spread.Sin() * Random() / 2048);
			particle->accel.X = particle->Vel.X / 16;
			particle->accel.Y = particle->Vel.Y / 16;
		}
		const DAngle at = angle + DAngle::fromDeg((Random() - 128) * 0.3515625);
		const double x = pos.X + at.Cos() * ((Random() & 31) - 15);
		const double y = pos.Y + at.Sin() * ((Random() & 31) - 15);
		const double z = pos.Z + zspread * (Random() + zadd);
		particle->Pos = TVector3<double>(x, y, z);
	}
}

int BloodSplashKind(const AActor* bleeder)
{
	return int(bleeder->BloodColor & 0xFFFFFF);
}

void P_DisconnectEffect(AActor* actor)
{
	if (actor == nullptr || actor->Level == nullptr) return;
	for (int i = 0; i < 64; i++)
	{
		particle_t* particle = JitterParticle(actor->Level, 70);
		if (particle == nullptr) break;
		const double dx = (Random() - 128) * actor->radius / 128;
		const double dy = (Random() - 128) * actor->radius / 128;
		const double z = actor->pos.Z + Random() * actor->Height / 256;
		PlaceAt(particle, actor, dx, dy, z);
		particle->accel.Z -= 1.f / 4096;
		particle->SColor = (Random() & 0x80) ? EffectColors[Maroon2] : EffectColors[Maroon1];
		particle->size = 4;
	}
}

void P_DrawRailTrail(AActor* source, const TArray<SPortalHit>& portalhits, int color1, int color2, double maxdiff,
	int flags, PClassActor* spawnclass, DAngle angle, int duration, double sparsity, double drift, int SpiralOffset,
	DAngle pitch)
{
	if (EffectRequestObserver != nullptr && portalhits.Size() > 0)
	{
		FEffectRequest request;
		request.kind = FEffectRequest::RailTrail;
		request.pos = portalhits[0].HitPos;
		request.count = int(portalhits.Size());
		request.angle = angle.Degrees();
		request.color = uint32_t(color1);
		request.color2 = uint32_t(color2);
		request.source = source;
		request.flags = flags;
		request.pitch = pitch.Degrees();
		request.spiralOffset = SpiralOffset;
		request.duration = duration;
		EffectRequestObserver(request);
	}
	if (portalhits.Size() < 2) return;
	FLevelLocals* level = source != nullptr ? source->Level : ::Level;
	if (level == nullptr) return;

	TArray<RailSegment> segments;
	double total = 0;
	AActor* camera = consoleplayer >= 0 && consoleplayer < MAXPLAYERS ? players[consoleplayer].camera : nullptr;
	if (camera != nullptr && (camera->Flags & FlagDestroyed)) camera = nullptr;
	for (unsigned i = 0; i + 1 < portalhits.Size(); i++)
	{
		RailSegment segment;
		segment.start = portalhits[i].ContPos;
		segment.dir = portalhits[i].OutDir;
		segment.length = Length3(portalhits[i + 1].HitPos - segment.start);
		segment.extend = Perpendicular(segment.dir);
		if (camera != nullptr && segment.length > 0)
		{
			double t = (segment.dir.X * (camera->pos.X - segment.start.X) + segment.dir.Y * (camera->pos.Y - segment.start.Y)) /
				segment.length;
			t = t < 0 ? 0 : t > 1 ? 1 : t;
			segment.soundpos = TVector2<double>(segment.start.X + segment.dir.X * segment.length * t,
				segment.start.Y + segment.dir.Y * segment.length * t);
			const double dx = segment.soundpos.X - camera->pos.X;
			const double dy = segment.soundpos.Y - camera->pos.Y;
			segment.sounddist = dx * dx + dy * dy;
		}
		else
		{
			segment.soundpos = TVector2<double>(0, 0);
			segment.sounddist = -1;
		}
		total += segment.length;
		segments.Push(segment);
	}
	const int steps = int(std::nearbyint(total / 3 - 0.499999985));
	if (steps <= 0) return;
	if (!(flags & RailSilent)) PlayRailSound(source, segments);

	const bool fullbright = (flags & RailFullbright) != 0;
	const int spiralSparsity = *r_rail_spiralsparsity;
	const int trailSparsity = *r_rail_trailsparsity;
	const bool drawSpiral = color1 != -1 && (!*r_rail_smartspiral || color2 == -1) && spawnclass == nullptr &&
		spiralSparsity >= 1 && sparsity > 0;
	if (drawSpiral)
	{
		const int32_t spiralColor = color1 == 0 ? -1 : MakeParticleColor(uint32_t(color1));
		if (color1 == 0) color1 = -1;
		const int count = int(steps * spiralSparsity / sparsity);
		const double step = 3 * spiralSparsity * sparsity;
		const int lifetime = duration == 0 ? 35 : duration;
		DAngle spiral = DAngle::fromDeg(SpiralOffset);
		RailWalker walker(segments);
		for (int i = 0; i < count; i++)
		{
			particle_t* particle = NewParticle(level, false);
			if (particle == nullptr) return;
			particle->Alpha = 1;
			particle->lifetime = lifetime;
			particle->fadestep = 1.f / float(lifetime);
			particle->size = 3;
			if (fullbright) particle->Flags |= PTF_FULLBRIGHT;
			const RailSegment& segment = segments[walker.segment];
			const TVector3<double> rotated = RotateAbout(segment.extend, segment.dir, spiral);
			particle->Vel = TVector3<float>(float(rotated.X * drift / 16), float(rotated.Y * drift / 16),
				float(rotated.Z * drift / 16));
			particle->Pos = walker.pos + rotated;
			if (spiralColor != -1) particle->SColor = spiralColor;
			else
			{
				const int b = Random();
				particle->SColor = b <= 154 ? EffectColors[Rblue2] : b <= 187 ? EffectColors[Rblue1]
					: b <= 221 ? EffectColors[Rblue3] : EffectColors[Rblue4];
			}
			spiral += DAngle::fromDeg(14 * spiralSparsity);
			if (!walker.Advance(step)) break;
		}
	}

	if (color2 != -1 && spawnclass == nullptr && trailSparsity >= 1 && sparsity > 0)
	{
		const int32_t coreColor = color2 == 0 ? -1 : MakeParticleColor(uint32_t(color2));
		const int count = int(std::nearbyint(steps * trailSparsity / sparsity - 0.499999985));
		const double step = 3 * trailSparsity * sparsity;
		const int lifetime = duration == 0 ? 33 : duration;
		TVector3<double> diff(0, 0, 0);
		RailWalker walker(segments);
		for (int i = 0; i < count; i++)
		{
			particle_t* particle = JitterParticle(level, lifetime, float(drift));
			if (particle == nullptr) return;
			if (maxdiff > 0)
			{
				const int r = Random();
				if (r & 1) diff.X = std::clamp(diff.X + ((r & 8) ? 1 : -1), -maxdiff, maxdiff);
				if (r & 2) diff.Y = std::clamp(diff.Y + ((r & 16) ? 1 : -1), -maxdiff, maxdiff);
				if (r & 4) diff.Z = std::clamp(diff.Z + ((r & 32) ? 1 : -1), -maxdiff, maxdiff);
			}
			particle->size = 2;
			particle->Pos = walker.pos + diff;
			if (color1 != -1) particle->accel.Z -= 1.f / 4096;
			if (fullbright) particle->Flags |= PTF_FULLBRIGHT;
			if (coreColor != -1) particle->SColor = coreColor;
			else
			{
				const int b = Random();
				particle->SColor = b <= 84 ? EffectColors[Grey4] : b <= 169 ? EffectColors[Grey2] : EffectColors[Grey1];
			}
			if (!walker.Advance(step)) break;
		}
	}

	if (spawnclass != nullptr)
	{
		const double spacing = sparsity < 1 ? 32 : sparsity;
		const int count = int(steps * 3 / spacing);
		TVector3<double> diff(0, 0, 0);
		RailWalker walker(segments);
		for (int i = 0; i < count; i++)
		{
			if (maxdiff > 0)
			{
				const int r = pr_railtrail();
				if (r & 1) diff.X = std::clamp(diff.X + ((r & 8) ? 1 : -1), -maxdiff, maxdiff);
				if (r & 2) diff.Y = std::clamp(diff.Y + ((r & 16) ? 1 : -1), -maxdiff, maxdiff);
				if (r & 4) diff.Z = std::clamp(diff.Z + ((r & 32) ? 1 : -1), -maxdiff, maxdiff);
			}
			AActor* spawned = AActor::StaticSpawn(level, spawnclass, walker.pos + diff, ALLOW_REPLACE);
			if (spawned != nullptr)
			{
				if (source != nullptr) spawned->target = source;
				spawned->Angles.Yaw = angle;
				spawned->Angles.Pitch = pitch;
			}
			if (!walker.Advance(spacing)) break;
		}
	}
}
