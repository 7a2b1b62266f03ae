// 编辑框EX: a read-only text box. The multi-line box shows its text with its line
// breaks, wrapped at its width, scrolls by the wheel, the keys and its scroll bar, and
// lets a person select text with the mouse and copy it (Ctrl+C, Ctrl+A selects all).
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/kit/core/skins.h"
#include "platform/kit/core/text_layout.h"
#include "platform/kit/kit_unit.h"
#include "platform/runtime/core/blend.h"
#include "platform/runtime/commands.h"

namespace kit {
namespace {

constexpr int kPadding = 6;
constexpr int kBarWidth = 12;
constexpr int kWheelLines = 3;
// Texts up to this height in pixels are drawn once and scrolled as a picture.
constexpr int kMostCachedHeight = 8192;
// The form's highlight colour 0x3C0088FF (alpha, red, green, blue).
const Gdiplus::Color kHighlight(0x3C, 0x00, 0x88, 0xFF);

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

const Gdiplus::StringFormat& LineFormat() {
  static Gdiplus::StringFormat* format = [] {
    auto* f = Gdiplus::StringFormat::GenericTypographic()->Clone();
    f->SetFormatFlags(f->GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                      Gdiplus::StringFormatFlagsNoWrap);
    return f;
  }();
  return *format;
}

class EditUnit : public KitUnit {
 public:
  EditUnit(runtime::WindowUnit* window, const runtime::ControlForm& form) : KitUnit(window, form) {
    Text text = form.text;
    if (*form.text_resource) {
      const Bytes bytes = runtime::LoadResourceBytes(form.text_resource);
      text.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
    }
    SetText(text);
  }

  runtime::Value Get(int number, int field) override {
    if (number == 8) return text_;
    return Unit::Get(number, field);
  }

  void Set(int number, int field, const runtime::Value& value) override {
    if (number == 8) {
      SetText(TextOf(value, number));
      return;
    }
    Unit::Set(number, field, value);
  }

  int Opacity() const override { return ClampOpacity(FormData().opacity); }

  void RenderLook(Look& look) override;

  bool TakesMouse() const override { return true; }
  bool TakesFocus() const override { return true; }
  void OnFocus(bool gained) override { Change(focus_, gained); }
  void OnMouseEnter() override { Change(hover_, true); }
  void OnMouseLeave() override { Change(hover_, false); }
  void OnMouseDown(const runtime::MouseEvent& event) override;
  void OnMouseMove(const runtime::MouseEvent& event) override;
  void OnMouseUp(const runtime::MouseEvent&, bool) override {
    if (drag_ == Drag::Thumb) Restyle();  // the thumb loses its pressed look
    drag_ = Drag::None;
  }
  bool OnMouseWheel(const runtime::MouseEvent& event) override {
    ScrollTo(scroll_ - event.wheel_delta * kWheelLines * LineStep() / WHEEL_DELTA);
    return true;
  }
  bool OnKey(UINT message, WPARAM key, LPARAM flags) override;

 private:
  enum class Drag { None, Text, Thumb };

  bool MultiLine() const { return FormData().multi_line; }
  // Geometry within an area: the unit's rectangle in window coordinates for the
  // mouse, or from 0, 0 while rendering.
  Box Area() const { return ToBox(WindowBounds()); }
  Box TextArea(const Box& a) const {
    return {a.left + kPadding, a.top + kPadding, a.width - 2 * kPadding - (MultiLine() ? kBarWidth : 0),
            a.height - 2 * kPadding};
  }
  Box TextArea() const { return TextArea(Area()); }
  Box BarArea(const Box& a) const { return {a.Right() - kBarWidth - 1, a.top + 1, kBarWidth, a.height - 2}; }
  int LineStep() const { return std::max(1, static_cast<int>(std::ceil(line_height_))); }
  int ContentHeight() { return static_cast<int>(Lines().size()) * LineStep(); }
  ScrollBarLayout Bar(const Box& a) { return LayOutScrollBar(BarArea(a), ContentHeight(), TextArea(a).height, scroll_); }
  ScrollBarLayout Bar() { return Bar(Area()); }

  void SetText(const Text& text) {
    if (text == text_ && !wide_.empty()) return;
    text_ = text;
    const std::wstring wide = Widen(text);
    wide_.assign(wide.begin(), wide.end());
    lines_.clear();
    laid_out_width_ = -1;
    selection_ = {};
    scroll_ = ClampScroll(scroll_, ContentHeight(), TextArea().height);
    Retext();
  }

  Gdiplus::Font MakeFont() const {
    const runtime::FontSetting& font = FontData();
    return Gdiplus::Font(&FontFamilyFor(font.face), static_cast<float>(std::max(font.size_px, 1)), font.style & 15,
                         Gdiplus::UnitPixel);
  }

  float MeasureUnit(std::size_t i) {
    const wchar_t c = static_cast<wchar_t>(wide_[i]);
    if (c == L'\r' || c == L'\n' || IsLowSurrogate(c)) return 0;
    std::wstring glyph(1, c == L'\t' ? L' ' : c);
    if (IsHighSurrogate(c) && i + 1 < wide_.size()) glyph.push_back(static_cast<wchar_t>(wide_[i + 1]));
    const std::wstring key = glyph;
    auto found = glyph_widths_.find(key);
    if (found != glyph_widths_.end()) return found->second * (c == L'\t' ? 4 : 1);
    Gdiplus::Font font = MakeFont();
    Gdiplus::RectF box;
    MeasuringGraphics().MeasureString(glyph.c_str(), static_cast<INT>(glyph.size()), &font, Gdiplus::PointF(0, 0),
                                      &LineFormat(), &box);
    glyph_widths_[key] = box.Width;
    return box.Width * (c == L'\t' ? 4 : 1);
  }

  const std::vector<TextLine>& Lines() {
    const int width = TextArea().width;
    if (laid_out_width_ == width && !lines_.empty()) return lines_;
    line_height_ = LineHeight(FontData());
    widths_.resize(wide_.size());
    for (std::size_t i = 0; i < wide_.size(); ++i) widths_[i] = MeasureUnit(i);
    lines_ = LayOutLines(wide_, Widths(), MultiLine() ? static_cast<float>(std::max(width, 1)) : 0.f);
    laid_out_width_ = width;
    lines_picture_.Clear();
    return lines_;
  }
  CharWidth Widths() const {
    return [this](std::size_t i) { return i < widths_.size() ? widths_[i] : 0.f; };
  }

  void ScrollTo(int offset) { Change(scroll_, ClampScroll(offset, ContentHeight(), TextArea().height)); }

  std::size_t IndexAt(POINT point) {
    const auto& lines = Lines();
    const Box text = TextArea();
    int row = static_cast<int>(std::floor((point.y - text.top + scroll_) / static_cast<float>(LineStep())));
    row = std::clamp(row, 0, static_cast<int>(lines.size()) - 1);
    return HitTestLine(lines[static_cast<std::size_t>(row)], Widths(), static_cast<float>(point.x - text.left));
  }

  void CopySelection() {
    if (selection_.Empty()) return;
    const std::u16string part = wide_.substr(selection_.Start(), selection_.End() - selection_.Start());
    if (!OpenClipboard(Handle())) return;
    EmptyClipboard();
    const SIZE_T size = (part.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size)) {
      if (void* target = GlobalLock(memory)) {
        std::copy(part.begin(), part.end(), static_cast<char16_t*>(target));
        static_cast<char16_t*>(target)[part.size()] = 0;
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
      } else {
        GlobalFree(memory);
      }
    }
    CloseClipboard();
  }

  void DrawBar(Gdiplus::Graphics& graphics, const Box& area);
  // Draws the lines from the one at first_top that meet clip_top..clip_bottom, with
  // the selection behind them.
  void DrawLines(Gdiplus::Graphics& graphics, int left, int first_top, int clip_top, int clip_bottom);
  // The text or the selection changed: its lines are drawn anew.
  void Retext() {
    lines_picture_.Clear();
    Restyle();
  }
  void Select(std::size_t anchor, std::size_t caret) {
    if (selection_.anchor == anchor && selection_.caret == caret) return;
    selection_ = {anchor, caret};
    Retext();
  }

  Text text_;
  std::u16string wide_;
  std::vector<float> widths_;
  std::vector<TextLine> lines_;
  std::map<std::wstring, float> glyph_widths_;
  Look lines_picture_;
  Look field_picture_;
  const char* field_state_ = nullptr;
  int laid_out_width_ = -1;
  float line_height_ = 16;
  int scroll_ = 0;
  Selection selection_;
  bool hover_ = false;
  bool focus_ = false;
  Drag drag_ = Drag::None;
  int grab_ = 0;
};

void EditUnit::RenderLook(Look& look) {
  const Box area{0, 0, look.width, look.height};
  // The field under the text and the drawn lines are kept as pictures of their own: a
  // scroll copies the field and another slice of the lines, and draws only the bar.
  const char* field = focus_ ? kFocus : hover_ ? kHover : nullptr;
  if (!field_picture_.Fits(area.width, area.height) || field_state_ != field) {
    if (!field_picture_.Make(area.width, area.height)) return;
    field_state_ = field;
    Gdiplus::Graphics canvas(field_picture_.bitmap.get());
    DrawSkin(canvas, FormData().skin, kNormal, area, 255);
    if (field && *FormData().skin) DrawSkin(canvas, "EDIT", field, area, 255);
  }
  std::copy(field_picture_.pixels.begin(), field_picture_.pixels.end(), look.pixels.begin());

  const Box text = TextArea(area);
  const int step = LineStep();
  const int content = ContentHeight();
  // A single-line box centres its line; a multi-line box starts at the top.
  const int first_top = MultiLine() ? text.top - scroll_ : text.top + (text.height - step) / 2;
  if (content > kMostCachedHeight || text.width <= 0) {
    Gdiplus::Graphics graphics(look.bitmap.get());
    PaintScope text_scope(graphics, text);
    DrawLines(graphics, text.left, first_top, text.top, text.Bottom());
  } else {
    if (!lines_picture_.Fits(text.width, std::max(content, 1))) {
      if (!lines_picture_.Make(text.width, std::max(content, 1))) return;
      Gdiplus::Graphics canvas(lines_picture_.bitmap.get());
      DrawLines(canvas, 0, 0, 0, content);
    }
    // The rows of the lines that the text area shows.
    const int from = std::max(text.top, first_top), to = std::min(text.Bottom(), first_top + lines_picture_.height);
    if (to > from) {
      runtime::BlendOver(&lines_picture_.pixels[static_cast<std::size_t>(from - first_top) * lines_picture_.width],
                         lines_picture_.width, &look.pixels[static_cast<std::size_t>(from) * look.width + text.left],
                         look.width, text.width, to - from, 255);
    }
  }
  if (MultiLine()) {
    Gdiplus::Graphics graphics(look.bitmap.get());
    PaintScope scope(graphics, area);
    DrawBar(graphics, area);
  }
}

void EditUnit::DrawLines(Gdiplus::Graphics& graphics, int left, int first_top, int clip_top, int clip_bottom) {
  const auto& lines = Lines();
  Gdiplus::Font font = MakeFont();
  const runtime::FontSetting& setting = FontData();
  graphics.SetTextRenderingHint(setting.render_mode == 3 ? Gdiplus::TextRenderingHintAntiAliasGridFit
                                                         : Gdiplus::TextRenderingHintAntiAlias);
  Gdiplus::SolidBrush ink(ToArgb(FormData().text_colour, ClampOpacity(setting.alpha)));
  Gdiplus::SolidBrush highlight(kHighlight);
  const int step = LineStep();
  const int first = std::max(0, (clip_top - first_top) / step);
  for (std::size_t row = static_cast<std::size_t>(first); row < lines.size(); ++row) {
    const int top = first_top + static_cast<int>(row) * step;
    if (top >= clip_bottom) break;
    const TextLine& line = lines[row];
    const TextLine selected = SelectedPart(line, selection_);
    if (selected.length > 0) {
      const float from = CaretOffset(line, Widths(), selected.start);
      const float to = CaretOffset(line, Widths(), selected.start + selected.length);
      graphics.FillRectangle(&highlight, left + from, static_cast<float>(top), to - from, static_cast<float>(step));
    }
    if (line.length == 0) continue;
    const std::wstring shown(wide_.begin() + static_cast<std::ptrdiff_t>(line.start),
                             wide_.begin() + static_cast<std::ptrdiff_t>(line.start + line.length));
    graphics.DrawString(shown.c_str(), static_cast<INT>(shown.size()), &font,
                        Gdiplus::PointF(static_cast<float>(left), static_cast<float>(top)), &LineFormat(), &ink);
  }
}

void EditUnit::DrawBar(Gdiplus::Graphics& graphics, const Box& area) {
  const int opacity = 255;
  const ScrollBarLayout bar = Bar(area);
  if (!bar.active) return;
  if (!DrawSkin(graphics, "SCROLL", "TRACK_VERTICAL", {bar.up.left, bar.up.top, bar.up.width,
                                                        bar.down.Bottom() - bar.up.top}, opacity)) {
    Gdiplus::SolidBrush track(ToArgb(0x00F0F0F0, 200 * opacity / 255));
    graphics.FillRectangle(&track, bar.up.left, bar.up.top, bar.up.width, bar.down.Bottom() - bar.up.top);
  }
  const bool thumb_hot = drag_ == Drag::Thumb;
  if (!DrawSkin(graphics, "SCROLL", thumb_hot ? "THUMB_VERTICAL_HOVER" : "THUMB_VERTICAL", bar.thumb, opacity)) {
    Gdiplus::SolidBrush thumb(ToArgb(thumb_hot ? 0x00909090 : 0x00B4B4B4, opacity));
    graphics.FillRectangle(&thumb, bar.thumb.left + 3, bar.thumb.top, bar.thumb.width - 6, bar.thumb.height);
  }
  DrawSkin(graphics, "SCROLL", "ARROW_UP", bar.up, opacity);
  DrawSkin(graphics, "SCROLL", "ARROW_DOWN", bar.down, opacity);
}

void EditUnit::OnMouseDown(const runtime::MouseEvent& event) {
  const POINT point = event.point;
  if (MultiLine()) {
    const ScrollBarLayout bar = Bar();
    const Box bar_area = BarArea(Area());
    if (bar.active && bar_area.Contains(point.x, point.y)) {
      const int view = TextArea().height;
      if (bar.up.Contains(point.x, point.y)) {
        ScrollTo(scroll_ - LineStep());
      } else if (bar.down.Contains(point.x, point.y)) {
        ScrollTo(scroll_ + LineStep());
      } else if (bar.thumb.Contains(point.x, point.y)) {
        drag_ = Drag::Thumb;
        grab_ = point.y - bar.thumb.top;
        Restyle();
      } else if (point.y < bar.thumb.top) {
        ScrollTo(scroll_ - view);
      } else {
        ScrollTo(scroll_ + view);
      }
      return;
    }
  }
  const std::size_t index = IndexAt(point);
  const bool extend = (event.keys & MK_SHIFT) != 0;
  Select(extend ? selection_.anchor : index, index);
  drag_ = Drag::Text;
}

void EditUnit::OnMouseMove(const runtime::MouseEvent& event) {
  if (drag_ == Drag::Thumb) {
    ScrollTo(OffsetForThumbTop(Bar(), event.point.y - grab_, ContentHeight(), TextArea().height));
    return;
  }
  if (drag_ != Drag::Text) return;
  // Dragging past the top or bottom edge scrolls the text under the pointer.
  const Box text = TextArea();
  if (event.point.y < text.top) ScrollTo(scroll_ - LineStep());
  if (event.point.y >= text.Bottom()) ScrollTo(scroll_ + LineStep());
  Select(selection_.anchor, IndexAt(event.point));
}

bool EditUnit::OnKey(UINT message, WPARAM key, LPARAM) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (message == WM_CHAR) return control && key < 0x20;  // Ctrl+letter: handled at key down
  if (message != WM_KEYDOWN) return false;
  if (control && (key == 'C' || key == VK_INSERT)) {
    CopySelection();
    return true;
  }
  if (control && key == 'A') {
    Select(0, wide_.size());
    return true;
  }
  if (!MultiLine()) return false;
  const int view = TextArea().height;
  switch (key) {
    case VK_UP: ScrollTo(scroll_ - LineStep()); return true;
    case VK_DOWN: ScrollTo(scroll_ + LineStep()); return true;
    case VK_PRIOR: ScrollTo(scroll_ - view); return true;
    case VK_NEXT: ScrollTo(scroll_ + view); return true;
    case VK_HOME: ScrollTo(0); return true;
    case VK_END: ScrollTo(ContentHeight()); return true;
    default: return false;
  }
}

const runtime::UnitFactoryRegistration registration(
    runtime::UnitKind::EditEx,
    [](runtime::WindowUnit* window, const runtime::ControlForm& form) -> std::unique_ptr<runtime::Unit> {
      return std::make_unique<EditUnit>(window, form);
    });

}  // namespace
}  // namespace kit
