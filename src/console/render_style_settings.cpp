// The two render-style settings, and the hook that hands them to the
// render-style rules of the utility library, which resolve the
// fuzz-or-translucent styles by them without linking the console.

#include "console/cvars.h"
#include "console/hook_fills.h"
#include "console/render_style_settings.h"
#include "utility/render_style.h"

// Fuzz-or-translucent styles may draw translucent.
CVAR(Bool, r_drawtrans, true, 0)
// How fuzz-or-translucent styles draw: 0 translucent, 1 fuzz, 2 shadow.
CVAR(Int, r_drawfuzz, 1, Archived)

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

}

void FillRenderStyleHooks()
{
	RenderStyleHooks = {DrawTranslucentSetting, DrawFuzzSetting};
}
