// The probe's view of what a cutscene draws (the status screen between two
// levels, the text and picture pages and the cast call of an ending), at a
// screen size of the test's choosing:
//   screenboxes <width> <height>
//                 draws the running cutscene's frame anew into a 2D drawer
//                 of that size and prints one line per textured quad,
//                 "screenbox <picture> <left> <top> <right> <bottom>" in
//                 pixels (the picture "-" for a glyph of a font, which has
//                 no name of its own), after a "screenboxes <width>
//                 <height>" line; "screenboxes none" without a cutscene.
// The frame is the one the game would draw now; the game's own screen is
// left as it was.

#include <cstdlib>

#include "../support/drawn_quads.h"
#include "common/audio/movies/screen_job.h"
#include "console/dispatch.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "textures/textures.h"
#include "utility/printf.h"

CCMD(screenboxes)
{
	if (argv.argc() < 3)
	{
		Printf("usage: screenboxes <width> <height>\n");
		return;
	}
	const int width = atoi(argv[1]);
	const int height = atoi(argv[2]);
	if (width <= 0 || height <= 0)
	{
		Printf("screenboxes: the size must be positive\n");
		return;
	}
	if (cutscene.runner == nullptr)
	{
		Printf("screenboxes none\n");
		return;
	}
	F2DDrawer drawer(width, height);
	F2DDrawer* saved = drawer2D;
	drawer2D = &drawer;
	drawer.Begin();
	ScreenJobDraw();
	Printf("screenboxes %d %d\n", width, height);
	for (const testsupport::DrawnQuad& quad : testsupport::DrawnQuads(drawer))
	{
		const char* name = quad.texture->GetName().Len() > 0 ? quad.texture->GetName().GetChars() : "-";
		Printf("screenbox %s %.1f %.1f %.1f %.1f\n", name, quad.left, quad.top, quad.right, quad.bottom);
	}
	drawer.End();
	drawer2D = saved;
}
