// 标签EX: a text in a font setting, placed by its alignment code, with a colour and
// an opacity over the whole label (0 hides it even while shown, but not from the
// mouse).
#include "platform/kit/kit_unit.h"

namespace kit {
namespace {

class LabelUnit : public KitUnit {
 public:
  LabelUnit(runtime::WindowUnit* window, const runtime::ControlForm& form)
      : KitUnit(window, form), text_(form.text), colour_(form.text_colour), opacity_(ClampOpacity(form.opacity)) {}

  runtime::Value Get(int number, int field) override {
    switch (number) {
      case 8: return text_;
      case 13: return static_cast<std::int32_t>(colour_);
      case 15: return std::int32_t{Visible()};
      case 16: return std::int32_t{opacity_};
      default: return Unit::Get(number, field);
    }
  }

  void Set(int number, int field, const runtime::Value& value) override {
    switch (number) {
      case 8: Change(text_, TextOf(value, number)); return;
      case 13: Change(colour_, static_cast<Colour>(IntOf(value, number))); return;
      case 15: Show(BoolOf(value, number)); return;
      case 16: ChangeOpacity(opacity_, IntOf(value, number)); return;
      default: Unit::Set(number, field, value);
    }
  }

  int Opacity() const override { return opacity_; }
  int TextWidth(const Text& text) override { return kit::TextWidth(Widen(text), FontData()); }

  void Render(Gdiplus::Graphics& graphics, const Box& area) override {
    DrawText(graphics, Widen(text_), FontData(), colour_, 255, area, AlignmentFromCode(FormData().alignment));
  }

  // Whatever its opacity: a shown label at opacity 0 is not seen, yet the button
  // going down over it still raises its event.
  bool TakesMouse() const override { return true; }
  void OnMouseDown(const runtime::MouseEvent&) override { Raise(runtime::EventKind::LeftButtonDown); }

 private:
  Text text_;
  Colour colour_;
  int opacity_;
};

const runtime::UnitFactoryRegistration registration(
    runtime::UnitKind::LabelEx,
    [](runtime::WindowUnit* window, const runtime::ControlForm& form) -> std::unique_ptr<runtime::Unit> {
      return std::make_unique<LabelUnit>(window, form);
    });

}  // namespace
}  // namespace kit
