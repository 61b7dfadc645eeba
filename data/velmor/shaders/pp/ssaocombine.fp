// Blends the occlusion into the scene colour, toward the fog colour of
// each pixel so that fogged walls darken into their fog. The debug modes
// show instead: 1 the blurred visibility, 2 the unblurred one, 3 the linear
// depth, 4 and up the scene's normals.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D AODepthTexture;
#if defined(MULTISAMPLE)
layout(binding = 1) uniform sampler2DMS SceneFogTexture;
#else
layout(binding = 1) uniform sampler2D SceneFogTexture;
#endif

void main()
{
	vec2 uv = Offset + TexCoord * Scale;
#if defined(MULTISAMPLE)
	ivec2 texel = ivec2(uv * vec2(textureSize(SceneFogTexture)));
	vec3 fogColor = vec3(0.0);
	for (int i = 0; i < SampleCount; i++)
	{
		fogColor += texelFetch(SceneFogTexture, texel, i).rgb;
	}
	fogColor /= float(max(SampleCount, 1));
#else
	vec3 fogColor = texture(SceneFogTexture, uv).rgb;
#endif

	vec4 aoDepth = texture(AODepthTexture, TexCoord);
	if (DebugMode == 0)
	{
		FragColor = vec4(fogColor, 1.0 - aoDepth.x);
	}
	else if (DebugMode < 3)
	{
		FragColor = vec4(vec3(aoDepth.x), 1.0);
	}
	else if (DebugMode == 3)
	{
		FragColor = vec4(vec3(aoDepth.y / 1024.0), 1.0);
	}
	else
	{
		FragColor = vec4(aoDepth.xyz, 1.0);
	}
}
