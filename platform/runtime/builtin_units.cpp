// The run time's own kinds: the timer 时钟, the transparent label 透明标签 and the
// plain button 按钮.
#include <algorithm>
#include <cstring>

#include "platform/runtime/internal.h"
#include "platform/runtime/text_render.h"

namespace runtime {
namespace {

// 时钟: a Windows timer of the window, identified by the unit's child window. The
// same period written again changes nothing, so the timer keeps its phase; a new
// period restarts the timing; 0 or less stops it.
class TimerUnit : public Unit {
 public:
  TimerUnit(WindowUnit* window, const ControlForm& form) : Unit(window, &form) {}
  ~TimerUnit() override { Stop(); }

  Value Get(int number, int field) override {
    if (number == TimerPeriod.number) return period_;
    return Unit::Get(number, field);
  }

  void Set(int number, int field, const Value& value) override {
    if (number != TimerPeriod.number) return Unit::Set(number, field, value);
    std::int32_t period = detail::AsInt(value, *this, number);
    if (period == period_) return;
    period_ = period;
    // A closed window keeps the value written but has no timer to run.
    if (!Handle() || !Window()->Handle()) return;
    if (period_ > 0) {
      // SetTimer with an identifier already in use replaces that timer and counts
      // the new period from now.
      SetTimer(Window()->Handle(), Identifier(), static_cast<UINT>(period_), nullptr);
    } else {
      Stop();
    }
  }

 private:
  UINT_PTR Identifier() const { return static_cast<UINT_PTR>(GetDlgCtrlID(Handle())); }
  void Stop() {
    if (Handle() && Window() && Window()->Handle()) KillTimer(Window()->Handle(), Identifier());
  }

  std::int32_t period_ = 0;
};

// 透明标签: text drawn with no background. GDI draws it, because fonts added
// privately from memory are found by name by GDI and not by GDI+.
class TransparentLabelUnit : public Unit {
 public:
  TransparentLabelUnit(WindowUnit* window, const ControlForm& form) : Unit(window, &form), text_(form.text) {
    font_.face = form.font ? form.font->face : "";
    font_.height = form.font_height;
    font_.weight = form.font_weight;
    font_.charset = form.font_charset;
    font_.alignment = form.alignment;
    colour_ = form.text_colour;
  }

  Value Get(int number, int field) override {
    if (number == TransLabelText.number && field < 0) return text_;
    if (number == TransLabelFontFace.number && field == TransLabelFontFace.field) return font_.face;
    return Unit::Get(number, field);
  }

  void Set(int number, int field, const Value& value) override {
    if (number == TransLabelText.number && field < 0) {
      const Text& text = detail::AsText(value, *this, number);
      if (text == text_) return;
      text_ = text;
      Invalidate();
      return;
    }
    if (number == TransLabelFontFace.number && field == TransLabelFontFace.field) {
      const Text& face = detail::AsText(value, *this, number);
      if (face == font_.face) return;
      font_.face = face;
      Invalidate();
      return;
    }
    Unit::Set(number, field, value);
  }

  void Paint(const PaintContext& context) override {
    RECT box = context.bounds;
    TextPicture picture = RenderText(text_, font_, colour_, box.right - box.left, box.bottom - box.top,
                                     context.opacity);
    if (context.canvas) {
      BlendPicture(*context.canvas, picture.pixels.data(), picture.width, picture.height, picture.width, box.left,
                   box.top, 255);
    } else {
      picture.DrawOn(context.graphics, box.left, box.top);
    }
  }

 private:
  Text text_;
  TextFont font_;
  Colour colour_ = 0;
};

// 按钮: a plain push button, drawn flat. The installer's only one is never seen; it
// raises click when it has an event bound.
class ButtonUnit : public Unit {
 public:
  ButtonUnit(WindowUnit* window, const ControlForm& form) : Unit(window, &form), caption_(form.text) {}

  Value Get(int number, int field) override {
    if (number == 8 && field < 0) return caption_;
    return Unit::Get(number, field);
  }

  void Set(int number, int field, const Value& value) override {
    if (number == 8 && field < 0) {
      caption_ = detail::AsText(value, *this, number);
      Invalidate();
      return;
    }
    Unit::Set(number, field, value);
  }

  bool TakesMouse() const override { return true; }
  void OnMouseDown(const MouseEvent&) override { SetPressed(true); }
  void OnMouseUp(const MouseEvent&, bool inside) override {
    SetPressed(false);
    if (inside) Raise(EventKind::Click);
  }

  void Paint(const PaintContext& context) override {
    RECT box = context.bounds;
    int width = box.right - box.left, height = box.bottom - box.top;
    BYTE face = pressed_ ? 200 : 225;
    Gdiplus::SolidBrush fill(Gdiplus::Color(static_cast<BYTE>(context.opacity), face, face, face));
    Gdiplus::Pen edge(Gdiplus::Color(static_cast<BYTE>(context.opacity), 120, 120, 120));
    context.graphics.FillRectangle(&fill, box.left, box.top, width, height);
    context.graphics.DrawRectangle(&edge, box.left, box.top, width - 1, height - 1);
    TextFont font;
    font.face = Form()->font ? Form()->font->face : "";
    font.height = Form()->font_height > 0 ? Form()->font_height : std::max(height - 4, 8);
    font.alignment = 4;
    RenderText(caption_, font, Form()->text_colour, width, height, context.opacity)
        .DrawOn(context.graphics, box.left, box.top);
  }

 private:
  void SetPressed(bool pressed) {
    pressed_ = pressed;
    Invalidate();
  }

  Text caption_;
  bool pressed_ = false;
};

}  // namespace

namespace detail {

std::unique_ptr<Unit> CreateBuiltinUnit(WindowUnit* window, const ControlForm& form) {
  switch (form.kind) {
    case UnitKind::Timer: return std::make_unique<TimerUnit>(window, form);
    case UnitKind::TransparentLabel: return std::make_unique<TransparentLabelUnit>(window, form);
    case UnitKind::Button: return std::make_unique<ButtonUnit>(window, form);
    default: return nullptr;
  }
}

}  // namespace detail
}  // namespace runtime
