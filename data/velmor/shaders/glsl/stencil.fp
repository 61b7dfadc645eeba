// Portal and stencil shapes: only coverage matters.

layout(location = 0) out vec4 FragColor;

void main()
{
	FragColor = vec4(1.0);
}
