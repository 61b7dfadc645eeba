// Portal arithmetic on plain numbers.

#include "simulation/movement/movement_math.h"

#include <cmath>

#include "utility/dmath.h"

namespace
{

constexpr double DegreesToRadians = 0.017453292519943295;
constexpr double RadiansToDegrees = 57.29577951308232;

// 16.16 fixed point, truncated; values beyond the 32-bit range (which no map
// coordinate reaches) are clamped instead of overflowing the conversion.
int CoverageFixed(double value)
{
	const double fixed = value * 65536.;
	if (!(fixed > -2147483648.)) return INT32_MIN;
	if (fixed >= 2147483647.) return INT32_MAX;
	return int(fixed);
}

int64_t CoverageFixed64(double value)
{
	const double fixed = value * 65536.;
	if (!(std::fabs(fixed) < 9.0e18)) return 0;
	return int64_t(fixed);
}

int PartitionSide(const FCoveragePartition& partition, const FCoverageVertex& point)
{
	const int64_t value = int64_t(partition.dx) * (int64_t(point.y) - partition.y)
		+ int64_t(partition.dy) * (int64_t(partition.x) - point.x);
	return int32_t(value >> 32) > 0 ? 1 : 0;
}

bool OnPartition(const FCoveragePartition& partition, const FCoverageVertex& point)
{
	const double cross = -double(partition.dy) * (double(point.x) - partition.x)
		+ double(partition.dx) * (double(point.y) - partition.y);
	// 6 units of 1/65536 are the tolerance of the node builder's splits.
	return std::fabs(cross) / (double(partition.len) * 65536.) <= 6;
}

} // namespace

double PortalLineAngle(double dx, double dy)
{
	return dm_atan2(dy, dx) * RadiansToDegrees;
}

uint32_t PortalLineBAM(double dx, double dy)
{
	return DegreesToBAM(PortalLineAngle(dx, dy));
}

FPortalRotation PortalRotation(double originDX, double originDY, double destinationDX, double destinationDY)
{
	FPortalRotation rotation;
	rotation.angleDiff = PortalLineAngle(destinationDX, destinationDY) - PortalLineAngle(originDX, originDY) + 180;
	rotation.sinRot = dm_sin(rotation.angleDiff * DegreesToRadians);
	rotation.cosRot = dm_cos(rotation.angleDiff * DegreesToRadians);
	return rotation;
}

void LinkedPortalDisplacement(double originX1, double originY1, double destinationX2, double destinationY2,
	double& displacementX, double& displacementY)
{
	displacementX = destinationX2 - originX1;
	displacementY = destinationY2 - originY1;
}

void PortalTranslatePoint(double& x, double& y, double originX1, double originY1, double destinationX2,
	double destinationY2, const FPortalRotation& rotation)
{
	const double rx = x - originX1, ry = y - originY1;
	x = rx * rotation.cosRot - ry * rotation.sinRot + destinationX2;
	y = ry * rotation.cosRot + rx * rotation.sinRot + destinationY2;
}

void PortalRotateVector(double& vx, double& vy, const FPortalRotation& rotation)
{
	const double ox = vx, oy = vy;
	vx = ox * rotation.cosRot - oy * rotation.sinRot;
	vy = oy * rotation.cosRot + ox * rotation.sinRot;
}

double PortalTranslateDegrees(double degrees, double angleDiff)
{
	// Through the 32-bit binary angle, as every machine of a game rounds it.
	return DegreesToBAM(degrees + angleDiff) * 8.381903171539307e-8;
}

double FPortalPlane::HeightAt(double x, double y) const
{
	return (d + normalX * x + normalY * y) * negiC;
}

double PortalTranslateHeight(double z, const FPortalPlane& from, double originX1, double originY1,
	const FPortalPlane& to, double destinationX2, double destinationY2)
{
	return z - from.HeightAt(originX1, originY1) + to.HeightAt(destinationX2, destinationY2);
}

int PortalClipSide(double x, double y, const FPortalClipLine& line)
{
	const double value = (y - line.y1) * line.dx + (line.x1 - x) * line.dy;
	if (value > SideEpsilon) return 1;
	if (value < -SideEpsilon) return -1;
	return 0;
}

bool PortalClipLine(const FPortalClipLine& line, const FPortalClipLine& portal, double viewX, double viewY)
{
	const int b1 = PortalClipSide(line.x1, line.y1, portal);
	const int b2 = PortalClipSide(line.x2, line.y2, portal);
	if (b1 == 0 && b2 == 0)
	{
		return true;
	}
	const int f1 = b1 != 0 ? b1 : b2;
	const int f2 = b2 != 0 ? b2 : b1;
	if (f1 == 1 && f2 == 1)
	{
		return true;
	}
	if (f1 == -1 && f2 == -1)
	{
		return false;
	}
	const int v = PortalClipSide(viewX, viewY, line);
	const int p1 = PortalClipSide(portal.x1, portal.y1, line);
	const int p2 = PortalClipSide(portal.x2, portal.y2, line);
	if (v == (p1 != 0 ? p1 : p2))
	{
		return false;
	}
	return p1 == p2 || p1 == 0 || p2 == 0;
}

uint32_t PortalDisplacementHash(double x, double y)
{
	const uint64_t fixedY = uint64_t(CoverageFixed64(y));
	const uint64_t fixedX = uint64_t(CoverageFixed64(x) >> 8);
	return uint32_t(fixedY * 256 + fixedX);
}

FCoverageVertex CoverageOutlineVertex(double x, double y, double displacementX, double displacementY)
{
	return { CoverageFixed(x + displacementX), CoverageFixed(y + displacementY) };
}

FCoverageVertex CoverageOutlineCenter(const TArray<FCoverageVertex>& outline)
{
	if (outline.Size() == 0)
	{
		return {};
	}
	double sumx = 0, sumy = 0;
	for (const FCoverageVertex& point : outline)
	{
		sumx += point.x;
		sumy += point.y;
	}
	return { int(std::nearbyint(sumx / outline.Size())), int(std::nearbyint(sumy / outline.Size())) };
}

void SplitCoverageOutline(const FCoveragePartition& partition, const FCoverageVertex& center,
	const TArray<FCoverageVertex>& outline, TArray<FCoverageEdge> (&lists)[2])
{
	lists[0].Clear();
	lists[1].Clear();
	const int centerSide = PartitionSide(partition, center);
	for (unsigned k = 0; k < outline.Size(); k++)
	{
		const FCoverageVertex& a = outline[k];
		const FCoverageVertex& b = outline[(k + 1) % outline.Size()];
		const bool aOn = OnPartition(partition, a), bOn = OnPartition(partition, b);
		if (aOn && bOn)
		{
			lists[centerSide].Push({ a, b });
			continue;
		}
		if (aOn || bOn)
		{
			lists[PartitionSide(partition, aOn ? b : a)].Push({ a, b });
			continue;
		}
		const int sideA = PartitionSide(partition, a), sideB = PartitionSide(partition, b);
		if (sideA == sideB)
		{
			lists[sideA].Push({ a, b });
			continue;
		}
		const double den = double(partition.dy) * (double(b.x) - a.x) - double(partition.dx) * (double(b.y) - a.y);
		const double t = den == 0
			? -1
			: ((double(partition.x) - a.x) * partition.dy + (double(a.y) - partition.y) * partition.dx) / den;
		if (t < 0 || t > 1)
		{
			lists[sideA].Push({ a, b });
			continue;
		}
		const FCoverageVertex cut = { int(std::nearbyint(a.x + t * (double(b.x) - a.x) + 1.5e-8)),
			int(std::nearbyint(a.y + t * (double(b.y) - a.y) + 1.5e-8)) };
		lists[sideA].Push({ a, cut });
		lists[sideB].Push({ cut, b });
	}
}

void CoverageOutlineFromEdges(TArray<FCoverageVertex>& outline, const TArray<FCoverageEdge>& edges)
{
	for (unsigned i = 0; i < edges.Size(); i++)
	{
		outline.Push(edges[i].start);
		const FCoverageEdge& next = edges[(i + 1) % edges.Size()];
		if (!(next.start == edges[i].end))
		{
			outline.Push(edges[i].end);
		}
	}
}
