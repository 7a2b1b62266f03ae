// Shared behaviour of the kit's kinds: value conversions and the cached look.
#include "platform/kit/kit_unit.h"

#include <cstdio>

namespace kit {
namespace {

[[noreturn]] void WrongType(const runtime::Unit& unit, int number, const char* wanted) {
  char message[256];
  std::snprintf(message, sizeof message, "控件 \"%s\" 的属性 %d 需要%s", unit.Name().c_str(), number, wanted);
  runtime::FatalError(message);
}

}  // namespace

KitUnit::KitUnit(runtime::WindowUnit* window, const runtime::ControlForm& form) : Unit(window, &form) {}

void KitUnit::Restyle() {
  look_.Clear();
  faded_.reset();
  Invalidate();
}

void KitUnit::RenderLook(Look& look) {
  Gdiplus::Graphics canvas(look.bitmap.get());
  const Box area{0, 0, look.width, look.height};
  PaintScope scope(canvas, area);
  Render(canvas, area);
}

void KitUnit::Paint(const runtime::PaintContext& context) {
  const Box place = ToBox(context.bounds);
  if (place.Empty()) return;
  if (!look_.Fits(place.width, place.height)) {
    faded_.reset();
    if (!look_.Make(place.width, place.height)) return;
    RenderLook(look_);
  }
  if (context.canvas) {
    runtime::BlendPicture(*context.canvas, look_.pixels.data(), look_.width, look_.height, look_.width, place.left,
                          place.top, context.opacity);
    return;
  }
  Gdiplus::Bitmap* shown = look_.bitmap.get();
  if (context.opacity < 255) {
    if (!faded_ || faded_opacity_ != context.opacity) {
      faded_ = Faded(*look_.bitmap, context.opacity);
      faded_opacity_ = context.opacity;
    }
    if (!faded_) return;
    shown = faded_.get();
  }
  CopyPicture(context.graphics, *shown, place);
}

std::int32_t KitUnit::IntOf(const runtime::Value& value, int number) const {
  if (const auto* v = std::get_if<std::int32_t>(&value)) return *v;
  WrongType(*this, number, "数值");
}

const Text& KitUnit::TextOf(const runtime::Value& value, int number) const {
  if (const auto* v = std::get_if<Text>(&value)) return *v;
  WrongType(*this, number, "文本");
}

const Bytes& KitUnit::BytesOf(const runtime::Value& value, int number) const {
  if (const auto* v = std::get_if<Bytes>(&value)) return *v;
  WrongType(*this, number, "字节集");
}

}  // namespace kit
