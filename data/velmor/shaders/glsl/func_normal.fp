// The default material: the texture as the draw's texture mode wants it,
// with its brightmap, detail and glow layers.

vec4 ProcessTexel()
{
	return getTexel(vTexCoord.st);
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
