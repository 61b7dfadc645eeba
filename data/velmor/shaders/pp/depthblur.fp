// One direction of an edge-keeping blur of the occlusion: samples at a
// depth unlike the centre's count less, so the darkening of one surface
// does not bleed onto another. The second (vertical) pass also applies the
// exponent that deepens the result.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D AODepthTexture;

#define KERNEL_RADIUS 3.0

float Weight(float radius, float sampleDepth, float centerDepth)
{
	const float sigma = KERNEL_RADIUS * 0.5;
	const float falloff = 1.0 / (2.0 * sigma * sigma);
	float deltaZ = (sampleDepth - centerDepth) * BlurSharpness;
	return exp2(-radius * radius * falloff - deltaZ * deltaZ);
}

void main()
{
	vec2 texelSize = 1.0 / vec2(textureSize(AODepthTexture, 0));
#if defined(BLUR_HORIZONTAL)
	vec2 stepSize = vec2(texelSize.x, 0.0);
#else
	vec2 stepSize = vec2(0.0, texelSize.y);
#endif
	vec2 center = texture(AODepthTexture, TexCoord).xy;
	float totalAO = center.x;
	float totalWeight = 1.0;
	for (float radius = 1.0; radius <= KERNEL_RADIUS; radius += 1.0)
	{
		vec2 before = texture(AODepthTexture, TexCoord - stepSize * radius).xy;
		vec2 after = texture(AODepthTexture, TexCoord + stepSize * radius).xy;
		float weightBefore = Weight(radius, before.y, center.y);
		float weightAfter = Weight(radius, after.y, center.y);
		totalAO += before.x * weightBefore + after.x * weightAfter;
		totalWeight += weightBefore + weightAfter;
	}
	float ao = totalAO / totalWeight;
#if defined(BLUR_VERTICAL)
	ao = pow(clamp(ao, 0.0, 1.0), PowExponent);
#endif
	FragColor = vec4(ao, center.y, 0.0, 1.0);
}
