// Which list an item of a view goes to, the copies made in the frame's
// arena, grouping the opaque lists by texture, and the translucent list's
// sort: a tree split by its flats and walls, with the items that cross a
// splitter cut in two, drawn back to front.
#include "render/scene/draw_list.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/render_state.h"

#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/render_data_arena.h"
#include "render/scene/render_stats.h"
#include "render/scene/sprite.h"
#include "render/scene/surface_lights.h"
#include "render/scene/surface_queries.h"
#include "render/scene/wall.h"
#include "utility/render_style.h"
#include "world/actor.h"

StaticSortNodeArray SortNodes;

namespace
{

// Items this close to a splitting wall's line count as on it.
constexpr float SideEpsilon = 0.0005f;
// The clip split that lets everything through.
constexpr float NoSplitBottom = -1000000.f;
constexpr float NoSplitTop = 1000000.f;
// The frame buffer's capability bit for persistently mapped buffers: sprite
// vertices are then made at draw time.
constexpr int CapabilityPersistentBuffers = 0x8;

// Which side of the wall's line a point lies on; 0 on the line.
float SideOf(const HWWall* wall, float x, float y)
{
	return (x - wall->glseg.x1) * (wall->glseg.y2 - wall->glseg.y1) - (y - wall->glseg.y1) * (wall->glseg.x2 - wall->glseg.x1);
}

// Where along the segment (x1, y1)-(x2, y2) the wall's line crosses it,
// given the side value of its first end.
float CrossingOf(const HWWall* wall, float side1, float x1, float y1, float x2, float y2)
{
	const float denominator = (x2 - x1) * (wall->glseg.y2 - wall->glseg.y1) - (y2 - y1) * (wall->glseg.x2 - wall->glseg.x1);
	return -side1 / denominator;
}

float Lerp(float from, float to, float r)
{
	return from + r * (to - from);
}

// A sprite turned to the view or rolled cannot be cut along a wall: its
// drawn shape is not the quad the sort sees.
bool SpriteIsUncuttable(const HWSprite* sprite)
{
	const AActor* actor = sprite->actor;
	bool xyBillboard;
	if (sprite->particle != nullptr && actor == nullptr)
	{
		xyBillboard = gl_billboard_particles;
	}
	else
	{
		xyBillboard = actor == nullptr || !(actor->renderflags & RF_FORCEYBILLBOARD)
			? (gl_billboard_mode == 1 || (actor != nullptr && (actor->renderflags & RF_FORCEXYBILLBOARD)))
			: false;
	}
	bool facesCamera;
	if (hw_force_cambbpref)
	{
		facesCamera = gl_billboard_faces_camera;
	}
	else
	{
		facesCamera = actor != nullptr && ((gl_billboard_faces_camera && !(actor->renderflags2 & RF2_BILLBOARDNOFACECAMERA)) ||
			(actor->renderflags2 & RF2_BILLBOARDFACECAMERA));
	}
	const bool rotated = actor != nullptr && (actor->renderflags & (RF_ROLLSPRITE | RF_WALLSPRITE | RF_FLATSPRITE));
	return xyBillboard || facesCamera || rotated;
}

} // namespace

void SortNode::UnlinkFromChain()
{
	if (parent != nullptr) parent->next = next;
	if (next != nullptr) next->parent = parent;
	parent = next = nullptr;
}

void SortNode::Link(SortNode** head)
{
	if (*head != nullptr) (*head)->parent = this;
	next = *head;
	parent = nullptr;
	*head = this;
}

void SortNode::AddToEqual(SortNode* node)
{
	node->UnlinkFromChain();
	node->equal = equal;
	equal = node;
}

void SortNode::AddToLeft(SortNode* node)
{
	node->UnlinkFromChain();
	node->Link(&left);
}

void SortNode::AddToRight(SortNode* node)
{
	node->UnlinkFromChain();
	node->Link(&right);
}

StaticSortNodeArray::~StaticSortNodeArray()
{
	for (SortNode* node : nodes) delete node;
}

SortNode* StaticSortNodeArray::GetNew()
{
	if (usecount == nodes.Size()) nodes.Push(new SortNode);
	SortNode* node = nodes[usecount++];
	*node = SortNode{};
	return node;
}

void HWDrawList::Reset()
{
	if (SortNodeStart >= 0) SortNodes.Release(unsigned(SortNodeStart));
	sorted = nullptr;
	SortNodeStart = -1;
	walls.Clear();
	flats.Clear();
	sprites.Clear();
	drawitems.Clear();
}

HWWall* HWDrawList::NewWall()
{
	auto* wall = new (RenderDataAllocator.Alloc(sizeof(HWWall))) HWWall;
	drawitems.Push({DrawType_WALL, int(walls.Push(wall))});
	return wall;
}

HWFlat* HWDrawList::NewFlat()
{
	auto* flat = new (RenderDataAllocator.Alloc(sizeof(HWFlat))) HWFlat;
	drawitems.Push({DrawType_FLAT, int(flats.Push(flat))});
	return flat;
}

HWSprite* HWDrawList::NewSprite()
{
	auto* sprite = new (RenderDataAllocator.Alloc(sizeof(HWSprite))) HWSprite;
	drawitems.Push({DrawType_SPRITE, int(sprites.Push(sprite))});
	return sprite;
}

SortNode* HWDrawList::CopyItem(const HWDrawItem& item)
{
	switch (item.rendertype)
	{
	case DrawType_WALL:
	{
		HWWall* original = walls[unsigned(item.index)];
		*NewWall() = *original;
		break;
	}
	case DrawType_FLAT:
	{
		HWFlat* original = flats[unsigned(item.index)];
		*NewFlat() = *original;
		break;
	}
	case DrawType_SPRITE:
	{
		HWSprite* original = sprites[unsigned(item.index)];
		*NewSprite() = *original;
		break;
	}
	}
	SortNode* node = SortNodes.GetNew();
	node->itemindex = int(drawitems.Size() - 1);
	return node;
}

void HWDrawList::SortWalls()
{
	if (drawitems.Size() < 2) return;
	std::sort(drawitems.begin(), drawitems.end(), [this](const HWDrawItem& a, const HWDrawItem& b) {
		const HWWall* first = walls[unsigned(a.index)];
		const HWWall* second = walls[unsigned(b.index)];
		if (first->texture != second->texture) return std::less<const FGameTexture*>()(first->texture, second->texture);
		return (first->flags & 3) < (second->flags & 3);
	});
}

void HWDrawList::SortFlats()
{
	if (drawitems.Size() < 2) return;
	std::sort(drawitems.begin(), drawitems.end(), [this](const HWDrawItem& a, const HWDrawItem& b) {
		return std::less<const FGameTexture*>()(flats[unsigned(a.index)]->texture, flats[unsigned(b.index)]->texture);
	});
}

void HWDrawList::MakeSortList()
{
	SortNodeStart = int(SortNodes.Size());
	SortNode* previous = nullptr;
	// The first node is taken even for an empty list: Reset gives the pool
	// back from it.
	const unsigned count = std::max(drawitems.Size(), 1u);
	for (unsigned i = 0; i < count; i++)
	{
		SortNode* node = SortNodes.GetNew();
		node->itemindex = int(i);
		node->parent = previous;
		if (previous != nullptr) previous->next = node;
		previous = node;
	}
}

SortNode* HWDrawList::FindSortPlane(SortNode* head)
{
	for (; head != nullptr; head = head->next)
	{
		if (KindOf(head) == DrawType_FLAT) return head;
	}
	return nullptr;
}

SortNode* HWDrawList::FindSortWall(SortNode* head)
{
	float farthest = -FLT_MAX;
	float nearest = FLT_MAX;
	for (SortNode* node = head; node != nullptr; node = node->next)
	{
		if (KindOf(node) != DrawType_WALL) continue;
		const float distance = WallOf(node)->viewDistance;
		farthest = std::max(farthest, distance);
		nearest = std::min(nearest, distance);
	}
	const float middle = (farthest + nearest) / 2;
	SortNode* best = nullptr;
	float bestDistance = FLT_MAX;
	for (SortNode* node = head; node != nullptr; node = node->next)
	{
		if (KindOf(node) != DrawType_WALL) continue;
		const float offset = std::fabs(WallOf(node)->viewDistance - middle);
		if (best == nullptr || offset < bestDistance)
		{
			best = node;
			bestDistance = offset;
		}
	}
	return best;
}

void HWDrawList::SortPlaneIntoPlane(SortNode* head, SortNode* sort)
{
	const HWFlat* splitter = FlatOf(head);
	const HWFlat* flat = FlatOf(sort);
	if (flat->z == splitter->z)
		head->AddToEqual(sort);
	else if ((splitter->z < flat->z && splitter->ceiling) || (splitter->z > flat->z && !splitter->ceiling))
		head->AddToLeft(sort);
	else
		head->AddToRight(sort);
}

void HWDrawList::SortWallIntoPlane(HWDrawInfo*, SortNode* head, SortNode* sort)
{
	const float height = FlatOf(head)->z;
	const bool ceiling = height > SortZ;
	const HWWall* wall = WallOf(sort);
	if ((wall->zTop[0] > height || wall->zTop[1] > height) && (wall->zBottom[0] < height || wall->zBottom[1] < height))
	{
		// Both halves stay whole: the clip split cuts them when drawn.
		SortNode* copy = CopyItem(drawitems[unsigned(sort->itemindex)]);
		head->AddToLeft(sort);
		head->AddToRight(copy);
		return;
	}
	if ((wall->zBottom[0] < height && !ceiling) || (wall->zTop[0] > height && ceiling))
		head->AddToLeft(sort);
	else
		head->AddToRight(sort);
}

void HWDrawList::SortSpriteIntoPlane(SortNode* head, SortNode* sort)
{
	const float height = FlatOf(head)->z;
	const bool ceiling = height > SortZ;
	const HWSprite* sprite = SpriteOf(sort);
	const float high = std::max(sprite->z1, sprite->z2);
	const float low = std::min(sprite->z1, sprite->z2);
	// A model's shape is not its quad: it is drawn on both sides and clipped.
	if ((high > height && low < height) || sprite->modelFrame != nullptr)
	{
		SortNode* copy = CopyItem(drawitems[unsigned(sort->itemindex)]);
		head->AddToLeft(sort);
		head->AddToRight(copy);
		return;
	}
	if ((sprite->z2 < height && !ceiling) || (sprite->z1 > height && ceiling))
		head->AddToLeft(sort);
	else
		head->AddToRight(sort);
}

void HWDrawList::SortWallIntoWall(HWDrawInfo*, SortNode* head, SortNode* sort)
{
	const HWWall* splitter = WallOf(head);
	HWWall* wall = WallOf(sort);
	const float side1 = SideOf(splitter, wall->glseg.x1, wall->glseg.y1);
	const float side2 = SideOf(splitter, wall->glseg.x2, wall->glseg.y2);
	if (std::fabs(side1) < SideEpsilon && std::fabs(side2) < SideEpsilon)
	{
		// A fog sheet on a wall's line draws behind it.
		if (wall->type == WallFogBoundary && splitter->type != WallFogBoundary)
			head->AddToRight(sort);
		else if (splitter->type == WallFogBoundary && wall->type != WallFogBoundary)
			head->AddToLeft(sort);
		else
			head->AddToEqual(sort);
		return;
	}
	if (side1 < SideEpsilon && side2 < SideEpsilon)
	{
		head->AddToLeft(sort);
		return;
	}
	if (side1 > -SideEpsilon && side2 > -SideEpsilon)
	{
		head->AddToRight(sort);
		return;
	}

	const float r = CrossingOf(splitter, side1, wall->glseg.x1, wall->glseg.y1, wall->glseg.x2, wall->glseg.y2);
	const float cutX = Lerp(wall->glseg.x1, wall->glseg.x2, r);
	const float cutY = Lerp(wall->glseg.y1, wall->glseg.y2, r);
	const float cutFrac = Lerp(wall->glseg.fracLeft, wall->glseg.fracRight, r);
	const float cutTop = Lerp(wall->zTop[0], wall->zTop[1], r);
	const float cutBottom = Lerp(wall->zBottom[0], wall->zBottom[1], r);
	const texcoord cutUpper = {Lerp(wall->texCoords[UpperLeft].u, wall->texCoords[UpperRight].u, r),
		Lerp(wall->texCoords[UpperLeft].v, wall->texCoords[UpperRight].v, r)};
	const texcoord cutLower = {cutUpper.u, Lerp(wall->texCoords[LowerLeft].v, wall->texCoords[LowerRight].v, r)};
	const float cutLightmapU = Lerp(wall->lightmapCoords[UpperLeft].u, wall->lightmapCoords[UpperRight].u, r);

	SortNode* copyNode = CopyItem(drawitems[unsigned(sort->itemindex)]);
	HWWall* copy = WallOf(copyNode);

	wall->glseg.x2 = copy->glseg.x1 = cutX;
	wall->glseg.y2 = copy->glseg.y1 = cutY;
	wall->glseg.fracRight = copy->glseg.fracLeft = cutFrac;
	wall->zTop[1] = copy->zTop[0] = cutTop;
	wall->zBottom[1] = copy->zBottom[0] = cutBottom;
	wall->texCoords[UpperRight] = copy->texCoords[UpperLeft] = cutUpper;
	wall->texCoords[LowerRight] = copy->texCoords[LowerLeft] = cutLower;
	wall->lightmapCoords[UpperRight].u = wall->lightmapCoords[LowerRight].u = cutLightmapU;
	copy->lightmapCoords[UpperLeft].u = copy->lightmapCoords[LowerLeft].u = cutLightmapU;

	wall->vertexCount = 0;
	copy->vertexCount = 0;
	wall->MakeVertices(false);
	copy->MakeVertices(false);
	wallSplitCount++;

	if (side1 > 0)
	{
		head->AddToLeft(copyNode);
		head->AddToRight(sort);
	}
	else
	{
		head->AddToLeft(sort);
		head->AddToRight(copyNode);
	}
}

void HWDrawList::SortSpriteIntoWall(HWDrawInfo* di, SortNode* head, SortNode* sort)
{
	const HWWall* splitter = WallOf(head);
	HWSprite* sprite = SpriteOf(sort);
	const float side1 = SideOf(splitter, sprite->x1, sprite->y1);
	const float side2 = SideOf(splitter, sprite->x2, sprite->y2);
	if (std::fabs(side1) < SideEpsilon && std::fabs(side2) < SideEpsilon)
	{
		if (splitter->type == WallFogBoundary)
			head->AddToLeft(sort);
		else
			head->AddToEqual(sort);
		return;
	}
	if (side1 < SideEpsilon && side2 < SideEpsilon)
	{
		head->AddToLeft(sort);
		return;
	}
	if (side1 > -SideEpsilon && side2 > -SideEpsilon)
	{
		head->AddToRight(sort);
		return;
	}

	if (SpriteIsUncuttable(sprite))
	{
		if (SideOf(splitter, sprite->x, sprite->y) < 0)
			head->AddToLeft(sort);
		else
			head->AddToRight(sort);
		return;
	}

	const float r = CrossingOf(splitter, side1, sprite->x1, sprite->y1, sprite->x2, sprite->y2);
	const float cutX = Lerp(sprite->x1, sprite->x2, r);
	const float cutY = Lerp(sprite->y1, sprite->y2, r);
	const float cutU = Lerp(sprite->ul, sprite->ur, r);

	SortNode* copyNode = CopyItem(drawitems[unsigned(sort->itemindex)]);
	HWSprite* copy = SpriteOf(copyNode);
	sprite->x2 = copy->x1 = cutX;
	sprite->y2 = copy->y1 = cutY;
	sprite->ur = copy->ul = cutU;

	if (activeFrameBuffer != nullptr && (activeFrameBuffer->capabilityFlags & CapabilityPersistentBuffers))
	{
		sprite->vertexIndex = copy->vertexIndex = -1;
	}
	else
	{
		copy->CreateVertices(di);
		sprite->CreateVertices(di);
	}

	if (side1 > 0)
	{
		head->AddToLeft(copyNode);
		head->AddToRight(sort);
	}
	else
	{
		head->AddToLeft(sort);
		head->AddToRight(copyNode);
	}
}

SortNode* HWDrawList::SortSpriteList(SortNode* head)
{
	// Reused from list to list: the translucent sort runs on one thread.
	static std::vector<SortNode*> order;
	order.clear();
	SortNode* parent = head != nullptr ? head->parent : nullptr;
	for (SortNode* node = head; node != nullptr; node = node->next)
	{
		order.push_back(node);
	}
	const bool reverse = reverseSort;
	std::stable_sort(order.begin(), order.end(), [this, reverse](SortNode* a, SortNode* b) {
		const HWSprite* first = SpriteOf(a);
		const HWSprite* second = SpriteOf(b);
		if (first->depth != second->depth) return first->depth > second->depth;
		return reverse ? first->sortIndex > second->sortIndex : first->sortIndex < second->sortIndex;
	});
	for (size_t i = 0; i < order.size(); i++)
	{
		SortNode* node = order[i];
		node->next = nullptr;
		node->parent = parent;
		node->equal = i + 1 < order.size() ? order[i + 1] : nullptr;
	}
	return order.empty() ? nullptr : order[0];
}

SortNode* HWDrawList::DoSort(HWDrawInfo* di, SortNode* head)
{
	SortNode* splitter = FindSortPlane(head);
	if (splitter != nullptr)
	{
		if (splitter == head) head = head->next;
		splitter->UnlinkFromChain();
		while (head != nullptr)
		{
			SortNode* next = head->next;
			switch (KindOf(head))
			{
			case DrawType_FLAT:
				SortPlaneIntoPlane(splitter, head);
				break;
			case DrawType_WALL:
				SortWallIntoPlane(di, splitter, head);
				break;
			case DrawType_SPRITE:
				SortSpriteIntoPlane(splitter, head);
				break;
			}
			head = next;
		}
	}
	else
	{
		splitter = FindSortWall(head);
		if (splitter == nullptr)
		{
			return SortSpriteList(head);
		}
		if (splitter == head) head = head->next;
		splitter->UnlinkFromChain();
		while (head != nullptr)
		{
			SortNode* next = head->next;
			// No flat is left in a chain without a splitting plane.
			if (KindOf(head) == DrawType_WALL)
				SortWallIntoWall(di, splitter, head);
			else
				SortSpriteIntoWall(di, splitter, head);
			head = next;
		}
	}
	if (splitter->left != nullptr) splitter->left = DoSort(di, splitter->left);
	if (splitter->right != nullptr) splitter->right = DoSort(di, splitter->right);
	return splitter;
}

void HWDrawList::Sort(HWDrawInfo* di)
{
	reverseSort = di->level != nullptr && (di->level->i_compatflags & COMPATF_SPRITESORT) != 0;
	SortZ = float(di->view.Pos.Z);
	MakeSortList();
	sorted = drawitems.Size() > 0 ? DoSort(di, SortNodes[unsigned(SortNodeStart)]) : nullptr;
}

void HWDrawList::DoDraw(HWDrawInfo* di, FRenderState& state, bool translucent, int index)
{
	const HWDrawItem& item = drawitems[unsigned(index)];
	switch (item.rendertype)
	{
	case DrawType_WALL:
	{
		HWWall* wall = walls[unsigned(item.index)];
		HWWallDispatcher dispatcher(di);
		wallRenderTime.Clock();
		wall->DrawWall(&dispatcher, state, translucent);
		wallRenderTime.Unclock();
		break;
	}
	case DrawType_FLAT:
	{
		HWFlat* flat = flats[unsigned(item.index)];
		flatRenderTime.Clock();
		flat->DrawFlat(di, state, translucent);
		flatRenderTime.Unclock();
		break;
	}
	case DrawType_SPRITE:
	{
		HWSprite* sprite = sprites[unsigned(item.index)];
		spriteRenderTime.Clock();
		sprite->DrawSprite(di, state, translucent);
		spriteRenderTime.Unclock();
		break;
	}
	}
}

void HWDrawList::Draw(HWDrawInfo* di, FRenderState& state, bool translucent)
{
	for (unsigned i = 0; i < drawitems.Size(); i++)
	{
		DoDraw(di, state, translucent, int(i));
	}
}

void HWDrawList::DrawWalls(HWDrawInfo* di, FRenderState& state, bool translucent)
{
	HWWallDispatcher dispatcher(di);
	wallRenderTime.Clock();
	for (const HWDrawItem& item : drawitems)
	{
		walls[unsigned(item.index)]->DrawWall(&dispatcher, state, translucent);
	}
	wallRenderTime.Unclock();
}

void HWDrawList::DrawFlats(HWDrawInfo* di, FRenderState& state, bool translucent)
{
	flatRenderTime.Clock();
	for (const HWDrawItem& item : drawitems)
	{
		flats[unsigned(item.index)]->DrawFlat(di, state, translucent);
	}
	flatRenderTime.Unclock();
}

void HWDrawList::DrawSorted(HWDrawInfo* di, FRenderState& state, SortNode* head)
{
	const float bottom = state.ClipSplitBottom();
	const float top = state.ClipSplitTop();
	const bool flatSplitter = KindOf(head) == DrawType_FLAT;
	const float height = flatSplitter ? FlatOf(head)->z : 0.f;
	const bool above = height > di->view.Pos.Z;

	if (head->left != nullptr)
	{
		if (flatSplitter)
		{
			// Farther than a plane above the eye is above it.
			if (above)
				state.SetClipSplit(height, top);
			else
				state.SetClipSplit(bottom, height);
		}
		DrawSorted(di, state, head->left);
		if (flatSplitter) state.SetClipSplit(bottom, top);
	}
	DoDraw(di, state, true, head->itemindex);
	for (SortNode* node = head->equal; node != nullptr; node = node->equal)
	{
		DoDraw(di, state, true, node->itemindex);
	}
	if (head->right != nullptr)
	{
		if (flatSplitter)
		{
			if (above)
				state.SetClipSplit(bottom, height);
			else
				state.SetClipSplit(height, top);
		}
		DrawSorted(di, state, head->right);
		if (flatSplitter) state.SetClipSplit(bottom, top);
	}
}

void HWDrawList::DrawSorted(HWDrawInfo* di, FRenderState& state)
{
	if (drawitems.Size() == 0) return;
	if (sorted == nullptr)
	{
		// Cutting items makes new vertices.
		FFlatVertexBuffer* vertices = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
		if (vertices != nullptr) vertices->Map();
		Sort(di);
		if (vertices != nullptr) vertices->Unmap();
	}
	state.SetClipSplit(NoSplitBottom, NoSplitTop);
	state.EnableClipDistance(1, true);
	state.EnableClipDistance(2, true);
	if (sorted != nullptr) DrawSorted(di, state, sorted);
	state.EnableClipDistance(1, false);
	state.EnableClipDistance(2, false);
	state.SetClipSplit(NoSplitBottom, NoSplitTop);
}

void HWDrawInfo::AddWall(HWWall* wall)
{
	int list;
	if (wall->flags & HWF_TRANSLUCENT)
	{
		list = DrawList_Translucent;
	}
	else
	{
		const bool masked = WallPassClass[wall->type] != 1 && wall->texture != nullptr && TextureIsMasked(wall->texture);
		if ((wall->flags & HWF_SKYHACK) && wall->type == WallMiddle)
			list = DrawList_MaskedWallsOffset;
		else
			list = masked ? DrawList_MaskedWalls : DrawList_PlainWalls;
	}
	*drawLists[list].NewWall() = *wall;
}

void HWDrawInfo::AddMirrorSurface(HWWall* wall)
{
	wall->type = WallMirrorSurface;
	HWWall* copy = drawLists[DrawList_TranslucentBorder].NewWall();
	*copy = *wall;
	copy->vertexCount = 0;
	// The environment map is looked up by the wall's normal, which the
	// shader takes from the texture coordinates.
	const float dx = copy->glseg.x2 - copy->glseg.x1;
	const float dy = copy->glseg.y2 - copy->glseg.y1;
	const float length = std::sqrt(dx * dx + dy * dy);
	const float nx = length > 0 ? dy / length : 0;
	const float ny = length > 0 ? -dx / length : 0;
	for (texcoord& corner : copy->texCoords) corner = {nx, ny};
	copy->MakeVertices(false);
	if (copy->seg != nullptr && copy->seg->sidedef != nullptr && copy->seg->sidedef->AttachedDecals != nullptr)
	{
		if (level != nullptr && level->lights != nullptr && !(fullbrightFlags & 1)) copy->SetupLights(this, lightdata);
		copy->ProcessDecals(this);
	}
	// Those lights served the decals only.
	copy->dynLightIndex = -1;
}

void HWDrawInfo::AddFlat(HWFlat* flat, bool fog)
{
	int list;
	const bool fromPlanes3D = (flat->renderFlags & SSRF_RENDER3DPLANES) != 0;
	// Anything short of fully opaque, single precision.
	constexpr float Opaque = 1.f - 1.1920929e-7f;
	if (flat->renderStyle != STYLE_Translucent || flat->alpha < Opaque || fog || flat->texture == nullptr)
	{
		list = fromPlanes3D ? DrawList_Translucent : DrawList_TranslucentBorder;
	}
	else if (TextureIsTranslucent(flat->texture))
	{
		if (flat->stack)
			list = DrawList_TranslucentBorder;
		else if (fromPlanes3D && flat->plane.plane.normal.X == 0 && flat->plane.plane.normal.Y == 0)
			list = DrawList_Translucent;
		else
			list = DrawList_PlainFlats;
	}
	else
	{
		list = TextureIsMasked(flat->texture) && (fromPlanes3D || flat->stack) ? DrawList_MaskedFlats : DrawList_PlainFlats;
	}
	*drawLists[list].NewFlat() = *flat;
}

void HWDrawInfo::AddSprite(HWSprite* sprite, bool translucent)
{
	// Only models and wall sprites of actors draw in the solid list: a flat
	// or face sprite's edges need blending against what lies behind.
	// The wall, flat and reserved sprite-type bits.
	int list;
	if (translucent || sprite->actor == nullptr ||
		(sprite->modelFrame == nullptr && (sprite->actor->renderflags & SpriteTypeMask) != RF_WALLSPRITE))
	{
		list = DrawList_Translucent;
	}
	else
	{
		list = DrawList_Models;
	}
	*drawLists[list].NewSprite() = *sprite;
}
