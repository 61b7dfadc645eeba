// Halves the brightness chain: each texel is the average of the 2 x 2
// texels below it, clamped to the edge where the level above is odd.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D SourceTexture;

void main()
{
	ivec2 size = textureSize(SourceTexture, 0);
	ivec2 base = ivec2(gl_FragCoord.xy) * 2;
	ivec2 last = size - ivec2(1);
	float sum = texelFetch(SourceTexture, min(base, last), 0).r;
	sum += texelFetch(SourceTexture, min(base + ivec2(1, 0), last), 0).r;
	sum += texelFetch(SourceTexture, min(base + ivec2(0, 1), last), 0).r;
	sum += texelFetch(SourceTexture, min(base + ivec2(1, 1), last), 0).r;
	FragColor = vec4(sum * 0.25, 0.0, 0.0, 1.0);
}
