// Portal and stencil shapes: only coverage matters.

layout(location = 0) out vec4 FragColor;
// A backend that draws effects in the g-buffer pass too gives them all
// three targets; these effects have no fog or surface to record there.
#ifdef GBUFFER_PASS
layout(location = 1) out vec4 FragFog;
layout(location = 2) out vec4 FragNormal;
#endif

void main()
{
	FragColor = vec4(1.0);
#ifdef GBUFFER_PASS
	FragFog = vec4(0.0);
	FragNormal = vec4(0.0);
#endif
}
