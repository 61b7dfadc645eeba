#pragma once
// The node builder: a GL-style BSP for a whole level built from its lines
// and sides, and the miniature BSPs that split one subsector by the segs of
// the polyobjects standing in it.
//
// Every coordinate is a 16.16 fixed-point integer and every product is
// taken in doubles one operation at a time (the project builds without
// fused multiply-add). Players whose map has no usable nodes each build it
// on their own machine and then play in lock step, so two platforms must
// produce the same tree bit for bit.

#include <cstdint>
#include <memory>

#include "level/mapload/map_records.h"
#include "utility/tarray.h"

struct FLevelLocals;
struct FPolySeg;

// One subsector's polyobject BSP, rebuilt whenever a polyobject in it moves.
struct FMiniBSP
{
	bool Dirty = false;
	// The root is the last node.
	TArray<node_t> Nodes;
	TArray<seg_t> Segs;
	TArray<subsector_t> Subsectors;
	TArray<vertex_t> Verts;
};

class FNodeBuilder
{
public:
	struct FLevel
	{
		vertex_t* Verts = nullptr;
		int VertCount = 0;
		side_t* SideList = nullptr;
		int SideCount = 0;
		line_t* LineList = nullptr;
		int LineCount = 0;
		int MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

		void FindMapBounds();
	};

	struct FPolyStart
	{
		int PolyNum = 0;
		int X = 0, Y = 0;
	};

	struct FPrivSeg
	{
		int V1 = 0, V2 = 0;
		int Side = -1;
		int Line = -1;
		sector_t* Front = nullptr;
		sector_t* Back = nullptr;
		uint32_t Next = 0xFFFFFFFF;
		uint32_t NextFromV1 = 0xFFFFFFFF;
		uint32_t NextToV2 = 0xFFFFFFFF;
		int Loop = 0;
		uint32_t Partner = 0xFFFFFFFF;
		uint32_t OutIndex = 0xFFFFFFFF;
		int Plane = -1;
		bool PlaneFront = false;
		// Index of the next seg in the same plane-grouping bucket.
		uint32_t HashNext = 0xFFFFFFFF;
	};

	struct FPrivVert
	{
		int X = 0, Y = 0;
		uint32_t FirstStart = 0xFFFFFFFF;
		uint32_t FirstEnd = 0xFFFFFFFF;

		bool operator==(const FPrivVert& other) const { return X == other.X && Y == other.Y; }
	};

	// The differences of two 16.16 coordinates need 33 bits: a map whose
	// lines span 32768 units or more would wrap an int.
	struct FPlaneLine
	{
		int X = 0, Y = 0;
		int64_t DX = 0, DY = 0;
	};

	// A splitter or a finished node: the partition line, each child's box
	// (top, bottom, left, right) and the children; bit 31 of a child marks a
	// subsector number, otherwise it is a node number.
	struct FBuildNode
	{
		int X = 0, Y = 0;
		int64_t DX = 0, DY = 0;
		int Box[2][4] = {};
		uint32_t Child[2] = {};
	};

	struct FSplitShare
	{
		double Distance = 0;
		uint32_t Seg = 0;
		bool Forward = false;
	};

	struct FBuiltSubsector
	{
		uint32_t FirstSeg = 0;
		uint32_t SegCount = 0;
	};

	// An output seg during extraction.
	struct glseg_t
	{
		int V1 = 0, V2 = 0;
		int Side = -1;
		int Line = -1;
		sector_t* Front = nullptr;
		sector_t* Back = nullptr;
		uint32_t PartnerIndex = 0xFFFFFFFF;
	};

	// Points where the current splitter crosses or touches segs, ordered by
	// their distance along it.
	class FEventTree
	{
	public:
		struct FEvent
		{
			FEvent* Parent = nullptr;
			FEvent* Left = nullptr;
			FEvent* Right = nullptr;
			double Distance = 0;
			int Vertex = 0;
		};

		FEventTree();
		~FEventTree();
		FEventTree(const FEventTree&) = delete;
		FEventTree& operator=(const FEventTree&) = delete;

		void Insert(FEvent* event);
		FEvent* FindEvent(double distance) const;
		FEvent* GetMinimum();
		FEvent* Successor(FEvent* event) const;
		FEvent* Predecessor(FEvent* event) const;
		FEvent* GetNewNode();
		void DeleteAll();
		// Null when the event is the sentinel.
		FEvent* Real(FEvent* event) const { return event == &Nil ? nullptr : event; }

	private:
		FEvent Nil;
		FEvent* Root;
		FEvent* Spare = nullptr;

		void DeletionTraverser(FEvent* event);
	};

	class IVertexMap
	{
	public:
		virtual ~IVertexMap() = default;
		virtual int SelectVertexExact(FPrivVert& vertex) = 0;
		virtual int SelectVertexClose(FPrivVert& vertex) = 0;
		// The same lookup, with its vertices, serving another builder.
		virtual std::unique_ptr<IVertexMap> CopyFor(FNodeBuilder& builder) const = 0;
	};

	// The whole-level lookup: a grid of 256-unit blocks over the map bounds.
	class FVertexMap : public IVertexMap
	{
	public:
		FVertexMap(FNodeBuilder& builder, int minX, int minY, int maxX, int maxY);
		FVertexMap(const FVertexMap& other, FNodeBuilder& builder);
		int SelectVertexExact(FPrivVert& vertex) override;
		int SelectVertexClose(FPrivVert& vertex) override;
		std::unique_ptr<IVertexMap> CopyFor(FNodeBuilder& builder) const override;

	private:
		static constexpr int BlockShift = 8 + 16;
		static constexpr int BlockSize = 1 << BlockShift;

		FNodeBuilder& MyBuilder;
		TArray<TArray<int>> VertexGrid;
		int64_t MinX, MinY, MaxX, MaxY;
		int BlocksWide, BlocksTall;

		int InsertVertex(FPrivVert& vertex);
		int GetBlock(int64_t x, int64_t y) const;
	};

	// The mini builder's lookup: few vertices, so a plain scan.
	class FVertexMapSimple : public IVertexMap
	{
	public:
		explicit FVertexMapSimple(FNodeBuilder& builder) : MyBuilder(builder) {}
		int SelectVertexExact(FPrivVert& vertex) override;
		int SelectVertexClose(FPrivVert& vertex) override;
		std::unique_ptr<IVertexMap> CopyFor(FNodeBuilder& builder) const override;

	private:
		FNodeBuilder& MyBuilder;
		int InsertVertex(FPrivVert& vertex);
	};

	// The mini builder; the caller points `level` at the sides and lines
	// before each use.
	explicit FNodeBuilder(FLevel& level);
	// Builds the whole level's tree at once.
	FNodeBuilder(FLevel& level, TArray<FPolyStart>& polyspots, TArray<FPolyStart>& anchors, bool makeGLNodes);
	// Only the level's set-up (its vertices, segs, polyobject containers and
	// seg planes), no tree: the input the builders below share, so that a
	// map's GL and normal nodes cost one set-up.
	FNodeBuilder(FLevel& level, TArray<FPolyStart>& polyspots, TArray<FPolyStart>& anchors);
	// Builds the tree of the given kind from a copy of a set-up-only
	// builder's input, which stays as it was for the next build.
	FNodeBuilder(const FNodeBuilder& setUp, bool makeGLNodes);
	~FNodeBuilder();
	FNodeBuilder(const FNodeBuilder&) = delete;
	FNodeBuilder& operator=(const FNodeBuilder&) = delete;

	void Extract(FLevelLocals& level);
	// The same into bare arrays: what Extract does to the level's lists.
	void Extract(TArray<vertex_t>& vertexes, TArray<subsector_t>& subsectors, TArray<node_t>& nodes,
		TArray<seg_t>& segs, TArray<line_t>& lines, TArray<side_t>& sides);
	// The caller owns the table afterwards; later calls return an empty one.
	TArray<int> GetOldVertexTable();

	void Clear();
	void AddSegs(seg_t* segs, int count);
	void AddPolySegs(FPolySeg* segs, int count);
	void BuildMini(bool makeGLNodes);
	void ExtractMini(FMiniBSP* bsp);

	static uint32_t PointToAngle(int64_t dx, int64_t dy);
	// -1 in front, 0 on the line, +1 behind.
	static int PointOnSide(int x, int y, int x1, int y1, int64_t dx, int64_t dy);

	// Read access for tests and tools.
	const TArray<FPrivSeg>& Segs() const { return SegArray; }
	const TArray<FPrivVert>& Vertices() const { return VertexArray; }
	const TArray<FBuildNode>& Nodes() const { return NodeList; }
	const TArray<FBuiltSubsector>& Subsectors() const { return SubsectorList; }
	const TArray<uint32_t>& SegOrder() const { return OrderedSegs; }
	const TArray<FPlaneLine>& Planes() const { return PlaneLines; }

	// The steps, open so that tests can drive them on hand-made seg sets.
	int SelectVertexExact(FPrivVert& vertex) { return VertexLookup->SelectVertexExact(vertex); }
	int SelectVertexClose(FPrivVert& vertex) { return VertexLookup->SelectVertexClose(vertex); }
	int SelectSplitter(uint32_t set, FBuildNode& node, uint32_t& splitseg, int step, bool nosplit);
	int Heuristic(FBuildNode& node, uint32_t set, bool honorNoSplit);
	int ClassifyLine(FBuildNode& node, const FPrivVert* v1, const FPrivVert* v2, int sidev[2]);
	void SplitSegs(uint32_t set, FBuildNode& node, uint32_t splitseg, uint32_t& outset0, uint32_t& outset1,
		unsigned int& count0, unsigned int& count1);
	int CreateSeg(int linenum, int sidenum);
	void GroupSegPlanes();
	void GroupSegPlanesSimple();
	void BuildTree();
	// Appends a vertex without lookup (for hand-made fixtures).
	int AddVertex(int x, int y);
	// Appends a seg between two builder vertices and links its chains.
	uint32_t AddFixtureSeg(int v1, int v2, int line, int side, sector_t* front, sector_t* back);
	void SetMakeGLNodes(bool value) { MakeGLNodes = value; }
	uint32_t MarkLoop(uint32_t firstseg, int loop);
	bool GetPolyExtents(int polynum, int bbox[4]);
	uint32_t CreateSubsector(uint32_t set, int bbox[4]);
	void CreateSubsectorsForReal();

private:
	// Owned; a unique pointer so that an error raised while the constructor
	// builds does not leak it.
	std::unique_ptr<IVertexMap> VertexLookup;
	TArray<int> OldVertexTable;
	bool OldVertexTableHandedOut = false;
	TArray<FBuildNode> NodeList;
	TArray<FBuiltSubsector> SubsectorList;
	TArray<uint32_t> SubsectorChains;
	TArray<FPrivSeg> SegArray;
	TArray<FPrivVert> VertexArray;
	TArray<uint32_t> OrderedSegs;
	TArray<uint8_t> PlaneSeen;
	TArray<FPlaneLine> PlaneLines;
	TArray<int> TouchedLoops;
	TArray<int> ColinearLoops;
	// The set a splitter is being chosen for, packed once for all the
	// candidates that score it: each candidate walks the whole set, and the
	// seg chain with its separate vertices costs more in cache misses than
	// in the arithmetic.
	struct FSetSeg
	{
		int X1, Y1, X2, Y2;
		uint32_t Index;
		int Loop;
		bool Real;      // made from a line, not a miniseg
		bool SameSides; // the same sector on both sides
	};
	TArray<FSetSeg> SetSegs;
	// The same set's ends as doubles, one array per coordinate and padded to
	// a whole number of vector lanes, so that the side test every candidate
	// makes of every seg runs two segs at a time without converting again;
	// and that test's verdict per seg (FarFront, FarBack or Near).
	TArray<double> SetX1, SetY1, SetX2, SetY2;
	TArray<uint8_t> SetSides;
	FEventTree SplitEvents;
	TArray<uint32_t> DeferredSegs;
	TArray<FSplitShare> SharedSplits;
	uint32_t ForcedBackSeg = 0xFFFFFFFF;
	uint32_t ForcedMate = 0xFFFFFFFF;
	FLevel& LevelRef;
	bool MakeGLNodes = false;
	int SegsDone = 0;
	// Each line's two builder vertices, from FindUsedVertices until Extract
	// turns them back into references.
	TArray<int> LineVertices;

	void FindUsedVertices(vertex_t* vertices, int count);
	void PackSet(uint32_t set);
	// Heuristic's score of the node's line for the packed set.
	int ScorePackedSet(FBuildNode& node, bool honorNoSplit);
	void MakeSegsFromSides();
	void FindPolyContainers(TArray<FPolyStart>& spots, TArray<FPolyStart>& anchors);
	void AddSegToBBox(int bbox[4], const FPrivSeg& seg) const;

	uint32_t CreateNode(uint32_t set, unsigned int count, int bbox[4]);
	void SortSegs(uint32_t* first, uint32_t count);
	bool CheckSubsector(uint32_t set, FBuildNode& node, uint32_t& splitseg);
	bool CheckSubsectorOverlappingSegs(uint32_t set, FBuildNode& node, uint32_t& splitseg);
	bool ShoveSegBehind(uint32_t set, FBuildNode& node, uint32_t seg, uint32_t mate);
	void SetNodeFromSeg(FBuildNode& node, const FPrivSeg& seg) const;
	double InterceptVector(const FBuildNode& node, const FPrivSeg& seg) const;
	void DoGLSegSplit(uint32_t set, FBuildNode& node, uint32_t splitseg, uint32_t& outset0, uint32_t& outset1,
		int sidev0, int sidev1, bool hack);
	uint32_t SplitSeg(uint32_t segnum, int splitvert, int v1InFront);
	void RemoveSegFromVert1(uint32_t segnum, int vertnum);
	void RemoveSegFromVert2(uint32_t segnum, int vertnum);
	double AddIntersection(const FBuildNode& node, int vertex);
	void FixSplitSharers();
	void AddMinisegs(const FBuildNode& node, uint32_t splitseg, uint32_t& fset, uint32_t& bset);
	uint32_t CheckLoopStart(int64_t dx, int64_t dy, int vertex1, int vertex2);
	uint32_t CheckLoopEnd(int64_t dx, int64_t dy, int vertex2);
	uint32_t AddMiniseg(int v1, int v2, uint32_t partner, uint32_t seg1, uint32_t splitseg);

	int CloseSubsector(TArray<glseg_t>& segs, int subsector);
	int OutputDegenerateSubsector(TArray<glseg_t>& segs, int subsector, bool forward, double lastdot, uint32_t& prev);
	uint32_t PushGLSeg(TArray<glseg_t>& segs, uint32_t segnum);
	void PushConnectingGLSeg(TArray<glseg_t>& segs, int v1, int v2);
};
