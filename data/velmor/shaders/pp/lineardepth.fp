// The scene's depth as distance from the eye, at the ambient-occlusion
// resolution. Pixels the scene did not cover (colour alpha 0) read as far
// away, so they occlude nothing.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

#if defined(MULTISAMPLE)
layout(binding = 0) uniform sampler2DMS DepthTexture;
layout(binding = 1) uniform sampler2DMS ColorTexture;
#else
layout(binding = 0) uniform sampler2D DepthTexture;
layout(binding = 1) uniform sampler2D ColorTexture;
#endif

float Linearize(float depth)
{
	float normalized = InverseDepthRangeA * depth + InverseDepthRangeB;
	return 1.0 / (normalized * LinearizeDepthA + LinearizeDepthB);
}

void main()
{
	vec2 uv = Offset + TexCoord * Scale;
#if defined(MULTISAMPLE)
	ivec2 texel = ivec2(uv * vec2(textureSize(DepthTexture)));
	float depth = texelFetch(DepthTexture, texel, SampleIndex).x;
	float alpha = texelFetch(ColorTexture, texel, SampleIndex).a;
#else
	float depth = texture(DepthTexture, uv).x;
	float alpha = texture(ColorTexture, uv).a;
#endif
	if (alpha == 0.0)
	{
		depth = 1.0;
	}
	FragColor = vec4(Linearize(clamp(depth, 0.0, 1.0)), 0.0, 0.0, 1.0);
}
