#include "simulation/specials/effects/light_transfer.h"

#include "level/game_serializer.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"

IMPLEMENT_CLASS(DLightTransfer, false, false)
IMPLEMENT_CLASS(DWallLightTransfer, false, false)

void DLightTransfer::Construct(sector_t* source, int tag, bool floor)
{
	m_Source = source;
	m_TargetTag = tag;
	m_CopyFloor = floor;
	m_LastLight = source->lightlevel;
	DoTransfer(m_LastLight, tag, floor);
	const int plane = floor ? sector_t::floor : sector_t::ceiling;
	FSectorTagIterator it(Level->tagManager, tag);
	for (int index = it.Next(); index >= 0; index = it.Next())
	{
		Level->sectors[unsigned(index)].planes[plane].Flags |= sector_t::PLANEF_ABSLIGHTING;
	}
}

void DLightTransfer::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "lastlight", m_LastLight, nullptr);
	::Serialize(arc, "source", m_Source, nullptr);
	::Serialize(arc, "targettag", m_TargetTag, nullptr);
	::Serialize(arc, "copyfloor", m_CopyFloor, nullptr);
}

void DLightTransfer::Tick()
{
	// A transfer read from a damaged savegame may have lost its source.
	if (m_Source == nullptr)
	{
		Destroy();
		return;
	}
	if (m_Source->lightlevel == m_LastLight) return;
	m_LastLight = m_Source->lightlevel;
	DoTransfer(m_LastLight, m_TargetTag, m_CopyFloor);
}

void DLightTransfer::DoTransfer(int light, int tag, bool floor)
{
	const int plane = floor ? sector_t::floor : sector_t::ceiling;
	FSectorTagIterator it(Level->tagManager, tag);
	for (int index = it.Next(); index >= 0; index = it.Next())
	{
		Level->sectors[unsigned(index)].planes[plane].Light = light;
	}
}

namespace
{

// The sides of the line the transfer flags choose, those that exist.
template <class Visit>
void EachChosenSide(line_t& line, uint8_t flags, Visit&& visit)
{
	if ((flags & DWallLightTransfer::WLF_SIDE1) && line.sidedef[0] != nullptr) visit(line.sidedef[0]);
	if ((flags & DWallLightTransfer::WLF_SIDE2) && line.sidedef[1] != nullptr) visit(line.sidedef[1]);
}

}

void DWallLightTransfer::Construct(sector_t* source, int lineId, uint8_t flags)
{
	m_Source = source;
	m_TargetID = lineId;
	m_Flags = flags;
	m_LastLight = source->lightlevel;
	DoTransfer(m_LastLight, lineId, flags);
	const uint16_t sideFlags = WALLF_ABSLIGHTING | ((flags & WLF_NOFAKECONTRAST) ? WALLF_NOFAKECONTRAST : 0);
	FLineIdIterator it(Level->tagManager, lineId);
	for (int index = it.Next(); index >= 0; index = it.Next())
	{
		EachChosenSide(Level->lines[unsigned(index)], flags, [&](side_t* side) { side->Flags |= sideFlags; });
	}
}

void DWallLightTransfer::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "lastlight", m_LastLight, nullptr);
	::Serialize(arc, "source", m_Source, nullptr);
	::Serialize(arc, "targetid", m_TargetID, nullptr);
	::Serialize(arc, "flags", m_Flags, nullptr);
}

void DWallLightTransfer::Tick()
{
	if (m_Source == nullptr)
	{
		Destroy();
		return;
	}
	if (m_Source->lightlevel == m_LastLight) return;
	m_LastLight = m_Source->lightlevel;
	DoTransfer(m_LastLight, m_TargetID, m_Flags);
}

void DWallLightTransfer::DoTransfer(int light, int lineId, uint8_t flags)
{
	FLineIdIterator it(Level->tagManager, lineId);
	for (int index = it.Next(); index >= 0; index = it.Next())
	{
		EachChosenSide(Level->lines[unsigned(index)], flags, [&](side_t* side) { side->Light = int16_t(light); });
	}
}
