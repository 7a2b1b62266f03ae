// Pictures, skins, fonts and text for the kit's kinds, over GDI+.
#include "platform/kit/drawing.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/kit/core/font_faces.h"
#include "platform/kit/core/skins.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/core/bmp.h"

namespace kit {
namespace {

// Caches live for the whole process: GDI+ is never shut down, and the objects are
// left to the process's end rather than destroyed after it.
std::map<std::string, PicturePtr>& PictureCache() {
  static auto* cache = new std::map<std::string, PicturePtr>;
  return *cache;
}

std::map<std::string, std::unique_ptr<Gdiplus::FontFamily>>& FamilyCache() {
  static auto* cache = new std::map<std::string, std::unique_ptr<Gdiplus::FontFamily>>;
  return *cache;
}

std::u16string FaceName(const char* face) {
  if (auto decoded = DecodeEscapedFace(face ? face : "")) return *decoded;
  std::wstring wide = Widen(face ? face : "");
  return std::u16string(wide.begin(), wide.end());
}

// A box with room for two lines wraps and shows whole lines only; a lower one shows
// its single line even where the font's line spacing is taller than the box.
void SetLabelFormat(Gdiplus::StringFormat& format, Alignment alignment, bool one_line) {
  auto place = [](Place p) {
    return p == Place::Near ? Gdiplus::StringAlignmentNear
           : p == Place::Centre ? Gdiplus::StringAlignmentCenter
                                : Gdiplus::StringAlignmentFar;
  };
  format.SetAlignment(place(alignment.horizontal));
  format.SetLineAlignment(place(alignment.vertical));
  format.SetFormatFlags(one_line ? Gdiplus::StringFormatFlagsNoWrap : Gdiplus::StringFormatFlagsLineLimit);
}

}  // namespace

std::wstring Widen(const Text& text) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

namespace {

// A 24-bit BMP, which the title strip is given at every step of a slide, is read here:
// GDI+ would take longer to find its decoder than this takes to copy the pixels.
PicturePtr DecodeBmp24Picture(const Bytes& bytes) {
  runtime::Bmp24Pixels pixels;
  if (!runtime::DecodeBmp24(bytes, pixels)) return nullptr;
  auto copy = std::make_shared<Gdiplus::Bitmap>(pixels.width, pixels.height, PixelFormat32bppPARGB);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::BitmapData data{};
  data.Width = static_cast<UINT>(pixels.width);
  data.Height = static_cast<UINT>(pixels.height);
  data.Stride = pixels.width * 4;
  data.PixelFormat = PixelFormat32bppPARGB;
  data.Scan0 = pixels.pixels.data();
  const Gdiplus::Rect all(0, 0, pixels.width, pixels.height);
  if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppPARGB,
                     &data) != Gdiplus::Ok) {
    return nullptr;
  }
  copy->UnlockBits(&data);
  return copy;
}

}  // namespace

PicturePtr DecodePicture(const Bytes& bytes) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
  if (PicturePtr bmp = DecodeBmp24Picture(bytes)) return bmp;
  IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (!stream) return nullptr;
  PicturePtr copy;
  {
    // GDI+ reads a stream-backed picture lazily: draw it into a picture of our own
    // before the stream goes.
    Gdiplus::Bitmap decoded(stream);
    const UINT width = decoded.GetWidth(), height = decoded.GetHeight();
    if (decoded.GetLastStatus() == Gdiplus::Ok && width > 0 && height > 0 && width <= 16384 && height <= 16384) {
      copy = std::make_shared<Gdiplus::Bitmap>(static_cast<INT>(width), static_cast<INT>(height),
                                               PixelFormat32bppPARGB);
      if (copy->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics graphics(copy.get());
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        if (graphics.DrawImage(&decoded, 0, 0, static_cast<INT>(width), static_cast<INT>(height)) != Gdiplus::Ok) {
          copy.reset();
        }
      } else {
        copy.reset();
      }
    }
  }
  stream->Release();
  return copy;
}

bool HeldPicture::Take(const Bytes& written) {
  if (written == bytes && (picture || written.empty())) return false;
  bytes = written;
  picture = DecodePicture(bytes);
  return true;
}

PicturePtr ResourcePicture(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& cache = PictureCache();
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  PicturePtr picture = DecodePicture(runtime::LoadResourceBytes(name.c_str()));
  cache.emplace(name, picture);
  return picture;
}

PicturePtr SkinPicture(const std::string& skin, const char* state) {
  if (skin.empty()) return nullptr;
  return ResourcePicture(SkinPictureName(skin, state));
}

bool Look::Make(int new_width, int new_height) {
  Clear();
  if (new_width <= 0 || new_height <= 0 || new_width > 16384 || new_height > 16384) return false;
  pixels.assign(static_cast<std::size_t>(new_width) * new_height, 0);
  bitmap = std::make_unique<Gdiplus::Bitmap>(new_width, new_height, new_width * 4, PixelFormat32bppPARGB,
                                             reinterpret_cast<BYTE*>(pixels.data()));
  if (bitmap->GetLastStatus() != Gdiplus::Ok) {
    Clear();
    return false;
  }
  width = new_width;
  height = new_height;
  return true;
}

void Look::Clear() {
  bitmap.reset();
  pixels.clear();
  width = height = 0;
}

Box ToBox(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

Gdiplus::Color ToArgb(Colour colour, int alpha) {
  return Gdiplus::Color(static_cast<BYTE>(ClampOpacity(alpha)), GetRValue(colour), GetGValue(colour),
                        GetBValue(colour));
}

PaintScope::PaintScope(Gdiplus::Graphics& graphics, const Box& clip)
    : graphics_(graphics), state_(graphics.Save()) {
  graphics_.IntersectClip(Gdiplus::Rect(clip.left, clip.top, clip.width, clip.height));
  graphics_.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  graphics_.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
}

PaintScope::~PaintScope() { graphics_.Restore(state_); }

namespace {

// A whole picture scaled (a caption, a screenshot) keeps its detail with bicubic
// filtering; the slices of a panel are plain fields, for which bilinear is enough.
void DrawPiece(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& picture, const Box& source, const Box& dest,
               Gdiplus::ImageAttributes* attributes, bool whole) {
  const bool scaled = source.width != dest.width || source.height != dest.height;
  graphics.SetInterpolationMode(!scaled ? Gdiplus::InterpolationModeNearestNeighbor
                                : whole ? Gdiplus::InterpolationModeHighQualityBicubic
                                        : Gdiplus::InterpolationModeBilinear);
  graphics.DrawImage(&picture, Gdiplus::Rect(dest.left, dest.top, dest.width, dest.height), source.left, source.top,
                     source.width, source.height, Gdiplus::UnitPixel, attributes);
}

// Attributes that fade a picture and keep a stretched edge from blending with the
// transparent outside of the picture.
struct FadeAttributes {
  Gdiplus::ImageAttributes attributes;
  explicit FadeAttributes(int opacity) {
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    if (opacity < 255) {
      Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0},
                                      {0, 0, 0, ClampOpacity(opacity) / 255.0f, 0}, {0, 0, 0, 0, 1}}};
      attributes.SetColorMatrix(&matrix);
    }
  }
};

}  // namespace

PicturePtr Faded(Gdiplus::Bitmap& picture, int opacity) {
  const INT width = static_cast<INT>(picture.GetWidth()), height = static_cast<INT>(picture.GetHeight());
  auto faded = std::make_shared<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
  if (faded->GetLastStatus() != Gdiplus::Ok) return nullptr;
  const Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData from{}, to{};
  if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &from) != Gdiplus::Ok) return nullptr;
  if (faded->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &to) != Gdiplus::Ok) {
    picture.UnlockBits(&from);
    return nullptr;
  }
  // Premultiplied pixels fade by scaling all four channels alike.
  const unsigned scale = static_cast<unsigned>(ClampOpacity(opacity));
  for (INT y = 0; y < height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(from.Scan0) + static_cast<std::ptrdiff_t>(y) * from.Stride;
    auto* out = static_cast<std::uint8_t*>(to.Scan0) + static_cast<std::ptrdiff_t>(y) * to.Stride;
    for (INT i = 0; i < width * 4; ++i) out[i] = static_cast<std::uint8_t>((in[i] * scale + 127) / 255);
  }
  faded->UnlockBits(&to);
  picture.UnlockBits(&from);
  return faded;
}

void CopyPicture(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& picture, const Box& place) {
  // Only the part that the target picture shows is copied. GDI+ under Wine sometimes
  // refuses the query (InvalidParameter on a window's first composition): then the
  // whole picture goes, and the target clips it.
  Gdiplus::Rect clip(place.left, place.top, place.width, place.height);
  if (graphics.GetVisibleClipBounds(&clip) != Gdiplus::Ok) clip = {place.left, place.top, place.width, place.height};
  const int left = std::max(place.left, clip.X), top = std::max(place.top, clip.Y);
  const int right = std::min({place.Right(), clip.X + clip.Width, place.left + static_cast<int>(picture.GetWidth())});
  const int bottom =
      std::min({place.Bottom(), clip.Y + clip.Height, place.top + static_cast<int>(picture.GetHeight())});
  if (right <= left || bottom <= top) return;
  const auto state = graphics.Save();
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  graphics.DrawImage(&picture, Gdiplus::Rect(left, top, right - left, bottom - top), left - place.left,
                     top - place.top, right - left, bottom - top, Gdiplus::UnitPixel);
  graphics.Restore(state);
}

void DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& picture, const Box& dest, int opacity) {
  if (opacity <= 0 || dest.Empty()) return;
  FadeAttributes fade(opacity);
  DrawPiece(graphics, picture, {0, 0, static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight())},
            dest, &fade.attributes, true);
}

void DrawSliced(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& picture, Margins margins, const Box& dest, int opacity) {
  if (opacity <= 0) return;
  FadeAttributes fade(opacity);
  const auto pieces = NineGrid(static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()), margins, dest);
  for (const NineGridPiece& piece : pieces) {
    DrawPiece(graphics, picture, piece.source, piece.dest, &fade.attributes, pieces.size() == 1);
  }
}

bool DrawSkin(Gdiplus::Graphics& graphics, const std::string& skin, const char* state, const Box& dest, int opacity) {
  PicturePtr picture = SkinPicture(skin, state);
  if (!picture) return false;
  DrawSliced(graphics, *picture, SkinMargins(skin), dest, opacity);
  return true;
}

const runtime::FontSetting& DefaultFont() {
  static const runtime::FontSetting font = [] {
    runtime::FontSetting setting;
    setting.face = "微软雅黑";
    setting.size_px = 12;
    setting.render_mode = 4;
    return setting;
  }();
  return font;
}

const Gdiplus::FontFamily& FontFamilyFor(const char* face) {
  auto& cache = FamilyCache();
  const std::string key = face ? face : "";
  auto found = cache.find(key);
  if (found != cache.end()) return *found->second;
  std::unique_ptr<Gdiplus::FontFamily> family;
  for (const std::u16string& candidate : FaceCandidates(FaceName(face))) {
    const std::wstring name(candidate.begin(), candidate.end());
    auto tried = std::make_unique<Gdiplus::FontFamily>(name.c_str());
    if (tried->GetLastStatus() == Gdiplus::Ok && tried->IsAvailable()) {
      family = std::move(tried);
      break;
    }
  }
  if (!family) family.reset(Gdiplus::FontFamily::GenericSansSerif()->Clone());
  return *cache.emplace(key, std::move(family)).first->second;
}

float LineHeight(const runtime::FontSetting& font) {
  const Gdiplus::FontFamily& family = FontFamilyFor(font.face);
  const int style = font.style & 3;
  const UINT16 em = family.GetEmHeight(style);
  if (em == 0) return static_cast<float>(font.size_px) * 1.3f;
  return static_cast<float>(font.size_px) * family.GetLineSpacing(style) / em;
}

namespace {

// The soft glow of render mode 6: the glyphs drawn once in the effect colour on a
// picture of their own, then stamped faintly at every offset within a disc of radius
// effect_param1 around them, so the stamps add up near the strokes and fade outwards.
// Being the glyphs themselves, the glow lies exactly around the text.
void DrawGlow(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
              const Gdiplus::StringFormat& format, const runtime::FontSetting& setting, int opacity, const Box& box,
              Gdiplus::TextRenderingHint hint) {
  const int radius = std::clamp(setting.effect_param1, 0, 8);
  if (radius == 0 || setting.effect_alpha <= 0) return;
  Gdiplus::Bitmap glyphs(box.width, box.height, PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics canvas(&glyphs);
    canvas.SetTextRenderingHint(hint);
    Gdiplus::SolidBrush brush(ToArgb(setting.effect_colour, 255));
    canvas.DrawString(text.c_str(), static_cast<INT>(text.size()), &font,
                      Gdiplus::RectF(0, 0, static_cast<float>(box.width), static_cast<float>(box.height)), &format,
                      &brush);
  }
  const float stamp = ClampOpacity(setting.effect_alpha) / 255.0f * ClampOpacity(opacity) / 255.0f /
                      (5.0f * static_cast<float>(std::max(setting.effect_param2, 1)));
  Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, stamp, 0}, {0, 0, 0, 0, 1}}};
  Gdiplus::ImageAttributes attributes;
  attributes.SetColorMatrix(&matrix);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if ((dx == 0 && dy == 0) || dx * dx + dy * dy > radius * radius) continue;
      graphics.DrawImage(&glyphs, Gdiplus::Rect(box.left + dx, box.top + dy, box.width, box.height), 0, 0, box.width,
                         box.height, Gdiplus::UnitPixel, &attributes);
    }
  }
}

// The font and the rendering DrawText gives a font setting, which TextWidth measures with.
Gdiplus::Font TextFont(const runtime::FontSetting& font) {
  return Gdiplus::Font(&FontFamilyFor(font.face), static_cast<float>(std::max(font.size_px, 1)), font.style,
                       Gdiplus::UnitPixel);
}
Gdiplus::TextRenderingHint TextHint(const runtime::FontSetting& font) {
  return font.render_mode == 3 ? Gdiplus::TextRenderingHintAntiAliasGridFit : Gdiplus::TextRenderingHintAntiAlias;
}

}  // namespace

void DrawText(Gdiplus::Graphics& graphics, const std::wstring& text, const runtime::FontSetting& font, Colour colour,
              int opacity, const Box& box, Alignment alignment) {
  if (text.empty() || opacity <= 0 || box.Empty()) return;
  const Gdiplus::RectF layout(static_cast<float>(box.left), static_cast<float>(box.top),
                              static_cast<float>(box.width), static_cast<float>(box.height));
  Gdiplus::StringFormat format;
  SetLabelFormat(format, alignment, box.height < 2 * LineHeight(font));
  const int text_alpha = ClampOpacity(font.alpha) * ClampOpacity(opacity) / 255;
  Gdiplus::SolidBrush brush(ToArgb(colour, text_alpha));
  Gdiplus::Font gdi_font = TextFont(font);
  const auto hint = TextHint(font);
  if (font.render_mode == 6) DrawGlow(graphics, text, gdi_font, format, font, opacity, box, hint);
  graphics.SetTextRenderingHint(hint);
  graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &gdi_font, layout, &format, &brush);
}

int TextWidth(const std::wstring& text, const runtime::FontSetting& font) {
  if (text.empty()) return 0;
  Gdiplus::Graphics& graphics = MeasuringGraphics();
  const Gdiplus::GraphicsState state = graphics.Save();
  graphics.SetTextRenderingHint(TextHint(font));
  // One line, laid out as DrawText lays out a line: its margins are in the width.
  Gdiplus::StringFormat format;
  SetLabelFormat(format, Alignment{}, true);
  Gdiplus::Font gdi_font = TextFont(font);
  Gdiplus::RectF box;
  graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), &gdi_font, Gdiplus::PointF(0, 0), &format,
                         &box);
  graphics.Restore(state);
  return static_cast<int>(std::ceil(box.Width));
}

Gdiplus::Graphics& MeasuringGraphics() {
  static auto* picture = new Gdiplus::Bitmap(1, 1, PixelFormat32bppPARGB);
  static auto* graphics = new Gdiplus::Graphics(picture);
  return *graphics;
}

}  // namespace kit
