#include "views/image_view.h"

#include "views/drawing_context.h"

void ImageView::draw(DrawingContext& context) const
{
	if (picture)
		context.drawImage(*picture, bounds(), tint);
}
