// The material of a user shader written for the texel-only interface: its
// ProcessTexel (or Process) gives the base colour, the layers are the
// texture's own.

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
