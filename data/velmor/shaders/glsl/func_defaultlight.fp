// Shaders without a light function of their own leave the light as it is.

vec4 ProcessLight(Material material, vec4 color)
{
	return color;
}
