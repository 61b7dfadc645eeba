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

#include <algorithm>
#include <cstdlib>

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
	for (const RenderCommand& command : drawer.commands)
	{
		if (command.kind != RenderCommand::Draw || command.texture == nullptr)
		{
			continue;
		}
		const char* name = command.texture->GetName().Len() > 0 ? command.texture->GetName().GetChars() : "-";
		// A command holds the quads of one picture that follow each other,
		// four corners each.
		for (int quad = 0; quad + 4 <= command.vertexCount; quad += 4)
		{
			const F2DVertex* corner = &drawer.vertices[unsigned(command.firstVertex + quad)];
			float left = corner[0].x, right = corner[0].x, top = corner[0].y, bottom = corner[0].y;
			for (int i = 1; i < 4; i++)
			{
				left = std::min(left, corner[i].x);
				right = std::max(right, corner[i].x);
				top = std::min(top, corner[i].y);
				bottom = std::max(bottom, corner[i].y);
			}
			Printf("screenbox %s %.1f %.1f %.1f %.1f\n", name, left, top, right, bottom);
		}
	}
	drawer.End();
	drawer2D = saved;
}
