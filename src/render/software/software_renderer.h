#pragma once
// The software renderer as the rest of the engine sees it (FRenderer,
// render/scene/software_entry.h): the scene drawer calls it once a frame,
// the level start precaches textures and applies the level's colours
// through it, the savegame writes its picture with it. It owns the scene and
// copies the engine's shared view (MainViewpoint, MainViewWindow) into the
// scene's main viewport before drawing and back afterwards: portals, mirrors
// and camera views change it while they draw.

#include "render/scene/software_entry.h"
#include "render/software/render_scene.h"

class AActor;
class FCanvasTexture;

class FSoftwareRenderer : public FRenderer
{
public:
	// Frees the scene's 3D-floor bookkeeping and the colormaps; the
	// engine's shut-down destroys the renderer.
	~FSoftwareRenderer() override;

	// Marks the sprites of the actor classes (hit value 8), frees the
	// prepared pixels of textures the level does not show and prepares
	// those it shows, for the pixel format of the render mode.
	void Precache(TArray<uint8_t>& textureHits, const TArray<PClass*>& actorClasses) override;
	// The player's view into target, copied into the video buffer; then the
	// views of the camera textures that asked for one.
	void RenderView(player_t* player, DCanvas* target, void* videoBuffer, int bufferPitch) override;
	// The viewer's view into the camera texture's own canvas; nothing for a
	// camera texture without a software texture yet.
	void RenderTextureView(FCanvasTexture* cameraTexture, AActor* viewer, double fov);
	// Draws the player's view into an 8-bit canvas of width x height and
	// writes it as the paletted savegame picture.
	void WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height) override;
	// The normal colormap goes back to the plain white light of the base
	// colormap, fades towards the level's fade colour, and block 0 of the
	// colormap table becomes the level's MAPINFO "colormap" lump when it
	// names one, else its "fadetable" lump when the level has no fade
	// colour.
	void SetColormap(FLevelLocals* level) override;
	// The weapon layers the last view deferred to the 2D drawer.
	void DrawRemainingPlayerSprites() override;
	// The main render thread's camera light, set for the last view.
	const FSpecialColormap* ViewSpecialColormap() const override;
	// The palette index the view is cleared with before drawing; the view
	// set-up passes the "r_clearbuffer" colour of each frame.
	void SetClearColor(int paletteIndex) override;
	// Builds the shade tables and the colormaps (again on a restart, for
	// the game data now loaded).
	void Init() override;

	bool IsInitialized() const { return initialized; }
	swrenderer::RenderScene& Scene() { return scene; }

private:
	void CopyViewIn();
	void CopyViewOut();

	swrenderer::RenderScene scene;
	bool initialized = false;
};

FSoftwareRenderer* CreateSWRenderer();
