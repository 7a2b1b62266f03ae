// A run-time window (窗口): a borderless layered popup whose picture is one 32-bit
// premultiplied ARGB surface. Every unit of the window is painted onto it bottom-up
// in the form's stacking order; a property write only marks its area, and one posted
// message recomposes what was marked and hands the surface to UpdateLayeredWindow.
//
// Mouse input goes to the topmost drawn unit that takes the mouse, and stays with the
// unit the button went down on until it comes up; keys go to the focused unit first.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/runtime/runtime.h"

namespace runtime {

// How a window builds its surface: its units put their ready pictures there with the
// run time's own loops (Direct), or everything goes through GDI+ (Gdiplus, the slower
// reference the direct way is compared with).
enum class WindowComposition { Direct, Gdiplus };

class WindowUnit : public Unit {
 public:
  explicit WindowUnit(const WindowForm& form);
  ~WindowUnit() override;
  WindowUnit(const WindowUnit&) = delete;
  WindowUnit& operator=(const WindowUnit&) = delete;

  const WindowForm& WindowFormData() const { return form_; }

  Value Get(int number, int field) override;
  void Set(int number, int field, const Value& value) override;

  // The control of that form name, or null.
  Unit* FindControl(const char* name) const;
  // Topmost first, as the mouse finds them.
  const std::vector<Unit*>& Stacking() const { return stacking_; }

  SIZE SurfaceSize() const { return {width_, height_}; }
  // Marks an area (window client coordinates) to be composed again at the next
  // dispatch of the window's messages.
  void InvalidateArea(const RECT& area);
  // Composes what is marked and presents it now.
  void ComposeNow();
  // Composes what is marked into the surface without presenting it; returns the area
  // composed (empty when nothing was marked).
  RECT ComposeMarked();
  // The composed picture: premultiplied BGRA rows, top-down, stride width * 4.
  const std::uint8_t* SurfacePixels() const { return pixels_; }
  // Takes effect at the next composition.
  void SetComposition(WindowComposition composition) { composition_ = composition; }

  Unit* FocusUnit() const { return focus_; }
  void SetFocusUnit(Unit* unit);

  // Creation in the order the run time needs: controls, then timers started, then
  // the created event, then the first picture and the first show.
  void CreateControls();
  void StartTimers();
  // Hands the surface to the screen; `changed` limits what is copied.
  void Present(const RECT* changed = nullptr);
  bool Closing() const { return closing_; }
  bool PendingDestroy() const { return pending_destroy_; }
  void MarkPendingDestroy() { pending_destroy_ = true; }
  // Stops the timers and destroys the Windows windows; raises nothing.
  void Close();

  // Called by Unit when a control moves or changes its drawn state.
  void OnUnitMoved(Unit* unit, const RECT& old_window_bounds);
  void OnUnitShownChanged(Unit* unit);

  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateSurface(int width, int height);
  void ReleaseSurface();
  void PaintArea(const RECT& area);
  void PaintAreaThroughGdiplus(const RECT& area);
  void PaintUnits(Gdiplus::Graphics& graphics, const RECT& area, const Canvas* canvas);
  bool PaintsOwnBackground() const;
  int FoldedOpacity(const Unit* unit) const;
  bool IsInside(const Unit* unit, const Unit* container) const;
  void PlaceHandle(Unit* unit);
  Unit* HitTest(POINT point) const;
  void OnMouseMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCaptureLost();
  void OnKeyMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void SetState(int state);
  void MoveTo(int left, int top);
  void Resize(int width, int height);

  const WindowForm& form_;
  std::vector<std::unique_ptr<Unit>> controls_;
  std::vector<Unit*> stacking_;  // topmost first
  int width_ = 0, height_ = 0;
  HDC surface_dc_ = nullptr;
  HBITMAP surface_bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  std::uint8_t* pixels_ = nullptr;
  RECT dirty_{};
  WindowComposition composition_ = WindowComposition::Direct;
  bool compose_posted_ = false;
  Unit* hover_ = nullptr;
  Unit* pressed_ = nullptr;
  Unit* focus_ = nullptr;
  bool tracking_leave_ = false;
  bool closing_ = false;
  bool pending_destroy_ = false;
  bool owns_frame_background_ = false;
};

// Closes a window at once: no can-be-closed event, timers stopped, the Windows window
// destroyed. The unit objects stay valid until no handler is running.
void CloseWindowUnitNow(WindowUnit* window);

}  // namespace runtime
