#include "render/software/render_voxel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "draw2d/frame_buffer.h"
#include "level/mapload/map_records.h"
#include "models/voxels.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_args.h"
#include "render/software/render_memory.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "render/software/visible_sprite_list.h"
#include "textures/palette.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/viewpoint.h"

namespace swrenderer
{

namespace
{

// Integer division that gives 0 for a zero divisor, as the fixed-point
// steps below expect of a degenerate scale.
int64_t Divide(int64_t a, int64_t b)
{
	return b == 0 ? 0 : a / b;
}

int32_t RoundInt(double value)
{
	return int32_t(DM_RoundToLow32(value));
}

int32_t ClampToInt32(double value)
{
	if (!(value == value))
		return 0;
	return int32_t(std::clamp(std::nearbyint(value), double(INT32_MIN), double(INT32_MAX)));
}

int Sign(int value)
{
	return (value > 0) - (value < 0);
}

}

void PrepareVoxelPalette(FVoxel* voxel)
{
	std::call_once(voxel->remapOnce, [voxel] { voxel->Remap(); });
}

void PrepareVoxelBgra(FVoxel* voxel)
{
	std::call_once(voxel->bgraOnce, [voxel] { voxel->CreateBgraSlabData(); });
}

void RenderVoxel::Project(RenderThread* thread, AActor* thing, TVector3<double> pos, FVoxelDef* voxel,
	const TVector2<double>& spriteScale, int renderflags, WaterFakeSide fakeside, F3DFloor* fakefloor,
	F3DFloor* fakeceiling, sector_t* /*current_sector*/, int lightlevel, bool foggy, FDynamicColormap* basecolormap)
{
	if (voxel == nullptr || voxel->Voxel == nullptr || voxel->Voxel->NumMips <= 0)
		return;
	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	RenderPortal* portal = thread->portal.get();

	const double tX = pos.X - vp.Pos.X;
	const double tY = pos.Y - vp.Pos.Y;
	const double tz = tX * vp.TanCos + tY * vp.TanSin;
	double tx = tX * vp.Sin - tY * vp.Cos;
	if (portal->viewMirrorFlags & 0x1)
		tx = -tx;
	if (std::fabs(tx) / 128 > std::fabs(tz))
		return;

	const double floorClip = thing != nullptr ? thing->Floorclip : 0;
	const FVoxelMipLevel& mip = voxel->Voxel->Mips[0];
	const double scaleZ = spriteScale.Y * voxel->Scale;
	const double top = pos.Z + mip.Pivot.Z * scaleZ - floorClip;
	const double bottom = pos.Z + (mip.Pivot.Z - mip.SizeZ) * scaleZ;
	if (!(top > bottom))
		return;

	sector_t* heightSector = nullptr;
	if (HiddenByHeightSector(thing, pos, top, bottom, fakeside, heightSector))
		return;

	RenderVoxel* sprite = thread->frameMemory->NewObject<RenderVoxel>();
	sprite->portalUniq = portal->portalUniq;
	sprite->firstColumn = int16_t(portal->windowLeft);
	sprite->endColumn = int16_t(portal->windowRight);
	sprite->voxelXScale = int32_t(spriteScale.X * 65536 * voxel->Scale);
	sprite->screenYScale = float(scaleZ);
	sprite->bottomZ = float(bottom);
	sprite->topZ = float(top);
	sprite->floorClipTexels = floorClip;
	sprite->viewDepth = float(tz);
	sprite->inverseDepth = float(1.0 / tz);
	sprite->viewDeltaX = float(tX);
	sprite->viewDeltaY = float(tY);

	double angle = (thing != nullptr ? thing->Angles.Yaw.Degrees() : 0.0) + voxel->AngleOffset;
	const int spin = thing != nullptr && (thing->flags & MF_DROPPED) ? voxel->DroppedSpin : voxel->PlacedSpin;
	if (spin != 0)
	{
		const double frameTime = activeFrameBuffer != nullptr ? double(activeFrameBuffer->frameTime) : 0.0;
		angle -= spin * frameTime * 0.001;
	}
	sprite->voxelAngle = angle;
	sprite->worldPos = TVector3<float>(float(pos.X + voxel->xoffset), float(pos.Y + voxel->yoffset),
		float(pos.Z - floorClip + voxel->zoffset));
	sprite->voxelViewPos = TVector3<float>(float(vp.Pos.X), float(vp.Pos.Y), float(vp.Pos.Z));
	sprite->voxelViewYaw = float(vp.Angles.Yaw.Degrees());
	sprite->heightSector = heightSector;
	sprite->waterSide = fakeside;
	sprite->fake3DFloor = fakefloor;
	sprite->fake3DCeiling = fakeceiling;
	sprite->spriteSector = thing != nullptr ? thing->Sector : nullptr;
	uint16_t flags = uint16_t(renderflags & (RF_XFLIP | RF_YFLIP | RF_FULLBRIGHT));
	const bool bright = thing != nullptr && (thing->flags5 & MF5_BRIGHT) != 0;
	if (bright)
		flags |= SpriteFullBright;
	sprite->spriteFlags = flags;
	sprite->style = thing != nullptr ? thing->RenderStyle : LegacyRenderStyles[STYLE_Normal];
	sprite->alphaF = thing != nullptr ? float(thing->Alpha) : 1.0f;
	sprite->voxelTranslation = thing != nullptr ? thing->Translation : 0;
	sprite->voxelFillColor = thing != nullptr ? thing->fillcolor : 0;
	sprite->voxelMirrored = (portal->viewMirrorFlags & 0x1) != 0;
	sprite->voxelModel = voxel->Voxel;
	sprite->isFoggy = foggy;

	FDynamicColormap* colormap = basecolormap;
	if (sprite->style == LegacyRenderStyles[STYLE_Add] && colormap != nullptr && (colormap->fadeColor & 0xFFFFFF) != 0)
		colormap = GetSpecialLights(colormap->lightColor, 0, colormap->desaturation);
	const bool fullbright = !foggy && (sprite->spriteFlags & SpriteFullBright);
	sprite->light.SetColormap(thread, tz, lightlevel, foggy, colormap, fullbright, InvertsColormap(sprite->style),
		(sprite->style.flags & STYLEF_FadeToBlack) != 0, false, false);

	SpriteDrawerArgs drawerargs;
	if (!drawerargs.SetStyle(viewport, sprite->style, sprite->alphaF,
			FTranslationID::fromInt(int(sprite->voxelTranslation)), sprite->voxelFillColor, sprite->light))
		return;

	sprite->DrawVoxel(thread, drawerargs, sprite->voxelViewPos, sprite->voxelViewYaw, sprite->worldPos,
		sprite->voxelAngle, sprite->voxelXScale, int(sprite->screenYScale * 65536), sprite->voxelModel, nullptr,
		nullptr, 0, 0, DVF_FIND_X1X2 | (sprite->voxelMirrored ? DVF_MIRRORED : 0));

	if (sprite->firstColumn < sprite->endColumn)
		thread->spriteList->Push(sprite);
}

void RenderVoxel::Render(RenderThread* thread, int16_t* clipBottom, int16_t* clipTop, int minZ, int maxZ,
	Fake3DTranslucent /*clip3DFloor*/)
{
	SpriteDrawerArgs drawerargs;
	if (!drawerargs.SetStyle(thread->viewport.get(), style, alphaF, FTranslationID::fromInt(int(voxelTranslation)),
			voxelFillColor, light))
		return;
	DrawVoxel(thread, drawerargs, voxelViewPos, voxelViewYaw, worldPos, voxelAngle, voxelXScale,
		int(screenYScale * 65536), voxelModel, clipTop, clipBottom, minZ, maxZ, voxelMirrored ? DVF_MIRRORED : 0);
}

void RenderVoxel::DrawVoxel(RenderThread* thread, SpriteDrawerArgs& drawerargs, const TVector3<float>& viewPos,
	float viewYaw, const TVector3<float>& modelPos, double modelYaw, int xScale, int yScale, FVoxel* voxel,
	const int16_t* clipTop, const int16_t* clipBottom, int minZ, int maxZ, int flags)
{
	if (voxel == nullptr || voxel->NumMips <= 0)
		return;
	if (xScale < 768 || yScale < 768)
		return;
	RenderViewport* viewport = thread->viewport.get();

	int32_t ax = xScale / 768;
	int32_t ay = yScale / 768;

	const int32_t vx = RoundInt(viewPos.X * 16.0);
	const int32_t vy = RoundInt(-viewPos.Y * 16.0);
	const int32_t vz = RoundInt(-viewPos.Z * 256.0);
	const int32_t mx = RoundInt(modelPos.X * 16.0);
	const int32_t my = RoundInt(-modelPos.Y * 16.0);
	const int32_t mz = RoundInt(-modelPos.Z * 256.0);
	const int32_t dx = mx - vx;
	const int32_t dy = my - vy;

	const uint32_t viewAngle = DegreesToBAM(double(viewYaw));
	int32_t c = int32_t(float(fasttrig.cos(viewAngle)) * 65536.0f);
	int32_t s = int32_t(-float(fasttrig.sin(viewAngle)) * 65536.0f);
	const int32_t c4 = c >> 2;
	const int32_t s4 = s >> 2;
	const uint32_t modelAngle = DegreesToBAM(modelYaw);
	int32_t mc = int32_t(fasttrig.cos(modelAngle) * 65536.0) >> 2;
	int32_t ms = int32_t(-fasttrig.sin(modelAngle) * 65536.0) >> 2;

	// The mip level: halve the detail per doubling of the distance beyond
	// the focal length.
	uint32_t i = uint32_t(std::llabs((int64_t(dx) * c4 + int64_t(dy) * s4) >> 6));
	i = uint32_t(Divide(int64_t(uint32_t(i << 6)), int64_t(uint32_t(std::min(ax, ay)))));
	const uint32_t limit = uint32_t(RoundInt(viewport->focalLengthX * 8192));
	int k = 0;
	while (i >= limit && k < voxel->NumMips)
	{
		i >>= 1;
		k++;
	}
	if (k >= voxel->NumMips)
		k = voxel->NumMips - 1;
	const FVoxelMipLevel& mip = voxel->Mips[k];
	if (mip.GetSlabData(false) == nullptr || mip.OffsetX == nullptr || mip.OffsetXY == nullptr)
		return;

	// The focal length here comes from the unwidened field of view, so the
	// columns scale by the wide centre column, as the world's do by the
	// centre column over the widened focal tangent.
	const int32_t W = viewport->viewWindow.CenterXScaled;
	const int32_t xd = int32_t(W * (409.6 * viewport->yAspectMul));
	ax = int32_t(uint32_t(ax) << (k + 8));
	ay = int32_t(uint32_t(ay) << (k + 8));
	const int32_t zs = int32_t(Divide(int64_t(ay) << 16, int32_t(viewport->baseYAspectMul * 65536)));
	ax = int32_t(Divide(int64_t(int32_t(ax / viewport->yAspectMul)) * xd, int64_t(W) << 9));
	ay = int32_t(Divide(((int64_t(viewport->fixedFocalLength) * xd) >> 16) * ay, int64_t(W) << 9));
	const int32_t rx = int32_t(Divide(int64_t(1) << 30, ax));
	const int32_t ry = int32_t(Divide(int64_t(1) << 30, ay));

	const int32_t px = int32_t(mip.Pivot.X * 256);
	const int32_t py = int32_t(mip.Pivot.Y * 256);
	const int32_t qx = int32_t((int64_t(vx - mx) * rx) >> 16);
	const int32_t qy = int32_t((int64_t(vy - my) * rx) >> 16);
	const int32_t backX = (int32_t((int64_t(qx) * mc + int64_t(qy) * ms) >> 10) + px) >> 8;
	const int32_t backY = (int32_t((int64_t(qy) * mc - int64_t(qx) * ms) >> 10) + py) >> 8;
	const int32_t cbX = std::clamp(backX, 0, mip.SizeX - 1);
	const int32_t cbY = std::clamp(backY, 0, mip.SizeY - 1);

	if ((std::abs(vz - mz) >> 10) >= std::abs(zs))
		return;

	ms = int32_t((int64_t(ms) * ax) >> 14);
	mc = int32_t((int64_t(mc) * ax) >> 14);
	c = int32_t((int64_t(c4) * ry) >> 16);
	s = int32_t((int64_t(s4) * ry) >> 16);
	const int32_t gx = int32_t((int64_t(ms) * c - int64_t(mc) * s) >> 10);
	const int32_t gy = int32_t((int64_t(c) * mc + int64_t(s) * ms) >> 10);

	// The per-cell steps come from the thread's frame memory: render threads
	// take no global allocator lock per model.
	const int tableSize = std::max(mip.SizeX, mip.SizeY) + 1;
	int32_t* GX = thread->frameMemory->AllocArray<int32_t>(tableSize * 2);
	int32_t* GY = GX + tableSize;
	for (int index = 0; index < tableSize; index++)
	{
		GX[index] = int32_t(uint32_t(index) * uint32_t(gx));
		GY[index] = int32_t(uint32_t(index) * uint32_t(gy));
	}

	const bool bgra = !drawerargs.needsPaletteInput && viewport->RenderTargetIsBgra();
	if (bgra)
		PrepareVoxelBgra(voxel);
	else
		PrepareVoxelPalette(voxel);
	const uint8_t* slabBase = mip.GetSlabData(true);
	const uint32_t* bgraBase = bgra && mip.BgraSlabs.Size() > 0 ? mip.BgraSlabs.Data() : nullptr;
	if (bgra && bgraBase == nullptr)
		return;

	const bool measure = (flags & DVF_FIND_X1X2) != 0;
	const bool mirrored = (flags & DVF_MIRRORED) != 0;
	int minLeft = endColumn;
	int maxRight = firstColumn;
	VoxelBlock* blocks = nullptr;
	int blockCount = 0;
	if (!measure)
		blocks = thread->frameMemory->AllocArray<VoxelBlock>(BlockBatch);

	const int32_t ox = dx - int32_t((int64_t(px) * mc - int64_t(py) * ms) >> 18);
	const int32_t oy = dy - int32_t((int64_t(ms) * px + int64_t(mc) * py) >> 18);
	const int32_t startX = int32_t(uint32_t(oy) * uint32_t(c) - uint32_t(ox) * uint32_t(s));
	const int32_t startY = int32_t(uint32_t(oy) * uint32_t(s) + uint32_t(ox) * uint32_t(c));

	const int32_t eyeRow = int32_t(Divide(int64_t(vz - mz) << 21, (int64_t(zs) * 0xE800) >> 16))
		+ int32_t(mip.Pivot.Z * 256) * 128;

	const int64_t nearLimit = int64_t(W) * 2100;
	const int32_t half = (std::abs(gx) + std::abs(gy)) >> 1;
	minZ >>= k;
	maxZ >>= k;
	const int32_t F = viewport->fixedFocalLength;
	const int cx = viewport->viewWindow.CenterX;
	const int cy = viewport->viewWindow.CenterY;
	const int viewWidth = ViewWidth;

	int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	static const int passes[8][4] = {
		{ 0, 0, 1, 1 }, { -1, 0, -1, 1 }, { 0, -1, 1, -1 }, { -1, -1, -1, -1 },
		{ 0, -2, 1, 2 }, { -1, -2, -1, 2 }, { -2, 0, 2, 1 }, { -2, -1, 2, -1 },
	};
	for (int pass = 0; pass < 8; pass++)
	{
		auto start = [&](int code, int last, int held) { return code == -1 ? last : (code == -2 ? held : 0); };
		const int xs = start(passes[pass][0], mip.SizeX - 1, cbX);
		const int ys = start(passes[pass][1], mip.SizeY - 1, cbY);
		const int xi = passes[pass][2];
		const int yi = passes[pass][3];
		int xe, ye;
		if (pass < 4)
		{
			if ((xi < 0 && cbX >= xs) || (xi > 0 && xs >= cbX) || (yi < 0 && cbY >= ys) || (yi > 0 && ys >= cbY))
				continue;
			xe = cbX;
			ye = cbY;
		}
		else
		{
			if ((xi < 0 && xs < cbX) || (xi > 0 && cbX < xs) || (yi < 0 && ys < cbY) || (yi > 0 && cbY < ys))
				continue;
			xe = cbX + xi;
			ye = cbY + yi;
		}
		// The axis held at the viewer's cell walks just that cell.
		const int stepX = xi == 2 ? 1 : xi;
		const int stepY = yi == 2 ? 1 : yi;
		if (xi == 2)
			xe = cbX + 1;
		if (yi == 2)
			ye = cbY + 1;

		const int code = Sign(ys - backY) + 3 * Sign(xs - backX) + 4;
		switch (code)
		{
		case 0: x1 = gy; y1 = -gx; x2 = gx; y2 = gy; break;
		case 1: x1 = gx + gy; y1 = gy - gx; x2 = gx; y2 = gy; break;
		case 2: x1 = gx + gy; y1 = gy - gx; x2 = 0; y2 = 0; break;
		case 3: x1 = gy; y1 = -gx; x2 = gx + gy; y2 = gy - gx; break;
		case 5: x1 = gx; y1 = gy; x2 = 0; y2 = 0; break;
		case 6: x1 = 0; y1 = 0; x2 = gx + gy; y2 = gy - gx; break;
		case 7: x1 = 0; y1 = 0; x2 = gy; y2 = -gx; break;
		case 8: x1 = gx; y1 = gy; x2 = gy; y2 = -gx; break;
		default: break; // 4: the viewer's own cell keeps the last footprint
		}
		const int32_t nyStep = stepY > 0 ? -gx : gx;
		const int32_t nxStepBase = int32_t((int64_t(F) * gy) >> 16);
		const int32_t nxStep = stepY > 0 ? nxStepBase : -nxStepBase;
		// The left edge is kept scaled and the right edge as the extra
		// width, the form a following pass from the viewer's cell reuses.
		x2 = int32_t((int64_t(F) * (x2 - x1)) >> 16);
		x1 = int32_t((int64_t(F) * x1) >> 16);
		const int32_t w = x2;
		const int32_t x1s = x1;

		const int faceMask = (ys < backY ? 0x8 : 0x4) | (xs < backX ? 0x2 : 0x1);
		const int sideMask = faceMask;
		const int topMask = faceMask | 0x10;
		const int bottomMask = faceMask | 0x20;
		const int32_t sx = int32_t(uint32_t(startX) + uint32_t(GY[ys]));
		const int32_t sy = int32_t(uint32_t(startY) - uint32_t(GX[ys]));

		for (int x = xs; x != xe; x += stepX)
		{
			const uint8_t* column = slabBase + mip.OffsetX[x];
			const short* cellOffsets = mip.OffsetXY + x * (mip.SizeY + 1);
			int32_t nx = int32_t((int64_t(int32_t(uint32_t(sx) + uint32_t(GX[x]))) * F) >> 16) + x1s;
			int32_t ny = int32_t(uint32_t(sy) + uint32_t(GY[x]));
			for (int y = ys; y != ye; y += stepY, nx += nxStep, ny += nyStep)
			{
				if (!(ny > nearLimit && ny < 0x3FF00000))
					continue;
				const uint8_t* slab = column + cellOffsets[y];
				const uint8_t* slabEnd = column + cellOffsets[y + 1];
				if (slab >= slabEnd)
					continue;

				int left = int(std::nearbyint(double(nx) * W / double(int64_t(ny) + y1))) + cx;
				int right = int(std::nearbyint(double(int64_t(nx) + w) * W / double(int64_t(ny) + y2))) + cx;
				if (mirrored)
				{
					const int mirroredLeft = viewWidth - right;
					right = viewWidth - left;
					left = mirroredLeft;
				}
				left = std::max<int>(left, firstColumn);
				right = std::min<int>(right, endColumn);
				if (left >= right)
					continue;

				if (measure)
				{
					minLeft = std::min(minLeft, left);
					maxRight = std::max(maxRight, right);
					continue;
				}

				const int32_t nearScale = ClampToInt32(double(W) * 34359738368.0 / double(int64_t(ny) + half));
				const int32_t farScale = ClampToInt32(double(W) * 34359738368.0 / double(int64_t(ny) - half));

				for (; slab < slabEnd; slab += slab[1] + 3)
				{
					const int storedTop = slab[0];
					const int storedLength = slab[1];
					const int faces = slab[2];
					const int t = std::max(storedTop, minZ);
					const int trimmed = t - storedTop;
					const int n = std::min(storedTop + storedLength, maxZ) - t;
					if (n <= 0)
						continue;
					const int32_t j = t * 32768 - eyeRow;
					const int32_t h = j + n * 32768;
					int row1, row2;
					if (j < 0 && h < 0)
					{
						if (!(faces & bottomMask))
							continue;
						row1 = int((int64_t(farScale) * j) >> 32) + cy;
						row2 = int((int64_t(nearScale) * h) >> 32) + cy;
					}
					else if (j < 0)
					{
						if (!(faces & sideMask))
							continue;
						row1 = int((int64_t(farScale) * j) >> 32) + cy;
						row2 = int((int64_t(farScale) * h) >> 32) + cy;
					}
					else
					{
						if (!(faces & topMask))
							continue;
						row1 = int((int64_t(nearScale) * j) >> 32) + cy;
						row2 = int((int64_t(farScale) * h) >> 32) + cy;
					}
					if (row1 >= row2)
						continue;

					int32_t vStep = 0;
					if (n != 1)
					{
						const int H = row2 - row1;
						vStep = H < 1024 ? int32_t((uint32_t(0xFFFFFF / H) * uint32_t(n)) >> 8)
										 : int32_t((uint32_t(n) << 16) / uint32_t(H));
					}
					const ptrdiff_t colorIndex = (slab + 3 + trimmed) - slabBase;
					const uint8_t* colors = bgra ? reinterpret_cast<const uint8_t*>(bgraBase + colorIndex)
												 : slabBase + colorIndex;

					for (int stripStart = left; stripStart < right; stripStart += 64)
					{
						const int stripEnd = std::min(stripStart + 64, right);
						int firstRows[64], endRows[64], startPositions[64];
						for (int xx = stripStart; xx < stripEnd; xx++)
						{
							const int T = clipTop[xx];
							const int B = clipBottom[xx];
							int first, position = 0;
							if (n == 1)
								first = std::max(row1, T);
							else if (row1 < T)
							{
								first = T;
								position = (T - row1) * vStep;
							}
							else
								first = row1;
							firstRows[xx - stripStart] = first;
							endRows[xx - stripStart] = std::min(row2, B);
							startPositions[xx - stripStart] = position;
						}
						for (int xx = stripStart; xx < stripEnd;)
						{
							const int index = xx - stripStart;
							if (firstRows[index] >= endRows[index])
							{
								xx++;
								continue;
							}
							int runEnd = xx + 1;
							while (runEnd < stripEnd && firstRows[runEnd - stripStart] == firstRows[index]
								&& endRows[runEnd - stripStart] == endRows[index])
								runEnd++;
							VoxelBlock& block = blocks[blockCount++];
							block.x = xx;
							block.y = firstRows[index];
							block.width = uint16_t(runEnd - xx);
							block.height = uint16_t(endRows[index] - firstRows[index]);
							block.vPos = startPositions[index];
							block.vStep = vStep;
							block.voxels = colors;
							block.voxelCount = n;
							if (blockCount == BlockBatch)
							{
								drawerargs.DrawVoxelBlocks(thread, blocks, BlockBatch);
								blocks = thread->frameMemory->AllocArray<VoxelBlock>(BlockBatch);
								blockCount = 0;
							}
							xx = runEnd;
						}
					}
				}
			}
		}
	}

	if (measure)
	{
		firstColumn = int16_t(minLeft);
		endColumn = int16_t(maxRight);
	}
	else if (blockCount > 0)
	{
		drawerargs.DrawVoxelBlocks(thread, blocks, blockCount);
	}
}

}
