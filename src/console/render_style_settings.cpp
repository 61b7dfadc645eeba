// Hands the render-style rules of the utility library the two settings that
// resolve the fuzz-or-translucent styles.

#include "console/render_cvars.h"
#include "utility/render_style.h"

namespace
{

bool DrawTranslucentSetting()
{
	return r_drawtrans;
}

int DrawFuzzSetting()
{
	return r_drawfuzz;
}

const bool renderStyleSettingsInstalled = (RenderStyleHooks = { DrawTranslucentSetting, DrawFuzzSetting }, true);

}
