// The burn wipe: the new screen's colour where the burn mask (second unit)
// has eaten through.

layout(location = 0) in vec4 vTexCoord;
layout(location = 1) in vec4 vColor;

layout(location = 0) out vec4 FragColor;

void main()
{
	vec4 picture = texture(tex, vTexCoord.st);
	vec4 mask = texture(texture2, vec2(vTexCoord.s, 1.0 - vTexCoord.t));
	FragColor = vColor * vec4(picture.rgb, mask.a);
}
