// The script methods of lines and sides: a line's portal and ids, and the
// placement, flags and colours of a side's three parts.

#include "level/level_locals.h"
#include "scripting/natives/native_adapter.h"
#include "scripting/vm/errors.h"

namespace linesidenatives
{

// A side has a top, a middle and a bottom part; another index would reach
// past them.
side_t::part& PartOf(side_t* self, int part)
{
	if (unsigned(part) > 2)
	{
		ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "part must be 0, 1 or 2");
	}
	return self->textures[part];
}

// The line's portal record, or null when its index leads to none of the
// level's portals.
const FLinePortal* PortalOf(const line_t* self)
{
	const FLevelLocals* level = self->frontsector != nullptr ? self->frontsector->Level : nullptr;
	if (level == nullptr || unsigned(self->portalindex) >= level->linePortals.Size())
	{
		return nullptr;
	}
	return &level->linePortals[unsigned(self->portalindex)];
}

bool IsLinePortal(line_t* self)
{
	const FLinePortal* portal = PortalOf(self);
	return portal != nullptr && (portal->mFlags & 0x02) != 0;
}

bool IsVisualPortal(line_t* self)
{
	const FLinePortal* portal = PortalOf(self);
	return portal != nullptr && (portal->mFlags & 0x01) != 0;
}

line_t* GetPortalDestination(line_t* self)
{
	const FLinePortal* portal = PortalOf(self);
	return portal != nullptr ? portal->mDestination : nullptr;
}

int GetPortalFlags(line_t* self)
{
	const FLinePortal* portal = PortalOf(self);
	return portal != nullptr ? portal->mFlags : 0;
}

int GetPortalAlignment(line_t* self)
{
	const FLinePortal* portal = PortalOf(self);
	return portal != nullptr ? portal->mAlign : 0;
}

int GetPortalType(line_t* self)
{
	const FLinePortal* portal = PortalOf(self);
	return portal != nullptr ? portal->mType : 0;
}

DVector2 GetPortalDisplacement(line_t* self)
{
	const FLinePortal* portal = PortalOf(self);
	return portal != nullptr ? portal->mDisplacement : DVector2();
}

double GetPortalAngleDiff(line_t* self)
{
	const FLinePortal* portal = PortalOf(self);
	return portal != nullptr ? portal->mAngleDiff : 0;
}

const FTagManager* TagsOf(const line_t* self)
{
	return self->frontsector != nullptr && self->frontsector->Level != nullptr ? &self->frontsector->Level->tagManager
																				 : nullptr;
}

int CountIDs(line_t* self)
{
	const FTagManager* tags = TagsOf(self);
	return tags != nullptr ? tags->CountLineIDs(self) : 0;
}

int GetID(line_t* self, int index)
{
	const FTagManager* tags = TagsOf(self);
	return tags != nullptr ? tags->GetLineID(self, index) : 0;
}

FTextureID GetTexture(side_t* self, int part) { return PartOf(self, part).texture; }
void SetTexture(side_t* self, int part, FTextureID texture) { PartOf(self, part).texture = texture; }
void SetTextureXOffset(side_t* self, int part, double offset) { PartOf(self, part).xOffset = offset; }
void AddTextureXOffset(side_t* self, int part, double delta) { PartOf(self, part).xOffset += delta; }
double GetTextureXOffset(side_t* self, int part) { return PartOf(self, part).xOffset; }
void SetTextureYOffset(side_t* self, int part, double offset) { PartOf(self, part).yOffset = offset; }
void AddTextureYOffset(side_t* self, int part, double delta) { PartOf(self, part).yOffset += delta; }
double GetTextureYOffset(side_t* self, int part) { return PartOf(self, part).yOffset; }

// A scale of 0 would make the texture infinitely wide; it means unscaled.
void SetTextureXScale(side_t* self, int part, double scale) { PartOf(self, part).xScale = scale == 0 ? 1 : scale; }
void MultiplyTextureXScale(side_t* self, int part, double factor) { PartOf(self, part).xScale *= factor; }
double GetTextureXScale(side_t* self, int part) { return PartOf(self, part).xScale; }
void SetTextureYScale(side_t* self, int part, double scale) { PartOf(self, part).yScale = scale == 0 ? 1 : scale; }
void MultiplyTextureYScale(side_t* self, int part, double factor) { PartOf(self, part).yScale *= factor; }
double GetTextureYScale(side_t* self, int part) { return PartOf(self, part).yScale; }

bool IsFrontSide(const side_t* self)
{
	return self->linedef->sidedef[0] == self;
}

vertex_t* V1(side_t* self)
{
	if (self->linedef == nullptr) return nullptr;
	return IsFrontSide(self) ? self->linedef->v1 : self->linedef->v2;
}

vertex_t* V2(side_t* self)
{
	if (self->linedef == nullptr) return nullptr;
	return IsFrontSide(self) ? self->linedef->v2 : self->linedef->v1;
}

int GetTextureFlags(side_t* self, int part) { return uint16_t(PartOf(self, part).flags); }

void ChangeTextureFlags(side_t* self, int part, int clear, int set)
{
	side_t::part& tier = PartOf(self, part);
	tier.flags = uint16_t((tier.flags & ~clear) | set);
}

void SetSpecialColor(side_t* self, int part, int which, int color, bool useOwn)
{
	if (unsigned(part) > 2 || unsigned(which) > 1) return;
	side_t::part& tier = self->textures[part];
	tier.SpecialColors[which] = (uint32_t(color) & 0xFFFFFF) | 0xFF000000u;
	tier.flags = useOwn ? (tier.flags | 0x08) : (tier.flags & ~0x08);
	self->Flags |= 0x100;
}

int GetAdditiveColor(side_t* self, int part)
{
	if (unsigned(part) > 2) return 0;
	const side_t::part& tier = self->textures[part];
	if (tier.flags & 0x10) return int(tier.AdditiveColor);
	// Without its own colour every part takes the sector's upper wall one.
	return self->sector != nullptr ? int(self->sector->AdditiveColors[2]) : 0;
}

void SetAdditiveColor(side_t* self, int part, int color)
{
	if (unsigned(part) > 2) return;
	self->textures[part].AdditiveColor = (uint32_t(color) & 0xFFFFFF) | 0xFF000000u;
}

void EnableAdditiveColor(side_t* self, int part, bool enable)
{
	if (unsigned(part) > 2) return;
	if (enable)
	{
		self->textures[part].flags |= 0x10;
		self->Flags |= 0x100;
	}
	else
	{
		// Other parts may still carry their own colours: the side keeps its mark.
		self->textures[part].flags &= ~0x10;
	}
}

void SetColorization(side_t* self, int part, FName name)
{
	if (unsigned(part) > 2) return;
	const TextureManipulation* found = TexMan.GetTextureManipulation(name);
	if (found == nullptr)
	{
		self->textures[part].TextureFx = TextureManipulation();
		return;
	}
	self->textures[part].TextureFx = *found;
	if (found->AddColor.a != 0)
	{
		self->Flags |= 0x100;
	}
}

}

VELMOR_NATIVE_METHOD(_Line, isLinePortal, linesidenatives::IsLinePortal)
VELMOR_NATIVE_METHOD(_Line, isVisualPortal, linesidenatives::IsVisualPortal)
VELMOR_NATIVE_METHOD(_Line, getPortalDestination, linesidenatives::GetPortalDestination)
VELMOR_NATIVE_METHOD(_Line, getPortalFlags, linesidenatives::GetPortalFlags)
VELMOR_NATIVE_METHOD(_Line, getPortalAlignment, linesidenatives::GetPortalAlignment)
VELMOR_NATIVE_METHOD(_Line, getPortalType, linesidenatives::GetPortalType)
VELMOR_NATIVE_METHOD(_Line, getPortalDisplacement, linesidenatives::GetPortalDisplacement)
VELMOR_NATIVE_METHOD(_Line, getPortalAngleDiff, linesidenatives::GetPortalAngleDiff)
VELMOR_NATIVE_METHOD(_Line, CountIDs, linesidenatives::CountIDs)
VELMOR_NATIVE_METHOD(_Line, GetID, linesidenatives::GetID)

VELMOR_NATIVE_METHOD(_Side, GetTexture, linesidenatives::GetTexture)
VELMOR_NATIVE_METHOD(_Side, SetTexture, linesidenatives::SetTexture)
VELMOR_NATIVE_METHOD(_Side, SetTextureXOffset, linesidenatives::SetTextureXOffset)
VELMOR_NATIVE_METHOD(_Side, AddTextureXOffset, linesidenatives::AddTextureXOffset)
VELMOR_NATIVE_METHOD(_Side, GetTextureXOffset, linesidenatives::GetTextureXOffset)
VELMOR_NATIVE_METHOD(_Side, SetTextureYOffset, linesidenatives::SetTextureYOffset)
VELMOR_NATIVE_METHOD(_Side, AddTextureYOffset, linesidenatives::AddTextureYOffset)
VELMOR_NATIVE_METHOD(_Side, GetTextureYOffset, linesidenatives::GetTextureYOffset)
VELMOR_NATIVE_METHOD(_Side, SetTextureXScale, linesidenatives::SetTextureXScale)
VELMOR_NATIVE_METHOD(_Side, MultiplyTextureXScale, linesidenatives::MultiplyTextureXScale)
VELMOR_NATIVE_METHOD(_Side, GetTextureXScale, linesidenatives::GetTextureXScale)
VELMOR_NATIVE_METHOD(_Side, SetTextureYScale, linesidenatives::SetTextureYScale)
VELMOR_NATIVE_METHOD(_Side, MultiplyTextureYScale, linesidenatives::MultiplyTextureYScale)
VELMOR_NATIVE_METHOD(_Side, GetTextureYScale, linesidenatives::GetTextureYScale)
VELMOR_NATIVE_METHOD(_Side, V1, linesidenatives::V1)
VELMOR_NATIVE_METHOD(_Side, V2, linesidenatives::V2)
VELMOR_NATIVE_METHOD(_Side, GetTextureFlags, linesidenatives::GetTextureFlags)
VELMOR_NATIVE_METHOD(_Side, ChangeTextureFlags, linesidenatives::ChangeTextureFlags)
VELMOR_NATIVE_METHOD(_Side, SetSpecialColor, linesidenatives::SetSpecialColor)
VELMOR_NATIVE_METHOD(_Side, GetAdditiveColor, linesidenatives::GetAdditiveColor)
VELMOR_NATIVE_METHOD(_Side, SetAdditiveColor, linesidenatives::SetAdditiveColor)
VELMOR_NATIVE_METHOD(_Side, EnableAdditiveColor, linesidenatives::EnableAdditiveColor)
VELMOR_NATIVE_METHOD(_Side, SetColorization, linesidenatives::SetColorization)
