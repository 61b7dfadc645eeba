// Prints the results of the portal arithmetic (translations through line
// portals, their rotation, displacements, the renderers' clip test and the
// coverage of moved outlines in a small BSP) as exact bits, one case a line.
// CTest builds it for this machine and for aarch64 and requires the two
// outputs to be identical: players on different machines move through the
// same portals in one game.

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "simulation/movement/movement_math.h"
#include "utility/dmath.h"

namespace
{

uint64_t Bits(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof(bits));
	return bits;
}

void PrintDoubles(const char* name, std::initializer_list<double> values)
{
	printf("%s", name);
	for (double value : values) printf(" %016" PRIx64, Bits(value));
	printf("\n");
}

// xorshift64*: fixed, simple and the same everywhere.
struct FRandomBits
{
	uint64_t state = 0x2545F4914F6CDD1Dull;
	uint64_t Next()
	{
		state ^= state >> 12;
		state ^= state << 25;
		state ^= state >> 27;
		return state * 0x2545F4914F6CDD1Dull;
	}
	// Uniform in [lo, hi).
	double Range(double lo, double hi) { return lo + (hi - lo) * (double(Next() >> 11) * 0x1.0p-53); }
	// Map coordinates as a map stores them: whole units, or 16.16 fractions.
	double Coordinate(double limit)
	{
		const double value = Range(-limit, limit);
		return (Next() & 1) ? std::floor(value) : std::floor(value * 65536) / 65536;
	}
};

struct FDelta
{
	double dx, dy;
};

// Axis-aligned, diagonal, steep and shallow lines, both ways round.
const FDelta LineDeltas[] = {
	{ 128, 0 }, { -128, 0 }, { 0, 128 }, { 0, -128 }, { 64, 64 }, { -64, 64 }, { 64, -64 }, { -64, -64 },
	{ 1, 1000 }, { 1000, 1 }, { -3, 7 }, { 250.5, -0.25 }, { 0.0000152587890625, 512 },
};

void Rotations(FRandomBits& random)
{
	for (const FDelta& origin : LineDeltas)
	{
		for (const FDelta& destination : LineDeltas)
		{
			const FPortalRotation rotation = PortalRotation(origin.dx, origin.dy, destination.dx, destination.dy);
			PrintDoubles("rotation", { origin.dx, origin.dy, destination.dx, destination.dy, rotation.angleDiff,
				rotation.sinRot, rotation.cosRot });
		}
		printf("bam %016" PRIx64 " %016" PRIx64 " %08" PRIx32 "\n", Bits(origin.dx), Bits(origin.dy),
			PortalLineBAM(origin.dx, origin.dy));
	}
	for (int i = 0; i < 100; i++)
	{
		const double odx = random.Coordinate(2048), ody = random.Coordinate(2048);
		const double ddx = random.Coordinate(2048), ddy = random.Coordinate(2048);
		const FPortalRotation rotation = PortalRotation(odx, ody, ddx, ddy);
		PrintDoubles("rotation", { odx, ody, ddx, ddy, rotation.angleDiff, rotation.sinRot, rotation.cosRot });
		printf("bam %016" PRIx64 " %016" PRIx64 " %08" PRIx32 "\n", Bits(odx), Bits(ody), PortalLineBAM(odx, ody));
	}
}

void Translations(FRandomBits& random)
{
	const FPortalRotation identity = { 0, 0, 1 };
	for (int i = 0; i < 150; i++)
	{
		const double odx = random.Coordinate(1024), ody = random.Coordinate(1024);
		const double ddx = random.Coordinate(1024), ddy = random.Coordinate(1024);
		const FPortalRotation rotation = i % 5 == 0 ? identity : PortalRotation(odx, ody, ddx, ddy);
		const double ox = random.Coordinate(32768), oy = random.Coordinate(32768);
		const double dx = random.Coordinate(32768), dy = random.Coordinate(32768);
		double x = ox + random.Range(-64, 64), y = oy + random.Range(-64, 64);
		PortalTranslatePoint(x, y, ox, oy, dx, dy, rotation);
		double vx = random.Range(-60, 60), vy = random.Range(-60, 60);
		PortalRotateVector(vx, vy, rotation);
		const double degrees = random.Range(-720, 720);
		PrintDoubles("translate", { ox, oy, dx, dy, x, y, vx, vy, degrees,
			PortalTranslateDegrees(degrees, rotation.angleDiff) });
	}
	const double angles[] = { 0, 90, 180, 270, 359.99999999, 360, -90, -0.0, 1e-9, 3600.5 };
	for (double degrees : angles)
	{
		for (double diff : { 0.0, 90.0, 180.0, -180.0, 45.5 })
		{
			PrintDoubles("angle", { degrees, diff, PortalTranslateDegrees(degrees, diff) });
		}
	}
}

FPortalPlane RandomPlane(FRandomBits& random, bool sloped, bool floor)
{
	const double height = random.Coordinate(4096);
	if (!sloped)
	{
		return floor ? FPortalPlane { 0, 0, -height, -1 } : FPortalPlane { 0, 0, height, 1 };
	}
	// A normal through the deterministic sine and cosine, as slope set-up makes it.
	const double pitch = random.Range(0.05, 0.7), yaw = random.Range(-3.1, 3.1);
	const double nx = dm_sin(pitch) * dm_cos(yaw), ny = dm_sin(pitch) * dm_sin(yaw), nz = dm_cos(pitch);
	return { nx, ny, -height * nz, -1 / nz };
}

void Heights(FRandomBits& random)
{
	for (int i = 0; i < 80; i++)
	{
		const bool floor = i & 1;
		const FPortalPlane from = RandomPlane(random, i % 3 == 0, floor);
		const FPortalPlane to = RandomPlane(random, i % 4 == 0, floor);
		const double ox = random.Coordinate(8192), oy = random.Coordinate(8192);
		const double dx = random.Coordinate(8192), dy = random.Coordinate(8192);
		const double z = random.Coordinate(2048);
		PrintDoubles("height", { from.normalX, from.normalY, from.d, to.normalX, to.normalY, to.d, z,
			PortalTranslateHeight(z, from, ox, oy, to, dx, dy) });
	}
}

void Displacements(FRandomBits& random)
{
	for (int i = 0; i < 60; i++)
	{
		const double ox = random.Coordinate(32768), oy = random.Coordinate(32768);
		const double dx = random.Coordinate(32768), dy = random.Coordinate(32768);
		double displacementX, displacementY;
		LinkedPortalDisplacement(ox, oy, dx, dy, displacementX, displacementY);
		printf("displacement %016" PRIx64 " %016" PRIx64 " %08" PRIx32 "\n", Bits(displacementX), Bits(displacementY),
			PortalDisplacementHash(displacementX, displacementY));
	}
	// Beyond the 16.16 range, where the 64-bit form wraps, and beyond that of
	// the 64-bit conversion.
	const double large[] = { 32768, -32768, 40000, -65536.5, 1e9, -1e9, 1e15, 1e300, -0.0, 0.0000152587890625 };
	for (double x : large)
	{
		for (double y : large)
		{
			printf("hash %016" PRIx64 " %016" PRIx64 " %08" PRIx32 "\n", Bits(x), Bits(y), PortalDisplacementHash(x, y));
		}
	}
}

FPortalClipLine ClipLine(double x1, double y1, double x2, double y2)
{
	return { x1, y1, x2, y2, x2 - x1, y2 - y1 };
}

// The order of a call's arguments is unspecified, and compilers for the two
// machines differ in it; draws are made one statement at a time.
FPortalClipLine RandomClipLine(FRandomBits& random)
{
	const double x1 = random.Coordinate(256), y1 = random.Coordinate(256);
	const double x2 = random.Coordinate(256), y2 = random.Coordinate(256);
	return ClipLine(x1, y1, x2, y2);
}

void Clipping(FRandomBits& random)
{
	for (int i = 0; i < 200; i++)
	{
		const FPortalClipLine portal = RandomClipLine(random);
		FPortalClipLine line;
		if (i % 4 == 0)
		{
			// Ends within a few 1/65536 of the portal line, where the tolerance decides.
			const double t1 = random.Range(-0.5, 1.5), t2 = random.Range(-0.5, 1.5);
			const double nudge = random.Range(-4, 4) / 65536 / 256;
			line = ClipLine(portal.x1 + t1 * portal.dx + nudge, portal.y1 + t1 * portal.dy,
				portal.x1 + t2 * portal.dx, portal.y1 + t2 * portal.dy - nudge);
		}
		else
		{
			line = RandomClipLine(random);
		}
		const double viewX = random.Coordinate(256), viewY = random.Coordinate(256);
		printf("clip %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %d %d %d\n", Bits(line.x1),
			Bits(line.y1), Bits(line.x2), Bits(line.y2), PortalClipSide(line.x1, line.y1, portal),
			PortalClipSide(line.x2, line.y2, portal), PortalClipLine(line, portal, viewX, viewY) ? 1 : 0);
	}
}

// A node record with node_t's fields, and a leaf that carries its number.
struct FGoldenNode
{
	int x, y, dx, dy;
	float len;
	void* children[2];
};

struct alignas(8) FGoldenLeaf
{
	int index;
};

void* AsChild(FGoldenLeaf& leaf)
{
	return reinterpret_cast<void*>(uintptr_t(&leaf) | 1);
}

int Fixed(double units)
{
	return int(units * 65536);
}

// A 512-unit square cut at x = 256; the right half at y = 256, the left half
// along its diagonal and then by a slanted partition with fractional ends.
struct FGoldenTree
{
	FGoldenLeaf leaves[5] = { { 0 }, { 1 }, { 2 }, { 3 }, { 4 } };
	FGoldenNode nodes[4];

	FGoldenTree()
	{
		nodes[0] = { Fixed(512), Fixed(256), Fixed(-256), 0, 256.f, { AsChild(leaves[0]), AsChild(leaves[1]) } };
		nodes[1] = { Fixed(37.5), Fixed(400.25), Fixed(100.125), Fixed(-33.75), float(std::sqrt(100.125 * 100.125 + 33.75 * 33.75)),
			{ AsChild(leaves[3]), AsChild(leaves[4]) } };
		nodes[2] = { 0, 0, Fixed(256), Fixed(256), float(std::sqrt(2.0 * 256 * 256)), { &nodes[1], AsChild(leaves[2]) } };
		nodes[3] = { Fixed(256), 0, 0, Fixed(512), 512.f, { &nodes[0], &nodes[2] } };
	}

	void* Root() { return &nodes[3]; }
};

void PrintOutline(const char* name, const TArray<FCoverageVertex>& outline)
{
	printf("%s", name);
	for (const FCoverageVertex& v : outline) printf(" %08x,%08x", unsigned(v.x), unsigned(v.y));
	printf("\n");
}

void Coverage(FRandomBits& random)
{
	FGoldenTree tree;
	const auto leafIndex = [](void* leaf) { return static_cast<const FGoldenLeaf*>(leaf)->index; };
	for (int i = 0; i < 120; i++)
	{
		// Squares, triangles and slivers, some with an edge on a partition.
		const double x = i % 6 == 0 ? 256 : random.Coordinate(512) * 0.5 + 256;
		const double y = random.Coordinate(512) * 0.5 + 256;
		const double size = random.Range(1, 300);
		double corners[4][2] = { { x, y }, { x, y + size }, { x + size, y + size }, { x + size, y } };
		const int count = i % 3 == 0 ? 3 : 4;
		if (i % 7 == 0)
		{
			corners[2][0] = x + 3.0 / 65536;
			corners[3][0] = x + 3.0 / 65536;
		}
		const double displacementX = random.Coordinate(300), displacementY = random.Coordinate(300);
		TArray<FCoverageVertex> outline;
		for (int c = 0; c < count; c++)
		{
			outline.Push(CoverageOutlineVertex(corners[c][0], corners[c][1], displacementX, displacementY));
		}
		const FCoverageVertex center = CoverageOutlineCenter(outline);
		TArray<int> collect;
		CollectCoverage<FGoldenNode>(tree.Root(), outline, center, leafIndex, collect);
		PrintOutline("outline", outline);
		printf("coverage %08x,%08x", unsigned(center.x), unsigned(center.y));
		for (int leaf : collect) printf(" %d", leaf);
		printf("\n");

		// The cuts themselves, against a slanted partition through the outline.
		const FCoveragePartition slant = { Fixed(x) + int(random.Next() % 65536), Fixed(y), Fixed(random.Range(-90, 90)),
			Fixed(random.Range(-90, 90)), float(random.Range(1, 128)) };
		TArray<FCoverageEdge> lists[2];
		SplitCoverageOutline(slant, center, outline, lists);
		for (const TArray<FCoverageEdge>& list : lists)
		{
			TArray<FCoverageVertex> side;
			CoverageOutlineFromEdges(side, list);
			PrintOutline("side", side);
		}
	}
}

} // namespace

int main()
{
	FRandomBits random;
	Rotations(random);
	Translations(random);
	Heights(random);
	Displacements(random);
	Clipping(random);
	Coverage(random);
	return 0;
}
