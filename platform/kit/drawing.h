// What every kind of the kit draws with: skin pictures and pictures from bytes, drawn
// whole or sliced with an opacity, and text in the kit's font settings, with a face
// that has the glyphs even when the machine lacks the one named.
#pragma once

#include <windows.h>
// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/common/types.h"
#include "platform/kit/core/geometry.h"
#include "platform/runtime/core/form.h"

namespace kit {

using PicturePtr = std::shared_ptr<Gdiplus::Bitmap>;

// A picture whose premultiplied pixels are the kit's own: GDI+ draws into it through
// `bitmap`, and composition copies and blends the pixels without GDI+.
struct Look {
  std::vector<std::uint32_t> pixels;  // rows of `width`, top-down
  int width = 0, height = 0;
  std::unique_ptr<Gdiplus::Bitmap> bitmap;

  // A clear picture of that size; false when GDI+ cannot take it.
  bool Make(int new_width, int new_height);
  void Clear();
  bool Fits(int w, int h) const { return bitmap && width == w && height == h; }
};

// Texts of the system are ANSI; GDI+ wants UTF-16.
std::wstring Widen(const Text& text);

// A BMP, PNG or JPEG decoded into a 32-bit premultiplied copy that owns its pixels;
// null for bytes that are no picture.
PicturePtr DecodePicture(const Bytes& bytes);

// A picture property: the bytes as written, which read back unchanged, and their
// decoded form. Bytes that are no picture leave it without one.
struct HeldPicture {
  Bytes bytes;
  PicturePtr picture;
  // Takes the written bytes; false when the property already held them.
  bool Take(const Bytes& written);
};
// An embedded picture by resource name, decoded once; null when there is none.
PicturePtr ResourcePicture(const std::string& name);
// One state picture of a skin (SKIN_<skin>_<state>_PNG); null when there is none.
PicturePtr SkinPicture(const std::string& skin, const char* state);

Box ToBox(const RECT& rect);
Gdiplus::Color ToArgb(Colour colour, int alpha);

// Keeps a unit's settings of the shared Graphics from leaking into the next unit's
// painting, and clips to the unit's rectangle.
class PaintScope {
 public:
  PaintScope(Gdiplus::Graphics& graphics, const Box& clip);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

 private:
  Gdiplus::Graphics& graphics_;
  Gdiplus::GraphicsState state_;
};

// A premultiplied copy of a picture with every pixel faded to opacity 0..255.
PicturePtr Faded(Gdiplus::Bitmap& picture, int opacity);
// The picture at its own size with its top-left corner at `place`, copied only where
// the Graphics' clip lets it show.
void CopyPicture(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& picture, const Box& place);

// The whole picture stretched over dest at an opacity 0..255.
void DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& picture, const Box& dest, int opacity);
// The picture sliced by margins over dest (corners unstretched).
void DrawSliced(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& picture, Margins margins, const Box& dest, int opacity);
// A skin's state picture over dest as the skin slices it; false when the skin has no
// such picture.
bool DrawSkin(Gdiplus::Graphics& graphics, const std::string& skin, const char* state, const Box& dest, int opacity);

// The kit's font when a form gives none.
const runtime::FontSetting& DefaultFont();

// The family for a font setting's face: the face itself when the machine has it, else
// the first of its fallbacks that it has (see FaceCandidates).
const Gdiplus::FontFamily& FontFamilyFor(const char* face);
// Line height in pixels of a font setting.
float LineHeight(const runtime::FontSetting& font);

// Draws text inside box as the font setting renders it: mode 6 with a soft glow of the
// effect colour around the glyphs, 3 anti-aliased and grid-fitted, anything else
// anti-aliased. Wraps at the box's width; only whole lines are shown.
void DrawText(Gdiplus::Graphics& graphics, const std::wstring& text, const runtime::FontSetting& font, Colour colour,
              int opacity, const Box& box, Alignment alignment);
// Width in whole pixels of a box that shows `text` on one line, drawn by DrawText in
// that font setting, without cutting any of it.
int TextWidth(const std::wstring& text, const runtime::FontSetting& font);

// A Graphics on a picture of its own, for measuring: layout must not wait for a paint.
Gdiplus::Graphics& MeasuringGraphics();

}  // namespace kit
