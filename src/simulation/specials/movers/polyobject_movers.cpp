#include "simulation/specials/movers/polyobject_movers.h"

#include <algorithm>
#include <cmath>

#include "level/game_serializer.h"
#include "level/interpolations.h"
#include "level/level_locals.h"
#include "level/sound_sequences.h"
#include "objects/garbage_collector.h"
#include "objects/serializer.h"
#include "simulation/specials/movers/sector_effect.h"
#include "simulation/specials/saturating_ints.h"
#include "utility/printf.h"

IMPLEMENT_CLASS(DPolyAction, false, true)

IMPLEMENT_POINTERS_START(DPolyAction)
	IMPLEMENT_POINTER(m_Interpolation)
IMPLEMENT_POINTERS_END
IMPLEMENT_CLASS(DRotatePoly, false, false)
IMPLEMENT_CLASS(DMovePoly, false, false)
IMPLEMENT_CLASS(DMovePolyTo, false, false)
IMPLEMENT_CLASS(DPolyDoor, false, false)

namespace
{

// The sound sequence type of polyobject doors and movers.
constexpr int SequenceDoor = 1;

void StartPolySequence(FPolyObj* poly, int mode)
{
	SN_StartSequence(poly, poly->seqType, SequenceDoor, mode, false);
}

// The offset of one tic at speed in the direction: table cosine and sine.
DVector2 StepOf(DAngle angle, double speed)
{
	return { speed * angle.Cos(), speed * angle.Sin() };
}

double SignOf(double value)
{
	return value < 0 ? -1. : 1.;
}

// One tic of a straight move: the mover ends once its distance is used up,
// and the step before the last is shortened by lastStep (given the shortened
// speed) so that the move ends exactly where it should.
template <class ShortenLastStep>
void MoveStep(DPolyAction& mover, const DVector2& velocity, ShortenLastStep lastStep)
{
	FPolyObj* poly = mover.m_PolyObj;
	if (poly == nullptr || !poly->MovePolyobj(velocity)) return;
	const double step = std::fabs(mover.m_Speed);
	mover.m_Dist -= step;
	if (mover.m_Dist <= 0)
	{
		mover.Stop();
	}
	else if (mover.m_Dist < step)
	{
		mover.m_Speed = mover.m_Dist * SignOf(mover.m_Speed);
		lastStep(mover.m_Speed);
	}
	poly->UpdateLinks();
}

// A vector stored as an array of two numbers; an array read back with more
// elements gives only the first two.
void SerializePair(FSerializer& arc, const char* key, DVector2& value)
{
	if (!arc.BeginArray(key)) return;
	if (arc.isWriting())
	{
		Serialize(arc, nullptr, value.X, (double*)nullptr);
		Serialize(arc, nullptr, value.Y, (double*)nullptr);
	}
	else
	{
		const unsigned size = std::min(arc.ArraySize(), 2u);
		double values[2] = { value.X, value.Y };
		for (unsigned i = 0; i < size; i++) Serialize(arc, nullptr, values[i], (double*)nullptr);
		value = { values[0], values[1] };
	}
	arc.EndArray();
}

// Whether a polyobject may take a new mover: not while one drives it or a
// door left it blocked, unless the start overrides.
bool MayStart(FPolyObj* poly, bool overRide)
{
	return overRide || (GC::ReadBarrier(poly->specialdata) == nullptr && !poly->bBlocked);
}

template <class T, class... Args>
T* AttachMover(FLevelLocals* level, FPolyObj* poly, Args&&... args)
{
	T* mover = SpawnLevelThinker<T>(level, STAT_POLYACTION, poly, std::forward<Args>(args)...);
	if (mover != nullptr) poly->specialdata = mover;
	return mover;
}

// Very fast movers are not interpolated: they arrive within two tics.
void DropInterpolationWhenFast(DPolyAction* mover, double distance, double speed)
{
	if (distance / speed <= 2) mover->StopInterpolation();
}

}

// DPolyAction

void DPolyAction::Construct(FPolyObj* polyNum)
{
	m_PolyObj = polyNum;
	m_Speed = 0;
	m_Dist = 0;
	m_Interpolation = nullptr;
	SetInterpolation();
}

void DPolyAction::SerializeAction(FSerializer& arc)
{
	DThinker::Serialize(arc);
	::Serialize(arc, "polyobj", m_PolyObj, (FPolyObj**)nullptr);
	::Serialize(arc, "speed", m_Speed, (double*)nullptr);
	::Serialize(arc, "dist", m_Dist, (double*)nullptr);
	SerializeInterpolation(arc, "interpolation", m_Interpolation);
	// A savegame from before interpolations were saved names none.
	if (arc.isReading() && m_PolyObj != nullptr && m_Interpolation == nullptr) SetInterpolation();
}

void DPolyAction::Serialize(FSerializer& arc)
{
	SerializeAction(arc);
}

void DPolyAction::OnDestroy()
{
	if (m_PolyObj != nullptr && m_PolyObj->specialdata == this) m_PolyObj->specialdata = nullptr;
	StopInterpolation();
	Super::OnDestroy();
}

void DPolyAction::SetInterpolation()
{
	if (m_PolyObj != nullptr && m_Interpolation == nullptr) m_Interpolation = m_PolyObj->SetInterpolation();
}

void DPolyAction::StopInterpolation()
{
	ReleaseInterpolation(m_Interpolation);
}

void DPolyAction::Stop()
{
	SN_StopSequence(m_PolyObj);
	Destroy();
}

// DRotatePoly

void DRotatePoly::Tick()
{
	if (m_PolyObj == nullptr) return;
	if (m_Dist != -1 && m_Dist < std::fabs(m_Speed)) m_Speed = m_Dist * SignOf(m_Speed);
	if (!m_PolyObj->RotatePolyobj(m_Speed)) return;
	if (m_Dist == -1) return;
	m_Dist -= std::fabs(m_Speed);
	if (m_Dist == 0)
	{
		SN_StopSequence(m_PolyObj);
		Destroy();
	}
}

// DMovePoly

void DMovePoly::Construct(FPolyObj* polyNum)
{
	DPolyAction::Construct(polyNum);
	m_Angle = 0;
	m_Speedv = { 0, 0 };
}

void DMovePoly::Serialize(FSerializer& arc)
{
	SerializeAction(arc);
	::Serialize(arc, "angle", m_Angle, (double*)nullptr);
	SerializePair(arc, "speedv", m_Speedv);
}

void DMovePoly::Tick()
{
	MoveStep(*this, m_Speedv, [this](double speed) { m_Speedv = StepOf(DAngle::fromDeg(m_Angle), speed); });
}

// DMovePolyTo

void DMovePolyTo::Construct(FPolyObj* polyNum)
{
	DPolyAction::Construct(polyNum);
	m_Speedv = { 0, 0 };
	m_Target = { 0, 0 };
}

void DMovePolyTo::Serialize(FSerializer& arc)
{
	SerializeAction(arc);
	SerializePair(arc, "speedv", m_Speedv);
	SerializePair(arc, "target", m_Target);
}

void DMovePolyTo::Tick()
{
	// The last step lands exactly on the target.
	MoveStep(*this, m_Speedv,
		[this](double) { m_Speedv = { m_Target.X - m_PolyObj->StartSpot.X, m_Target.Y - m_PolyObj->StartSpot.Y }; });
}

// DPolyDoor

void DPolyDoor::Construct(FPolyObj* polyNum, podoortype_t type)
{
	DMovePoly::Construct(polyNum);
	m_Type = type;
	m_Close = false;
	m_Direction = 0;
	m_TotalDist = 0;
	m_Tics = 0;
	m_WaitTics = 0;
}

void DPolyDoor::Serialize(FSerializer& arc)
{
	DMovePoly::Serialize(arc);
	int type = m_Type;
	::Serialize(arc, "type", type, (int*)nullptr);
	m_Type = podoortype_t(type);
	::Serialize(arc, "direction", m_Direction, (double*)nullptr);
	::Serialize(arc, "totaldist", m_TotalDist, (double*)nullptr);
	::Serialize(arc, "tics", m_Tics, (int*)nullptr);
	::Serialize(arc, "waittics", m_WaitTics, (int*)nullptr);
	::Serialize(arc, "close", m_Close, (bool*)nullptr);
}

void DPolyDoor::Tick()
{
	if (m_PolyObj == nullptr) return;
	if (m_Tics != 0)
	{
		if (CountDown(m_Tics)) StartPolySequence(m_PolyObj, m_Close ? 1 : 0);
		return;
	}
	if (m_Type == PODOOR_SLIDE) TickSlide();
	else if (m_Type == PODOOR_SWING) TickSwing();
}

void DPolyDoor::TickSlide()
{
	if (m_Dist <= 0 || m_PolyObj->MovePolyobj(m_Speedv))
	{
		m_Dist -= std::fabs(m_Speed);
		if (m_Dist > 0)
		{
			m_PolyObj->UpdateLinks();
			return;
		}
		SN_StopSequence(m_PolyObj);
		if (m_Close)
		{
			Destroy();
		}
		else if (m_WaitTics >= 0)
		{
			m_Dist = m_TotalDist;
			m_Close = true;
			m_Tics = m_WaitTics;
			m_Direction = -m_Direction;
			m_Speedv = { -m_Speedv.X, -m_Speedv.Y };
		}
		else
		{
			// Open for good: nothing but an overriding move starts on it.
			m_PolyObj->bBlocked = true;
			Destroy();
		}
		m_PolyObj->UpdateLinks();
		return;
	}
	// A crushing door keeps pushing; a closing one goes back the way it
	// came so as not to trap what is in the way.
	if (m_PolyObj->crush != 0 || !m_Close) return;
	m_Dist = m_TotalDist - m_Dist;
	m_Direction = -m_Direction;
	m_Speedv = { -m_Speedv.X, -m_Speedv.Y };
	m_Close = false;
	StartPolySequence(m_PolyObj, 0);
}

void DPolyDoor::TickSwing()
{
	if (m_Dist <= 0 || m_PolyObj->RotatePolyobj(m_Speed))
	{
		m_Dist -= std::fabs(m_Speed);
		if (m_Dist > 0) return;
		SN_StopSequence(m_PolyObj);
		if (m_Close)
		{
			Destroy();
		}
		else if (m_WaitTics >= 0)
		{
			m_Dist = m_TotalDist;
			m_Close = true;
			m_Tics = m_WaitTics;
			m_Speed = -m_Speed;
		}
		else
		{
			m_PolyObj->bBlocked = true;
			Destroy();
		}
		return;
	}
	if (m_PolyObj->crush != 0 || !m_Close) return;
	m_Dist = m_TotalDist - m_Dist;
	m_Speed = -m_Speed;
	m_Close = false;
	StartPolySequence(m_PolyObj, 0);
}

// Starters

bool EV_RotatePoly(FLevelLocals* level, line_t*, int polyNum, int speed, int byteAngle, int direction, bool overRide)
{
	FPolyObj* poly = PO_GetPolyobj(level, polyNum);
	if (poly == nullptr)
	{
		Printf("EV_RotatePoly: Invalid polyobj num: %d\n", polyNum);
		return false;
	}
	// 0 is a whole turn, 255 a turn that never ends.
	const double distance = byteAngle == 0 ? 360. : byteAngle == 255 ? -1. : byteAngle * (90. / 64);
	FPolyMirrorIterator mirrors(poly);
	bool started = false;
	while ((poly = mirrors.NextMirror()) != nullptr)
	{
		if (!MayStart(poly, overRide) || poly->PortalLevel == 2) break;
		auto* mover = AttachMover<DRotatePoly>(level, poly);
		if (mover == nullptr) break;
		poly->bBlocked = false;
		mover->m_Dist = distance;
		mover->m_Speed = double(speed) * direction * (90. / 512);
		StartPolySequence(poly, 0);
		direction = -direction;
		started = true;
	}
	return started;
}

bool EV_MovePoly(FLevelLocals* level, line_t*, int polyNum, double speed, DAngle angle, double dist, bool overRide)
{
	FPolyObj* poly = PO_GetPolyobj(level, polyNum);
	if (poly == nullptr)
	{
		Printf("EV_MovePoly: Invalid polyobj num: %d\n", polyNum);
		return false;
	}
	FPolyMirrorIterator mirrors(poly);
	bool started = false;
	while ((poly = mirrors.NextMirror()) != nullptr)
	{
		if (!MayStart(poly, overRide)) break;
		auto* mover = AttachMover<DMovePoly>(level, poly);
		if (mover == nullptr) break;
		poly->bBlocked = false;
		mover->m_Dist = dist;
		mover->m_Speed = speed;
		mover->m_Angle = angle.Degrees();
		mover->m_Speedv = StepOf(angle, speed);
		StartPolySequence(poly, 0);
		DropInterpolationWhenFast(mover, dist, speed);
		// Mirrors move the opposite way.
		angle += DAngle::fromDeg(180);
		started = true;
	}
	return started;
}

bool EV_MovePolyTo(FLevelLocals* level, line_t*, int polyNum, double speed, const DVector2& targ, bool overRide)
{
	FPolyObj* poly = PO_GetPolyobj(level, polyNum);
	if (poly == nullptr)
	{
		Printf("EV_MovePolyTo: Invalid polyobj num: %d\n", polyNum);
		return false;
	}
	const TVector2<double> offset(targ.X - poly->StartSpot.X, targ.Y - poly->StartSpot.Y);
	const double distance = offset.Length();
	TVector2<double> direction = distance > 0 ? offset / distance : TVector2<double>(0, 0);
	FPolyMirrorIterator mirrors(poly);
	bool started = false;
	while ((poly = mirrors.NextMirror()) != nullptr)
	{
		if (!MayStart(poly, overRide)) break;
		auto* mover = AttachMover<DMovePolyTo>(level, poly);
		if (mover == nullptr) break;
		poly->bBlocked = false;
		mover->m_Dist = distance;
		mover->m_Speed = speed;
		mover->m_Speedv = { direction.X * speed, direction.Y * speed };
		mover->m_Target = { poly->StartSpot.X + direction.X * distance, poly->StartSpot.Y + direction.Y * distance };
		StartPolySequence(poly, 0);
		DropInterpolationWhenFast(mover, distance, speed);
		direction = -direction;
		started = true;
	}
	return started;
}

bool EV_OpenPolyDoor(FLevelLocals* level, line_t*, int polyNum, double speed, DAngle angle, int delay,
	double distance, podoortype_t type)
{
	FPolyObj* poly = PO_GetPolyobj(level, polyNum);
	if (poly == nullptr)
	{
		Printf("EV_OpenPolyDoor: Invalid polyobj num: %d\n", polyNum);
		return false;
	}
	FPolyMirrorIterator mirrors(poly);
	double swingSign = 1;
	bool started = false;
	while ((poly = mirrors.NextMirror()) != nullptr)
	{
		// Doors never override.
		if (!MayStart(poly, false)) break;
		if (type == PODOOR_SWING && poly->PortalLevel == 2) break;
		auto* door = AttachMover<DPolyDoor>(level, poly, type);
		if (door == nullptr) break;
		if (type == PODOOR_SLIDE)
		{
			door->m_WaitTics = delay;
			door->m_Speed = speed;
			door->m_Dist = door->m_TotalDist = distance;
			door->m_Direction = angle.Degrees();
			door->m_Speedv = StepOf(angle, speed);
			angle += DAngle::fromDeg(180);
		}
		else if (type == PODOOR_SWING)
		{
			door->m_WaitTics = delay;
			door->m_Direction = swingSign;
			door->m_Speed = speed * swingSign * (90. / 64) / 8;
			door->m_Dist = door->m_TotalDist = angle.Degrees();
			swingSign = -swingSign;
		}
		StartPolySequence(poly, 0);
		started = true;
	}
	return started;
}

bool EV_StopPoly(FLevelLocals* level, int polyNum)
{
	FPolyObj* poly = PO_GetPolyobj(level, polyNum);
	if (poly == nullptr) return false;
	DThinker* mover = GC::ReadBarrier(poly->specialdata);
	if (auto* action = dynamic_cast<DPolyAction*>(mover)) action->Stop();
	else poly->specialdata = nullptr;
	return true;
}

bool PO_Busy(FLevelLocals* level, int polyNum)
{
	FPolyObj* poly = PO_GetPolyobj(level, polyNum);
	return poly != nullptr && GC::ReadBarrier(poly->specialdata) != nullptr;
}
