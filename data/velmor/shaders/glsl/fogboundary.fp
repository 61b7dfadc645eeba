// The boundary between a fogged sector and clear air: the fog's colour,
// as opaque as the fog is thick at this distance.

layout(location = 0) in vec4 vTexCoord;
layout(location = 1) in vec4 vColor;
layout(location = 2) in vec4 pixelpos;

layout(location = 0) out vec4 FragColor;
#ifdef GBUFFER_PASS
layout(location = 6) in vec4 vEyeNormal;
layout(location = 1) out vec4 FragFog;
layout(location = 2) out vec4 FragNormal;
#endif

void main()
{
	float fogdist = max(16.0, pixelpos.w);
	float fogfactor = exp2(uFogDensity * fogdist);
	FragColor = vec4(uFogColor.rgb, 1.0 - fogfactor);
#ifdef GBUFFER_PASS
	FragFog = vec4(uFogColor.rgb, 1.0);
	FragNormal = vec4(normalize(vEyeNormal.xyz) * 0.5 + 0.5, 1.0);
#endif
}
