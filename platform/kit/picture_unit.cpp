// 图片框EX: a BMP or PNG picture in display mode 1 (stretched over the box) or 2
// (fitted inside, keeping its proportions), over the box's skin, at an opacity.
#include <algorithm>

#include "platform/kit/kit_unit.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/core/blend.h"

namespace kit {
namespace {

class PictureUnit : public KitUnit {
 public:
  PictureUnit(runtime::WindowUnit* window, const runtime::ControlForm& form)
      : KitUnit(window, form), opacity_(ClampOpacity(form.opacity)) {
    if (*form.picture) SetPicture(runtime::LoadResourceBytes(form.picture));
  }

  runtime::Value Get(int number, int field) override {
    switch (number) {
      case 12: return held_.bytes;
      case 14: return std::int32_t{Visible()};
      case 15: return std::int32_t{opacity_};
      default: return Unit::Get(number, field);
    }
  }

  void Set(int number, int field, const runtime::Value& value) override {
    switch (number) {
      case 12: SetPicture(BytesOf(value, number)); return;
      case 14: Show(BoolOf(value, number)); return;
      case 15: ChangeOpacity(opacity_, IntOf(value, number)); return;
      default: Unit::Set(number, field, value);
    }
  }

  int Opacity() const override { return opacity_; }

  void Render(Gdiplus::Graphics& graphics, const Box& area) override {
    // The skin is drawn with or without a picture: the empty strips show as panels.
    if (*FormData().skin) DrawSkin(graphics, FormData().skin, "NORMAL", area, 255);
    if (!held_.picture) return;
    const Box dest = PictureDestination(FormData().display_mode, static_cast<int>(held_.picture->GetWidth()),
                                        static_cast<int>(held_.picture->GetHeight()), area);
    DrawPicture(graphics, *held_.picture, dest, 255);
  }

  // A picture that fills the box at its own size (the blurred strip in the title
  // strip, given anew at every step of a slide) goes over a kept copy of the skin by
  // the run time's blend; anything else is drawn by GDI+.
  void RenderLook(Look& look) override {
    if (!held_.picture || static_cast<int>(held_.picture->GetWidth()) != look.width ||
        static_cast<int>(held_.picture->GetHeight()) != look.height ||
        PictureDestination(FormData().display_mode, look.width, look.height, {0, 0, look.width, look.height}) !=
            Box{0, 0, look.width, look.height}) {
      KitUnit::RenderLook(look);
      return;
    }
    if (!skin_.Fits(look.width, look.height)) {
      if (!skin_.Make(look.width, look.height)) return;
      if (*FormData().skin) {
        Gdiplus::Graphics canvas(skin_.bitmap.get());
        PaintScope scope(canvas, {0, 0, look.width, look.height});
        DrawSkin(canvas, FormData().skin, "NORMAL", {0, 0, look.width, look.height}, 255);
      }
    }
    std::copy(skin_.pixels.begin(), skin_.pixels.end(), look.pixels.begin());
    const Gdiplus::Rect all(0, 0, look.width, look.height);
    Gdiplus::BitmapData data{};
    if (held_.picture->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return;
    runtime::BlendOver(static_cast<const std::uint32_t*>(data.Scan0), data.Stride / 4, look.pixels.data(), look.width,
                       look.width, look.height, 255);
    held_.picture->UnlockBits(&data);
  }

  bool TakesMouse() const override { return true; }
  void OnMouseDown(const runtime::MouseEvent&) override { Raise(runtime::EventKind::LeftButtonDown); }

 private:
  void SetPicture(const Bytes& bytes) {
    if (held_.Take(bytes)) Restyle();
  }

  HeldPicture held_;
  Look skin_;
  int opacity_;
};

const runtime::UnitFactoryRegistration registration(
    runtime::UnitKind::PictureEx,
    [](runtime::WindowUnit* window, const runtime::ControlForm& form) -> std::unique_ptr<runtime::Unit> {
      return std::make_unique<PictureUnit>(window, form);
    });

}  // namespace
}  // namespace kit
