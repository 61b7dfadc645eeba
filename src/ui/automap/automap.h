#pragma once
// The automap: the top-down map of the current level. Each level owns one
// DAutomap; the game switches it on and off, hands it key events and tics,
// and lets it draw itself once a frame. This header holds the object with
// its drawing, the shapes read at start-up, the colour set in force, the
// boundary tests of the wall colours and the settings the rest of the game
// reads.

#include "world/world_state.h"
#include "console/cvars.h"
#include "level/automap_base.h"
#include "level/mapinfo/automap_colors.h"
#include "objects/object.h"
#include "textures/textures.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

struct FLevelLocals;
struct event_t;
struct line_t;
struct sector_t;
struct seg_t;
struct FPolySeg;
class AActor;
struct FRenderStyle;


// What the map reveals beyond what the player has seen, 0 nothing.
EXTERN_CVAR(Int, am_cheat)
EXTERN_CVAR(Bool, am_followplayer)
EXTERN_CVAR(Int, am_rotate)
EXTERN_CVAR(Int, am_overlay)
EXTERN_CVAR(Float, am_zoomdir)
EXTERN_CVAR(Int, am_emptyspacemargin)
EXTERN_CVAR(Int, am_showalllines)
EXTERN_CVAR(Bool, am_showgrid)
EXTERN_CVAR(Bool, am_textured)
EXTERN_CVAR(Bool, am_portaloverlay)
EXTERN_CVAR(String, am_markfont)
EXTERN_CVAR(Int, am_showsubsector)
EXTERN_CVAR(Int, am_markcolor)
EXTERN_CVAR(Float, am_linealpha)
EXTERN_CVAR(Int, am_linethickness)
EXTERN_CVAR(Int, am_lineantialiasing)
EXTERN_CVAR(Bool, am_thingrenderstyles)
EXTERN_CVAR(Int, am_showthingsprites)
EXTERN_CVAR(Bool, am_showkeys)
EXTERN_CVAR(Bool, am_showkeys_always)
EXTERN_CVAR(Int, am_showtriggerlines)
EXTERN_CVAR(Int, am_map_secrets)
EXTERN_CVAR(Int, am_drawmapback)
EXTERN_CVAR(Int, am_colorset)
EXTERN_CVAR(Bool, am_customcolors)
EXTERN_CVAR(Color, am_backcolor)

// A line of a shape or of the map, in map units.
struct mline_t
{
	struct
	{
		double x, y;
	} a, b;
};

// A line in screen pixels.
struct fline_t
{
	struct
	{
		int x, y;
	} a, b;
};

// The colour set in force for the frame being drawn, chosen at the start of
// every Drawer call.
extern AutomapColorSet ActiveColors;
// Chooses ActiveColors for the overlay or the full map from the custom sets,
// the presets and the colour settings.
void AM_SetColors(bool overlay);

// The shapes of the game definition, filled once by AM_StaticInit.
extern TArray<mline_t> MapArrow;
extern TArray<mline_t> CheatMapArrow;
extern TArray<mline_t> CheatKey;
extern TArray<mline_t> EasyKey;
// The digit graphics "AMMNUM0".."AMMNUM9" that number the marks.
extern FTextureID MarkNumbers[10];

// Every rotation of the map goes through this one cache: the map turns with
// the camera, so the angle rarely changes between the lines of a frame.
struct FRotationCache
{
	double angle = 0;
	double sinv = 0;
	double cosv = 1;
};
extern FRotationCache RotationCache;

class DAutomap : public DAutomapBase
{
	DECLARE_CLASS(DAutomap, DAutomapBase)
public:
	static constexpr int NUMMARKPOINTS = 10;
	// The stored form of "no mark" and of "recentre on the next frame".
	static constexpr double NO_MARK = -1;
	static constexpr double FOLLOW_RECENTRE = 3.4028234663852886e38;

	double scale_mtof = 0.2;
	double scale_ftom = 1 / 0.2;
	int bigstate = 0;
	int view_group = 0;
	bool show_hidden_lines = false;
	int frame_x = 0, frame_y = 0, frame_w = 0, frame_h = 0;
	int tic_count = 0;
	TVector2<double> pan_inc = { 0, 0 };
	double win_x = 0, win_y = 0;
	double win_x2 = 0, win_y2 = 0;
	double win_w = 0, win_h = 0;
	double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
	double max_w = 0, max_h = 0;
	double min_w = 0, min_h = 0;
	double min_scale_mtof = 0, max_scale_mtof = 0;
	double saved_w = 0, saved_h = 0, saved_x = 0, saved_y = 0;
	TVector2<double> last_follow = { 0, 0 };
	TVector2<double> markpoints[NUMMARKPOINTS] = {};
	int markpointnum = 0;
	FTextureID mapback;
	double back_y = 0, back_x = 0;
	TArray<TVector2<float>> poly_points;

	~DAutomap() override;
	void Serialize(FSerializer& arc) override;

	bool Responder(event_t* event, bool last) override;
	void Ticker() override;
	void Drawer(int height) override;
	void NewResolution() override;
	void LevelInit() override;
	void UpdateShowAllLines() override;
	void GoBig() override;
	void ResetFollowLocation() override;
	int addMark() override;
	bool clearMarks() override;
	TVector2<double> GetPosition() override;
	void startDisplay() override;

	void activateNewScale();
	void saveScaleAndLoc();
	void restoreScaleAndLoc();
	void findMinMaxBoundaries();
	void calcMinMaxMtoF();
	void minOutWindowScale();
	void maxOutWindowScale();
	// One frame's zoom from the zoom buttons and am_zoomdir; elapsed in seconds.
	void changeWindowScale(double elapsed);
	void changeWindowLoc();
	void ClipRotatedExtents(double pivotx, double pivoty);
	void ScrollParchment(double dmapx, double dmapy);
	void doFollowPlayer();
	void rotate(double* x, double* y, double angle);
	void rotatePoint(double* x, double* y);
	// The first steps of Drawer: pan or follow, zoom and move the window.
	void UpdateView(double elapsed);

	// Drawing, in screen pixels through the 2D drawer.
	void clearFB(AMColor color);
	bool clipMline(const mline_t* ml, fline_t* fl);
	void drawMline(const mline_t* ml, AMColor color);
	void drawMline(const mline_t* ml, EAutomapColor colorIndex) { drawMline(ml, ActiveColors[colorIndex]); }
	void drawGrid(EAutomapColor colorIndex);
	void drawSubsectors();
	void drawWalls(bool allmap);
	void drawSeg(const seg_t* seg, AMColor color);
	void drawPolySeg(const FPolySeg* seg, AMColor color);
	void showSS();
	void drawLineCharacter(const mline_t* lines, int lineCount, double scale, double angle, AMColor color, double x,
		double y);
	void drawPlayers();
	void drawKeys();
	void drawThings();
	void drawAuthorMarkers();
	void drawMarks();
	void DrawMarker(FGameTexture* texture, double x, double y, int yadjust, bool flip, double xscale, double yscale,
		int translation, double alpha, uint32_t fillcolor, FRenderStyle renderstyle);
	void drawCrosshair(AMColor color);

private:
	void SetScale(double scale);
	// Whether the map turns with the camera in the current display mode.
	bool IsRotating() const;
	// The yaw of the console player's camera for this frame, in degrees.
	double CameraYaw() const;
	// Chooses the colours and the frame, then draws the frame's layers.
	void drawMap(int height);

public:
	// The portal group the console player's eye is in, for the frame.
	int ViewGroup() const;
	// The colour of one line by the wall rules; 0 when it is not drawn.
	AMColor WallColor(line_t& line, bool allmap, bool otherGroup) const;
	// A map point turned about the window centre when the map rotates.
	void RotateIfNeeded(double* x, double* y);
};

// The boundary tests of the wall rules. Each looks at the line's own special
// when players can trigger it, then at the sector actions of both sides.
using AMSpecialTest = bool (*)(int special, const int* args);
bool AM_checkSectorActions(sector_t* sector, AMSpecialTest test, int* specialOut, const int** argsOut, bool useOnly);
bool AM_checkSpecialBoundary(line_t& line, AMSpecialTest test, int* specialOut = nullptr, const int** argsOut = nullptr);
bool AM_isTeleportBoundary(line_t& line);
bool AM_isExitBoundary(line_t& line);
bool AM_isTriggerBoundary(line_t& line);
bool AM_isLockBoundary(line_t& line, int* lockNumber = nullptr);
bool AM_Check3DFloors(line_t* line);
// The sector whose floor the map shows for a viewer under height transfer:
// the sector itself, or scratch filled as a copy with the transferred floor.
sector_t* AM_FakeFlat(AActor* viewer, sector_t* sector, sector_t* scratch);

// The level's automap, made zeroed but for its start scale.
DAutomap* AM_Create(FLevelLocals* level);
// Reads the shapes named by the game definition and the mark digits, and
// lets the level set-up make automaps.
void AM_StaticInit();
// Appends the lines of the shape lump; a lump that does not exist leaves the
// list as it is, a malformed one raises the scanner's error.
void AM_ParseArrow(TArray<mline_t>& lines, const char* lumpName);

// The current level's automap, or null when there is no level or its
// automap has gone (the level's pointer is then cleared).
DAutomapBase* AM_CurrentAutomap();

// The game's calls into the current level's automap; each does nothing
// without one.
bool AM_Responder(event_t* event, bool last);
void AM_Ticker();
void AM_Drawer(int height);

// Switches the automap on, or moves it on through the display modes that
// am_overlay allows.
void AM_ToggleMap();

// The camera yaw between two tics: the turn from previous to current is taken
// the short way round, as binary angles wrap.
double AM_InterpolateYaw(double previous, double current, double fraction);
