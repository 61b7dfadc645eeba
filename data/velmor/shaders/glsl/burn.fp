// The burn wipe: the new screen's colour where the burn mask (second unit)
// has eaten through.

layout(location = 0) in vec4 vTexCoord;
layout(location = 1) in vec4 vColor;

layout(location = 0) out vec4 FragColor;
// A backend that draws effects in the g-buffer pass too gives them all
// three targets; these effects have no fog or surface to record there.
#ifdef GBUFFER_PASS
layout(location = 1) out vec4 FragFog;
layout(location = 2) out vec4 FragNormal;
#endif

void main()
{
	vec4 picture = texture(tex, vTexCoord.st);
	vec4 mask = texture(texture2, vec2(vTexCoord.s, 1.0 - vTexCoord.t));
	FragColor = vColor * vec4(picture.rgb, mask.a);
#ifdef GBUFFER_PASS
	FragFog = vec4(0.0);
	FragNormal = vec4(0.0);
#endif
}
