// The common base of the kit's kinds: the form they came from, value conversions of
// property writes, and the unit's look kept as a picture of its own.
//
// A kind draws its look once, at full opacity, into a picture of its size (Render);
// composition then only blends that picture, faded by the unit's opacity, into the
// part of the window being composed, with the run time's own loops. Moving a control or changing its opacity draws
// nothing anew; a change of what it shows (Restyle) draws its look again.
#pragma once

#include <windows.h>

#include <string>

#include "platform/kit/drawing.h"
#include "platform/runtime/runtime.h"

namespace kit {

class KitUnit : public runtime::Unit {
 public:
  KitUnit(runtime::WindowUnit* window, const runtime::ControlForm& form);

  void Paint(const runtime::PaintContext& context) final;

 protected:
  // Draws the look at full opacity into `area`, the unit's own rectangle from 0, 0.
  virtual void Render(Gdiplus::Graphics& graphics, const Box& area) { (void)graphics; (void)area; }
  // Makes the look in a clear picture of the unit's size: by default through Render.
  // A kind that builds its look from ready pictures of its own copies them here.
  virtual void RenderLook(Look& look);
  // The look changed: it is drawn anew at the next composition.
  void Restyle();

  const runtime::ControlForm& FormData() const { return *Form(); }
  const runtime::FontSetting& FontData() const { return Form()->font ? *Form()->font : DefaultFont(); }

  // A write of the wrong type is the fatal run-time error of a bad program.
  std::int32_t IntOf(const runtime::Value& value, int number) const;
  bool BoolOf(const runtime::Value& value, int number) const { return IntOf(value, number) != 0; }
  const Text& TextOf(const runtime::Value& value, int number) const;
  const Bytes& BytesOf(const runtime::Value& value, int number) const;

  // Stores a value that the look depends on; restyles when it changed.
  template <typename T>
  void Change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Restyle();
  }
  // Stores an opacity 0..255: only the composition changes.
  void ChangeOpacity(int& field, std::int32_t value) {
    const int held = ClampOpacity(value);
    if (field == held) return;
    field = held;
    Invalidate();
  }

  // Shows or hides the unit (the run time marks what it uncovers).
  void Show(bool shown) { SetVisible(shown); }

 private:
  Look look_;
  PicturePtr faded_;
  int faded_opacity_ = -1;
};

}  // namespace kit
