#pragma once
// A thing or particle as the scene draws it: one draw item per actor,
// particle or visual thinker of a visible subsector. Process decides whether
// the thing is drawn at all and fills the record (frame, quad, light,
// colours, style); the draw info copies the finished record into a draw list
// and DrawSprite turns it into render-state calls.

#include <cstdint>

#include "level/mapload/map_records.h"
#include "render/scene/fake_flat.h"
#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "utility/vectors.h"

class AActor;
class DVisualThinker;
class FGameTexture;
class FRenderState;
class Matrix3x4;
struct FLevelLocals;
struct FLinePortalSpan;
struct FRenderViewpoint;
struct FSpriteModelFrame;
struct HWDrawInfo;
struct lightlist_t;
struct particle_t;
struct sector_t;

// How the draw treats a sprite's texels.
enum ESpriteStyleClass : uint8_t
{
	// Alpha-tested.
	StyleNormal = 0,
	// Opaque: drawn in the solid pass.
	StyleSolid = 1,
	// Blended without alpha test.
	StyleNoAlphaTest = 2,
};

// The sprite-type field of an actor's render flags.
constexpr uint32_t SpriteTypeMask = 0x7000;
constexpr uint32_t SpriteTypeFace = 0;
constexpr uint32_t SpriteTypeWall = 0x1000;
constexpr uint32_t SpriteTypeFlat = 0x2000;
constexpr uint32_t SpriteTypeVoxel = 0x3000;

// The fuzz shaders follow the no-texture shader in the main shader table:
// fuzz type n draws with shader FirstFuzzShader + n.
constexpr int FirstFuzzShader = 6;

// What clips a sprite when no portal plane does.
constexpr float NoTopClip = 1e19f;
constexpr float NoBottomClip = -1e19f;

class HWSprite
{
public:
	int lightLevel = 0;
	// The sector's own light level, for the fog.
	uint8_t fogLevel = 0;
	uint8_t styleClass = StyleNormal;
	bool fullbright = false;
	// Flat sprites are drawn with a depth bias against the plane under them.
	bool depthBias = false;
	PalEntry thingColor = 0xffffffff;
	FColormap colormap;
	// Non-null when the actor is drawn as a model or voxel.
	FSpriteModelFrame* modelFrame = nullptr;
	int modelFrameFlags = 0;
	FRenderStyle renderStyle;
	// -1: the material's own shader.
	int shaderOverride = -1;
	int translation = 0;
	// The actor's spawn order; -1 for shadows, 0 for particles.
	int sortIndex = 0;
	// Along the view direction, for sorting translucent items.
	float depth = 0;
	// First of the sprite's four vertices in the flat vertex buffer.
	int vertexIndex = -1;
	float topClip = NoTopClip;
	float bottomClip = NoBottomClip;
	float x = 0, y = 0, z = 0;
	float ul = 0, ur = 0, vt = 0, vb = 0;
	float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
	float offsetX = 0, offsetY = 0;
	float alpha = 1;
	// The uploaded light block of a model; -1 when lit as a sprite.
	int dynLightIndex = -1;
	// Null for models and untextured particles.
	FGameTexture* texture = nullptr;
	// Null for particles.
	AActor* actor = nullptr;
	// Null for actors.
	particle_t* particle = nullptr;
	// The sector's 3D-floor light list when the sprite is drawn in slices.
	TArray<lightlist_t>* lightList = nullptr;
	DRotator angles = { DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0) };

	// throughPortal: 0 found normally, 1 found through a linked portal group
	// (its position is displaced), 2 processed for a line portal.
	// spriteShadow: the thing's shadow rather than the thing itself.
	void Process(HWDrawInfo* drawInfo, AActor* thing, sector_t* sector, area_t area, int throughPortal,
		bool spriteShadow = false);
	// thinker: the visual thinker the particle belongs to, null for a plain
	// particle.
	void ProcessParticle(HWDrawInfo* drawInfo, particle_t* particle, sector_t* sector, DVisualThinker* thinker);
	// The texture, place and quad of a visual thinker drawn as a sprite.
	void AdjustVisualThinker(HWDrawInfo* drawInfo, DVisualThinker* thinker, sector_t* sector);
	// Moves the quad of a face sprite out of the floor and ceiling.
	void PerformSpriteClipAdjustment(AActor* thing, const TVector2<double>& position, float spriteHeight);
	// Hands the finished record to the draw info.
	void Submit(HWDrawInfo* drawInfo, bool translucent);

	// The four corners (X, height, Y) of the quad; true when the sprite needs
	// a depth bias (flat sprites).
	bool CalculateVertices(HWDrawInfo* drawInfo, TVector3<float>* corners, TVector3<double>* viewPosition);
	void CreateVertices(HWDrawInfo* drawInfo);
	// Draws the finished item from a draw list; translucent: the translucent
	// pass.
	void DrawSprite(HWDrawInfo* drawInfo, FRenderState& state, bool translucent);

private:
	// The steps of Process, in its order; inlined, so that the hot path of
	// every visible actor pays no calls for its being split.
	// Where the picture hangs: the actor's drawn place, lowered by its floor
	// clip (face sprites), on its floor (shadows) or bobbing.
	[[gnu::always_inline]] inline void PlaceOrigin(const AActor* thing, const TVector3<double>& thingpos, const FLevelLocals* level,
		double ticFrac, uint32_t spritetype, bool spriteShadow);
	// The frame's texture for the view's angle, its texture coordinates and
	// the quad's corners by the sprite type; false when there is nothing to
	// draw.
	[[gnu::always_inline]] inline bool SetPictureAndQuad(const FRenderViewpoint& viewpoint, AActor* thing, const TVector3<double>& thingpos,
		int spritenum, const TVector2<double>& spriteScale, bool pictureOverride, uint32_t spritetype,
		const FLevelLocals* level, bool spriteShadow);
	// Pulls a face sprite that would stick through the floor or ceiling
	// towards the eye until it fits.
	[[gnu::always_inline]] inline void PullTowardsEye(const FRenderViewpoint& viewpoint, const AActor* thing, const TVector3<double>& thingpos);
	// Light level, fog level, colour and colormap from the sector the sprite
	// is drawn in.
	[[gnu::always_inline]] inline void SetLightAndColors(HWDrawInfo* drawInfo, const AActor* thing, sector_t* rendersector, area_t area,
		const FLevelLocals* level, const TVector3<double>& thingpos);
	// The render style, alpha and style class: the fullbright view's
	// inversion, fuzz, translucency, the opaque shortcut, night vision and
	// the shadow's stencil.
	[[gnu::always_inline]] inline void SetStyleAndAlpha(HWDrawInfo* drawInfo, const AActor* thing, bool stealthVision, bool spriteShadow,
		const TVector3<double>& thingpos);

	// The steps of DrawSprite: the translucent pass's style and alpha test,
	// the light, colours and fog, each 3D-floor slice's own light, and the
	// quad (with its fog layer) or the model; inlined like those of Process.
	struct DrawSetup;
	[[gnu::always_inline]] inline void SetTranslucentStyle(HWDrawInfo* drawInfo, FRenderState& state, DrawSetup& setup);
	[[gnu::always_inline]] inline void SetLightAndFog(HWDrawInfo* drawInfo, FRenderState& state, DrawSetup& setup);
	[[gnu::always_inline]] inline void SetSliceLight(HWDrawInfo* drawInfo, FRenderState& state, const DrawSetup& setup, const lightlist_t& entry);
	[[gnu::always_inline]] inline void DrawQuad(HWDrawInfo* drawInfo, FRenderState& state, const DrawSetup& setup);
	[[gnu::always_inline]] inline void DrawModel(HWDrawInfo* drawInfo, FRenderState& state);
};

// Moves the matrix by the sprite's offset turned towards the view; withPitch:
// the view pitch takes part.
void HandleSpriteOffsets(Matrix3x4* matrix, const TRotator<float>* viewAngles, TVector2<float>* offset,
	bool withPitch);

// The actor's angles as drawn: between the previous tic's and the current
// ones by the tic fraction when it interpolates its angles.
DRotator DrawnAngles(const AActor* thing, double ticFrac);

// The light colour of a level that asks for uncoloured sprite light: each
// channel the brightness of all three.
PalEntry DecolorizedLight(PalEntry color);
