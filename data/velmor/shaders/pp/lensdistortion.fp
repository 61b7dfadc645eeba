// Radial lens distortion with a strength per colour channel: each channel
// reads the picture at its own distorted place, which fringes the edges as
// a real lens does. Scale pulls the result in so that no channel reads past
// the picture's border.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D InputTexture;

void main()
{
	vec2 position = TexCoord - vec2(0.5);
	vec2 aspectPosition = vec2(position.x * Aspect, position.y);
	float r2 = dot(aspectPosition, aspectPosition);
	float r = sqrt(r2);
	vec3 factor = vec3(1.0) + r2 * (k.rgb + kcube.rgb * r);

	vec3 x = factor * position.x * Scale + vec3(0.5);
	vec3 y = factor * position.y * Scale + vec3(0.5);
	vec4 red = texture(InputTexture, vec2(x.r, y.r));
	float green = texture(InputTexture, vec2(x.g, y.g)).g;
	float blue = texture(InputTexture, vec2(x.b, y.b)).b;
	FragColor = vec4(red.r, green, blue, red.a);
}
