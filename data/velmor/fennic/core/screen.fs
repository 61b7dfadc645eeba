// Drawing on the screen: the 2D drawer of the frame, for code that runs in
// a draw function (status bars, HUDs, menus, cutscenes, the intermission).

struct Screen native
{
	// The tags of DrawTexture, DrawText and DrawChar; each is followed by
	// its value, and the list ends without a terminator.
	enum EDrawTags
	{
		DrawTag_Base = 1073746824,
		DrawTag_TargetWidth,
		DrawTag_TargetHeight,
		DrawTag_Opacity,
		DrawTag_SolidColor,
		DrawTag_TranslationRef,
		DrawTag_AlphaMask,
		DrawTag_CleanScale,
		DrawTag_Virtual320x200,
		DrawTag_Virtual320x200Bottom,
		DrawTag_CleanSizeOnly,
		DrawTag_CleanSizeOnlyAlt,
		DrawTag_MirrorX,
		DrawTag_ShadowTint,
		DrawTag_ShadowOpacity,
		DrawTag_DropShadow,
		DrawTag_VirtualWidth,
		DrawTag_VirtualHeight,
		DrawTag_OriginTop,
		DrawTag_OriginLeft,
		DrawTag_OriginCenter,
		DrawTag_OriginCenterBottom,
		DrawTag_VisibleLeft,
		DrawTag_VisibleRight,
		DrawTag_ScissorTop,
		DrawTag_ScissorBottom,
		DrawTag_ScissorLeft,
		DrawTag_ScissorRight,
		DrawTag_Masked,
		DrawTag_HudLayout,
		DrawTag_Unused30,
		DrawTag_PreserveAspect,
		DrawTag_Style,
		DrawTag_OverlayColor,
		DrawTag_SmoothFilter,
		DrawTag_SpecialColormap,
		DrawTag_Desaturation,
		DrawTag_FillScreen,
		DrawTag_TargetWidthF,
		DrawTag_TargetHeightF,
		DrawTag_OriginTopF,
		DrawTag_OriginLeftF,
		DrawTag_VirtualWidthF,
		DrawTag_VirtualHeightF,
		DrawTag_VisibleLeftF,
		DrawTag_VisibleRightF,
		DrawTag_MaxChars,
		DrawTag_CellWidth,
		DrawTag_CellHeight,
		DrawTag_TextColor,
		DrawTag_MirrorY,
		DrawTag_SourceX,
		DrawTag_SourceY,
		DrawTag_SourceWidth,
		DrawTag_SourceHeight,
		DrawTag_LegacyStyle,
		DrawTag_InternalFlag,
		DrawTag_LetterSpacing,
		DrawTag_FixedWidthMode,
		DrawTag_FillScreenMode,
		DrawTag_FillScreenScale,
		DrawTag_ScaleX,
		DrawTag_ScaleY,
		DrawTag_ViewX,
		DrawTag_ViewY,
		DrawTag_ViewWidth,
		DrawTag_ViewHeight,
		DrawTag_OriginCenterScaled,
		DrawTag_OriginTopLeft,
		DrawTag_Pin,
		DrawTag_Angle,
		DrawTag_MirrorOffsets,
		DrawTag_PaletteIndexed,
		DrawTag_CleanScaleTop,
		DrawTag_IgnoreDrawerOffset,
		DrawTag_Localize,
	};

	// How DrawTag_FillScreenMode fits a picture to the screen.
	enum EFSMode
	{
		FSMode_None,
		FSMode_ScaleToFit,
		FSMode_ScaleToFill,
		FSMode_ScaleToFit43,
		FSMode_ScaleToScreen,
		FSMode_ScaleToFit43Top,
		FSMode_ScaleToFit43Bottom,
		FSMode_ScaleToHeight,
	};

	native static int GetWidth();
	// The 3D view's left, top, width and height in real pixels.
	native static int, int, int, int GetViewWindow();
	native static int GetHeight();
	// The screen divided by the scale of the intermission's text pages.
	native static Vector2 GetTextScreenSize();
	native static Color PaletteColor(int index);
	native static double GetAspectRatio();
	native static vararg void DrawTexture(TextureID tex, bool animate, double x, double y, ...);
	native static vararg void DrawShape(TextureID tex, bool animate, Shape2D s, ...);
	native static vararg void DrawShapeFill(Color col, double amount, Shape2D s, ...);
	native static vararg void DrawChar(Font font, int normalcolor, double x, double y, int character, ...);
	native static vararg void DrawText(Font font, int normalcolor, double x, double y, String text, ...);
	native static void DrawLine(double x0, double y0, double x1, double y1, Color color, int alpha = 255);
	native static void DrawThickLine(double x0, double y0, double x1, double y1, double thickness, Color color,
		int alpha = 255);
	native static void Clear(int left, int top, int right, int bottom, Color color, int palcolor = -1);
	// The style is a legacy render style number; dimming is translucent (6).
	native static void Dim(Color col, double amount, int x, int y, int w, int h, int style = 6);
	native static void DrawLineFrame(Color color, int x0, int y0, int w, int h, int thickness = 1);
	// The game's bevelled border frame around a rectangle.
	native static void DrawFrame(int x, int y, int width, int height);
	native static void SetClipRect(int x, int y, int w, int h);
	native static void ClearClipRect();
	native static int, int, int, int GetClipRect();
	native static void ClearScreen();
	native static void SetScreenFade(double factor);
	native static double, double, double, double GetFullscreenRect(double vwidth, double vheight, int fsmode);
	native static Vector2, Vector2 VirtualToRealCoords(Vector2 pos, Vector2 size, Vector2 vsize,
		bool vbottom = false, bool handleaspect = true);
	native static Vector2 SetOffset(double x, double y);
	native static void EnableStencil(bool on);
	native static void SetStencil(int offs, int op, int flags = -1);
	native static void ClearStencil();
	native static void SetTransform(Shape2DTransform transform);
	native static void ClearTransform();
}
