// Ear clipping over a circular doubly linked outline: holes are bridged
// into the outline first, ears are cut in up to three passes (plain, after
// filtering degenerate points and curing local self-intersections, then by
// splitting along a valid diagonal), with a z-order curve index speeding up
// the ear test of large polygons.
#include "ui/automap/polygon_triangulation.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace
{

struct Node
{
	uint32_t i;
	double x, y;
	Node* prev = nullptr;
	Node* next = nullptr;
	int32_t z = 0;
	Node* prevZ = nullptr;
	Node* nextZ = nullptr;
	bool steiner = false;

	Node(uint32_t index, double px, double py) : i(index), x(px), y(py) {}
};

class Triangulator
{
public:
	std::vector<uint32_t> Run(const std::vector<std::vector<FPolygonPoint>>& rings)
	{
		indices.clear();
		vertices = 0;
		if (rings.empty()) return indices;

		int threshold = 80;
		size_t len = 0;
		for (size_t r = 0; threshold >= 0 && r < rings.size(); r++)
		{
			threshold -= int(rings[r].size());
			len += rings[r].size();
		}
		indices.reserve(len + rings[0].size());

		Node* outer = LinkedList(rings[0], true);
		if (outer == nullptr || outer->prev == outer->next) return indices;
		if (rings.size() > 1) outer = EliminateHoles(rings, outer);

		hashing = threshold < 0;
		if (hashing)
		{
			Node* p = outer->next;
			minX = maxX = outer->x;
			minY = maxY = outer->y;
			do
			{
				minX = std::min(minX, p->x);
				minY = std::min(minY, p->y);
				maxX = std::max(maxX, p->x);
				maxY = std::max(maxY, p->y);
				p = p->next;
			} while (p != outer);
			const double size = std::max(maxX - minX, maxY - minY);
			invSize = size != 0 ? 1 / size : 0;
		}
		EarcutLinked(outer, 0);
		pool.clear();
		return indices;
	}

private:
	std::vector<uint32_t> indices;
	uint32_t vertices = 0;
	bool hashing = false;
	double minX = 0, maxX = 0, minY = 0, maxY = 0, invSize = 0;
	// Nodes keep their addresses in a deque; all go at once at the end.
	std::deque<Node> pool;

	Node* NewNode(uint32_t i, double x, double y)
	{
		pool.emplace_back(i, x, y);
		return &pool.back();
	}

	static double Area(const Node* p, const Node* q, const Node* r)
	{
		return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
	}

	static bool Equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }

	static bool PointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
	{
		return (cx - px) * (ay - py) - (ax - px) * (cy - py) >= 0 && (ax - px) * (by - py) - (bx - px) * (ay - py) >= 0
			&& (bx - px) * (cy - py) - (cx - px) * (by - py) >= 0;
	}

	static int Sign(double value) { return (value > 0) - (value < 0); }

	static bool OnSegment(const Node* p, const Node* q, const Node* r)
	{
		return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y)
			&& q->y >= std::min(p->y, r->y);
	}

	static bool Intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2)
	{
		const int o1 = Sign(Area(p1, q1, p2));
		const int o2 = Sign(Area(p1, q1, q2));
		const int o3 = Sign(Area(p2, q2, p1));
		const int o4 = Sign(Area(p2, q2, q1));
		if (o1 != o2 && o3 != o4) return true;
		if (o1 == 0 && OnSegment(p1, p2, q1)) return true;
		if (o2 == 0 && OnSegment(p1, q2, q1)) return true;
		if (o3 == 0 && OnSegment(p2, p1, q2)) return true;
		if (o4 == 0 && OnSegment(p2, q1, q2)) return true;
		return false;
	}

	static bool IntersectsPolygon(const Node* a, const Node* b)
	{
		const Node* p = a;
		do
		{
			if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i
				&& Intersects(p, p->next, a, b))
			{
				return true;
			}
			p = p->next;
		} while (p != a);
		return false;
	}

	static bool LocallyInside(const Node* a, const Node* b)
	{
		return Area(a->prev, a, a->next) < 0 ? Area(a, b, a->next) >= 0 && Area(a, a->prev, b) >= 0
											 : Area(a, b, a->prev) < 0 || Area(a, a->next, b) < 0;
	}

	static bool MiddleInside(const Node* a, const Node* b)
	{
		const Node* p = a;
		bool inside = false;
		const double px = (a->x + b->x) / 2;
		const double py = (a->y + b->y) / 2;
		do
		{
			if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y
				&& (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x))
			{
				inside = !inside;
			}
			p = p->next;
		} while (p != a);
		return inside;
	}

	static void RemoveNode(Node* p)
	{
		p->next->prev = p->prev;
		p->prev->next = p->next;
		if (p->prevZ != nullptr) p->prevZ->nextZ = p->nextZ;
		if (p->nextZ != nullptr) p->nextZ->prevZ = p->prevZ;
	}

	Node* InsertNode(uint32_t i, double x, double y, Node* last)
	{
		Node* p = NewNode(i, x, y);
		if (last == nullptr)
		{
			p->prev = p;
			p->next = p;
		}
		else
		{
			p->next = last->next;
			p->prev = last;
			last->next->prev = p;
			last->next = p;
		}
		return p;
	}

	Node* LinkedList(const std::vector<FPolygonPoint>& ring, bool clockwise)
	{
		const size_t count = ring.size();
		double sum = 0;
		for (size_t i = 0, j = count > 0 ? count - 1 : 0; i < count; j = i++)
		{
			sum += (ring[j].x - ring[i].x) * (ring[i].y + ring[j].y);
		}
		Node* last = nullptr;
		if (clockwise == (sum > 0))
		{
			for (size_t i = 0; i < count; i++) last = InsertNode(vertices + uint32_t(i), ring[i].x, ring[i].y, last);
		}
		else
		{
			for (size_t i = count; i-- > 0;) last = InsertNode(vertices + uint32_t(i), ring[i].x, ring[i].y, last);
		}
		if (last != nullptr && Equals(last, last->next))
		{
			Node* next = last->next;
			RemoveNode(last);
			last = next;
		}
		vertices += uint32_t(count);
		return last;
	}

	Node* FilterPoints(Node* start, Node* end = nullptr)
	{
		if (start == nullptr) return start;
		if (end == nullptr) end = start;
		Node* p = start;
		bool again;
		do
		{
			again = false;
			if (!p->steiner && (Equals(p, p->next) || Area(p->prev, p, p->next) == 0))
			{
				RemoveNode(p);
				p = end = p->prev;
				if (p == p->next) break;
				again = true;
			}
			else
			{
				p = p->next;
			}
		} while (again || p != end);
		return end;
	}

	int32_t ZOrder(double x, double y) const
	{
		int32_t ix = int32_t(32767.0 * (x - minX) * invSize);
		int32_t iy = int32_t(32767.0 * (y - minY) * invSize);
		ix = (ix | (ix << 8)) & 0x00FF00FF;
		ix = (ix | (ix << 4)) & 0x0F0F0F0F;
		ix = (ix | (ix << 2)) & 0x33333333;
		ix = (ix | (ix << 1)) & 0x55555555;
		iy = (iy | (iy << 8)) & 0x00FF00FF;
		iy = (iy | (iy << 4)) & 0x0F0F0F0F;
		iy = (iy | (iy << 2)) & 0x33333333;
		iy = (iy | (iy << 1)) & 0x55555555;
		return ix | (iy << 1);
	}

	static void SortLinked(Node* list)
	{
		int inSize = 1;
		int numMerges;
		do
		{
			Node* p = list;
			list = nullptr;
			Node* tail = nullptr;
			numMerges = 0;
			while (p != nullptr)
			{
				numMerges++;
				Node* q = p;
				int pSize = 0;
				for (int i = 0; i < inSize; i++)
				{
					pSize++;
					q = q->nextZ;
					if (q == nullptr) break;
				}
				int qSize = inSize;
				while (pSize > 0 || (qSize > 0 && q != nullptr))
				{
					Node* e;
					if (pSize == 0)
					{
						e = q;
						q = q->nextZ;
						qSize--;
					}
					else if (qSize == 0 || q == nullptr || p->z <= q->z)
					{
						e = p;
						p = p->nextZ;
						pSize--;
					}
					else
					{
						e = q;
						q = q->nextZ;
						qSize--;
					}
					if (tail != nullptr)
						tail->nextZ = e;
					else
						list = e;
					e->prevZ = tail;
					tail = e;
				}
				p = q;
			}
			tail->nextZ = nullptr;
			inSize *= 2;
		} while (numMerges > 1);
	}

	void IndexCurve(Node* start)
	{
		Node* p = start;
		do
		{
			if (p->z == 0) p->z = ZOrder(p->x, p->y);
			p->prevZ = p->prev;
			p->nextZ = p->next;
			p = p->next;
		} while (p != start);
		p->prevZ->nextZ = nullptr;
		p->prevZ = nullptr;
		SortLinked(p);
	}

	bool IsEar(Node* ear) const
	{
		const Node* a = ear->prev;
		const Node* b = ear;
		const Node* c = ear->next;
		if (Area(a, b, c) >= 0) return false;
		const Node* p = ear->next->next;
		while (p != ear->prev)
		{
			if (PointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) && Area(p->prev, p, p->next) >= 0)
			{
				return false;
			}
			p = p->next;
		}
		return true;
	}

	bool IsEarHashed(Node* ear) const
	{
		const Node* a = ear->prev;
		const Node* b = ear;
		const Node* c = ear->next;
		if (Area(a, b, c) >= 0) return false;
		const double minTX = std::min({a->x, b->x, c->x});
		const double minTY = std::min({a->y, b->y, c->y});
		const double maxTX = std::max({a->x, b->x, c->x});
		const double maxTY = std::max({a->y, b->y, c->y});
		const int32_t minZ = ZOrder(minTX, minTY);
		const int32_t maxZ = ZOrder(maxTX, maxTY);
		const Node* p = ear->nextZ;
		while (p != nullptr && p->z <= maxZ)
		{
			if (p != a && p != c && PointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y)
				&& Area(p->prev, p, p->next) >= 0)
			{
				return false;
			}
			p = p->nextZ;
		}
		p = ear->prevZ;
		while (p != nullptr && p->z >= minZ)
		{
			if (p != a && p != c && PointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y)
				&& Area(p->prev, p, p->next) >= 0)
			{
				return false;
			}
			p = p->prevZ;
		}
		return true;
	}

	Node* CureLocalIntersections(Node* start)
	{
		Node* p = start;
		do
		{
			Node* a = p->prev;
			Node* b = p->next->next;
			if (!Equals(a, b) && Intersects(a, p, p->next, b) && LocallyInside(a, b) && LocallyInside(b, a))
			{
				indices.push_back(a->i);
				indices.push_back(p->i);
				indices.push_back(b->i);
				RemoveNode(p);
				RemoveNode(p->next);
				p = start = b;
			}
			p = p->next;
		} while (p != start);
		return FilterPoints(p);
	}

	bool IsValidDiagonal(Node* a, Node* b)
	{
		return a->next->i != b->i && a->prev->i != b->i && !IntersectsPolygon(a, b)
			&& ((LocallyInside(a, b) && LocallyInside(b, a) && MiddleInside(a, b)
					&& (Area(a->prev, a, b->prev) != 0 || Area(a, b->prev, b) != 0))
				|| (Equals(a, b) && Area(a->prev, a, a->next) > 0 && Area(b->prev, b, b->next) > 0));
	}

	Node* SplitPolygon(Node* a, Node* b)
	{
		Node* a2 = NewNode(a->i, a->x, a->y);
		Node* b2 = NewNode(b->i, b->x, b->y);
		Node* an = a->next;
		Node* bp = b->prev;
		a->next = b;
		b->prev = a;
		a2->next = an;
		an->prev = a2;
		b2->next = a2;
		a2->prev = b2;
		bp->next = b2;
		b2->prev = bp;
		return b2;
	}

	void SplitEarcut(Node* start)
	{
		Node* a = start;
		do
		{
			Node* b = a->next->next;
			while (b != a->prev)
			{
				if (a->i != b->i && IsValidDiagonal(a, b))
				{
					Node* c = SplitPolygon(a, b);
					a = FilterPoints(a, a->next);
					c = FilterPoints(c, c->next);
					EarcutLinked(a, 0);
					EarcutLinked(c, 0);
					return;
				}
				b = b->next;
			}
			a = a->next;
		} while (a != start);
	}

	void EarcutLinked(Node* ear, int pass)
	{
		if (ear == nullptr) return;
		if (pass == 0 && hashing) IndexCurve(ear);
		Node* stop = ear;
		while (ear->prev != ear->next)
		{
			Node* prev = ear->prev;
			Node* next = ear->next;
			if (hashing ? IsEarHashed(ear) : IsEar(ear))
			{
				indices.push_back(prev->i);
				indices.push_back(ear->i);
				indices.push_back(next->i);
				RemoveNode(ear);
				ear = next->next;
				stop = next->next;
				continue;
			}
			ear = next;
			if (ear == stop)
			{
				if (pass == 0)
					EarcutLinked(FilterPoints(ear), 1);
				else if (pass == 1)
					EarcutLinked(CureLocalIntersections(FilterPoints(ear)), 2);
				else
					SplitEarcut(ear);
				break;
			}
		}
	}

	static bool SectorContainsSector(const Node* m, const Node* p)
	{
		return Area(m->prev, m, p->prev) < 0 && Area(p->next, m, m->next) < 0;
	}

	Node* FindHoleBridge(Node* hole, Node* outerNode)
	{
		Node* p = outerNode;
		const double hx = hole->x;
		const double hy = hole->y;
		double qx = -INFINITY;
		Node* m = nullptr;
		do
		{
			const bool spans = (hy <= p->y && hy >= p->next->y) || (hy >= p->y && hy <= p->next->y);
			if (spans && p->next->y != p->y)
			{
				const double x = p->x + (hy - p->y) * (p->next->x - p->x) / (p->next->y - p->y);
				if (x <= hx && x > qx)
				{
					qx = x;
					if (x == hx)
					{
						if (hy == p->y) return p;
						if (hy == p->next->y) return p->next;
					}
					m = p->x < p->next->x ? p : p->next;
				}
			}
			p = p->next;
		} while (p != outerNode);
		if (m == nullptr) return nullptr;
		if (hx == qx) return m;

		const Node* stop = m;
		const double mx = m->x;
		const double my = m->y;
		double tanMin = INFINITY;
		p = m;
		do
		{
			if (hx >= p->x && p->x >= mx && hx != p->x
				&& PointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x, p->y))
			{
				const double tanCur = std::fabs(hy - p->y) / (hx - p->x);
				if (LocallyInside(p, hole)
					&& (tanCur < tanMin
						|| (tanCur == tanMin && (p->x > m->x || (p->x == m->x && SectorContainsSector(m, p))))))
				{
					m = p;
					tanMin = tanCur;
				}
			}
			p = p->next;
		} while (p != stop);
		return m;
	}

	void EliminateHole(Node* hole, Node* outerNode)
	{
		Node* bridge = FindHoleBridge(hole, outerNode);
		if (bridge == nullptr) return;
		Node* b = SplitPolygon(bridge, hole);
		FilterPoints(bridge, bridge->next);
		FilterPoints(b, b->next);
	}

	Node* EliminateHoles(const std::vector<std::vector<FPolygonPoint>>& rings, Node* outerNode)
	{
		std::vector<Node*> queue;
		for (size_t r = 1; r < rings.size(); r++)
		{
			Node* list = LinkedList(rings[r], false);
			if (list == nullptr) continue;
			if (list == list->next) list->steiner = true;
			Node* leftmost = list;
			Node* p = list;
			do
			{
				if (p->x < leftmost->x || (p->x == leftmost->x && p->y < leftmost->y)) leftmost = p;
				p = p->next;
			} while (p != list);
			queue.push_back(leftmost);
		}
		std::sort(queue.begin(), queue.end(), [](const Node* a, const Node* b) { return a->x < b->x; });
		for (Node* hole : queue)
		{
			EliminateHole(hole, outerNode);
			outerNode = FilterPoints(outerNode, outerNode->next);
		}
		return outerNode;
	}
};

} // namespace

std::vector<uint32_t> TriangulatePolygon(const std::vector<std::vector<FPolygonPoint>>& rings)
{
	Triangulator triangulator;
	return triangulator.Run(rings);
}
