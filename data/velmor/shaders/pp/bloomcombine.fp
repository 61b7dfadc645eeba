// Copies one level of the bloom pyramid into another, or onto the picture:
// the texture filtering does the scaling. Alpha 0 leaves the picture's own
// alpha alone when the copy is added.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D Bloom;

void main()
{
	FragColor = vec4(texture(Bloom, TexCoord).rgb, 0.0);
}
