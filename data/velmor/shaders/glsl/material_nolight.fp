// Materials that take the sector light only, without dynamic lights.

vec3 ProcessMaterialLight(Material material, vec3 color)
{
	return material.Base.rgb * color;
}
