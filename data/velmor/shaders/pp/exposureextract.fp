// The brightness of the 3D view at half size, the first step of its
// reduction to one average.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D SceneTexture;

void main()
{
	vec3 color = texture(SceneTexture, Offset + TexCoord * Scale).rgb;
	FragColor = vec4(max(dot(color, vec3(0.2126, 0.7152, 0.0722)), 0.0), 0.0, 0.0, 1.0);
}
