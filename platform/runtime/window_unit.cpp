// The run-time window: creation of its controls, composition of its layered surface,
// and the routing of mouse and keys to its units.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "platform/runtime/core/blend.h"
#include "platform/runtime/internal.h"

namespace runtime {
namespace {

constexpr UINT_PTR kFirstTimerId = 1000;

RECT Intersection(const RECT& a, const RECT& b) {
  RECT result{};
  IntersectRect(&result, &a, &b);
  return result;
}

// On the whole primary screen, not its work area: where the work area is lower than
// the window (a 768-pixel screen under an 857 x 756 window), centring in it would
// push the title strip with its close button above the screen's top edge.
POINT CentredOnScreen(int width, int height) {
  return {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
}

// The form's icon, as the window's big icon (Alt+Tab) and small icon (taskbar
// button). Shared icons of the system's sizes: loading a window again costs nothing.
void ApplyIcon(HWND window, const char* icon) {
  if (!icon || !*icon) return;
  HINSTANCE module = GetModuleHandleA(nullptr);
  const struct {
    WPARAM which;
    int width, height;
  } sizes[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
  for (const auto& size : sizes) {
    HANDLE image = LoadImageA(module, icon, IMAGE_ICON, GetSystemMetrics(size.width), GetSystemMetrics(size.height),
                              LR_SHARED);
    if (image) SendMessageA(window, WM_SETICON, size.which, reinterpret_cast<LPARAM>(image));
  }
}

}  // namespace

void BlendPicture(const Canvas& canvas, const std::uint32_t* pixels, int width, int height, int stride, int left,
                  int top, int opacity) {
  const RECT place{left, top, left + width, top + height};
  const RECT part = Intersection(place, canvas.area);
  if (IsRectEmpty(&part) || !pixels) return;
  const std::uint32_t* from = pixels + static_cast<ptrdiff_t>(part.top - top) * stride + (part.left - left);
  std::uint32_t* to = canvas.pixels + static_cast<ptrdiff_t>(part.top - canvas.area.top) * canvas.stride +
                      (part.left - canvas.area.left);
  BlendOver(from, stride, to, canvas.stride, part.right - part.left, part.bottom - part.top, opacity);
}

WindowUnit::WindowUnit(const WindowForm& form) : Unit(this, nullptr), form_(form) {
  name_ = form.name;
  bounds_ = {0, 0, form.width, form.height};
  visible_ = false;
  POINT place = form.centred ? CentredOnScreen(form.width, form.height) : POINT{0, 0};
  // Borderless and without a system menu (no Alt+Space menu); the minimise style lets
  // the taskbar button minimise the window. The system's close still reaches the
  // window as WM_CLOSE (Alt+F4, the taskbar's close).
  DWORD style = WS_POPUP | (form.minimise_style ? WS_MINIMIZEBOX : 0);
  DWORD ex_style = WS_EX_LAYERED | (form.in_taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW);
  handle_ = CreateWindowExA(ex_style, detail::kWindowClass, "", style, place.x, place.y, form.width, form.height,
                            nullptr, nullptr, GetModuleHandleA(nullptr), this);
  if (!handle_) FatalError(detail::Format("窗口 \"%s\" 无法创建 (错误 %lu)", form.name, GetLastError()));
  ApplyIcon(handle_, form.icon);
  CreateSurface(form.width, form.height);
}

WindowUnit::~WindowUnit() {
  controls_.clear();
  if (handle_ && IsWindow(handle_)) {
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  ReleaseSurface();
}

// --- creation --------------------------------------------------------------------

void WindowUnit::CreateControls() {
  for (const ControlForm& control : form_.controls) {
    std::unique_ptr<Unit> unit = detail::CreateBuiltinUnit(this, control);
    if (!unit) {
      UnitFactory factory = detail::FindUnitFactory(control.kind);
      if (!factory) {
        FatalError(detail::Format("控件 \"%s\" 的类型 %s 没有实现", control.name, detail::KindName(control.kind)));
      }
      unit = factory(this, control);
    }
    if (unit->Kind() == UnitKind::FrameEx) owns_frame_background_ = true;
    controls_.push_back(std::move(unit));
  }
  for (auto& unit : controls_) {
    unit->container_ = this;
    if (unit->form_->container && *unit->form_->container) {
      Unit* container = FindControl(unit->form_->container);
      if (!container) {
        FatalError(detail::Format("控件 \"%s\" 的容器 \"%s\" 不存在", unit->form_->name, unit->form_->container));
      }
      unit->container_ = container;
    }
  }
  // Topmost first: the form's order, then controls it does not list, in form order.
  for (const char* name : form_.stacking_order) {
    if (Unit* unit = FindControl(name)) {
      if (std::find(stacking_.begin(), stacking_.end(), unit) == stacking_.end()) stacking_.push_back(unit);
    }
  }
  for (auto& unit : controls_) {
    if (std::find(stacking_.begin(), stacking_.end(), unit.get()) == stacking_.end()) stacking_.push_back(unit.get());
  }
  // Each control's hidden child window carries an identifier of its own, which is
  // also the timer identifier of a 时钟.
  UINT_PTR identifier = kFirstTimerId;
  for (auto& unit : controls_) {
    RECT place = unit->WindowBounds();
    unit->handle_ = CreateWindowExA(0, detail::kUnitClass, unit->form_->name, WS_CHILD, place.left, place.top,
                                    place.right - place.left, place.bottom - place.top, handle_,
                                    reinterpret_cast<HMENU>(identifier++), GetModuleHandleA(nullptr), nullptr);
  }
  InvalidateArea({0, 0, width_, height_});
}

void WindowUnit::StartTimers() {
  for (auto& unit : controls_) {
    if (unit->Kind() == UnitKind::Timer) unit->Set(TimerPeriod.number, -1, std::int32_t{unit->form_->timer_period});
  }
}

void WindowUnit::Close() {
  if (closing_) return;
  closing_ = true;
  for (auto& unit : controls_) {
    if (unit->Kind() == UnitKind::Timer) unit->Set(TimerPeriod.number, -1, std::int32_t{0});
  }
  if (GetCapture() == handle_) ReleaseCapture();
  SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
  DestroyWindow(handle_);
  handle_ = nullptr;
  for (auto& unit : controls_) unit->handle_ = nullptr;
  hover_ = pressed_ = focus_ = nullptr;
}

Unit* WindowUnit::FindControl(const char* name) const {
  for (auto& unit : controls_) {
    if (unit->name_ == name) return unit.get();
  }
  return nullptr;
}

// --- surface and composition -------------------------------------------------------

void WindowUnit::CreateSurface(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  BITMAPINFO info = detail::TopDownArgbInfo(width_, height_);
  void* bits = nullptr;
  surface_dc_ = CreateCompatibleDC(nullptr);
  surface_bitmap_ = CreateDIBSection(surface_dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!surface_dc_ || !surface_bitmap_) {
    FatalError(detail::Format("窗口 \"%s\" 的画面 (%d × %d) 无法分配", form_.name, width_, height_));
  }
  pixels_ = static_cast<std::uint8_t*>(bits);
  old_bitmap_ = SelectObject(surface_dc_, surface_bitmap_);
}

void WindowUnit::ReleaseSurface() {
  if (surface_dc_) {
    SelectObject(surface_dc_, old_bitmap_);
    DeleteDC(surface_dc_);
  }
  if (surface_bitmap_) DeleteObject(surface_bitmap_);
  surface_dc_ = nullptr;
  surface_bitmap_ = nullptr;
  pixels_ = nullptr;
}

void WindowUnit::InvalidateArea(const RECT& area) {
  RECT clipped = Intersection(area, RECT{0, 0, width_, height_});
  if (IsRectEmpty(&clipped)) return;
  UnionRect(&dirty_, &dirty_, &clipped);
  if (!compose_posted_ && handle_ && !closing_) {
    compose_posted_ = PostMessageA(handle_, detail::kComposeMessage, 0, 0) != FALSE;
  }
}

bool WindowUnit::PaintsOwnBackground() const { return !owns_frame_background_; }

int WindowUnit::FoldedOpacity(const Unit* unit) const {
  int opacity = std::clamp(unit->Opacity(), 0, 255);
  for (const Unit* outer = unit->container_; outer && outer != this; outer = outer->container_) {
    opacity = opacity * std::clamp(outer->Opacity(), 0, 255) / 255;
  }
  return opacity;
}

void WindowUnit::PaintUnits(Gdiplus::Graphics& graphics, const RECT& area, const Canvas* canvas) {
  Gdiplus::Matrix placement(1, 0, 0, 1, static_cast<Gdiplus::REAL>(-area.left), static_cast<Gdiplus::REAL>(-area.top));
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    Unit* unit = *it;
    if (!unit->Drawn()) continue;
    RECT place = unit->WindowBounds();
    RECT overlap = Intersection(place, area);
    if (IsRectEmpty(&overlap)) continue;
    int opacity = FoldedOpacity(unit);
    if (opacity <= 0) continue;
    graphics.SetTransform(&placement);
    graphics.ResetClip();
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    PaintContext context{graphics, place, opacity, canvas};
    unit->Paint(context);
  }
}

void WindowUnit::PaintArea(const RECT& area) {
  if (composition_ == WindowComposition::Gdiplus) {
    PaintAreaThroughGdiplus(area);
    return;
  }
  // The units' ready pictures go straight into the surface, bottom-up; GDI+ sees the
  // same pixels for whatever a unit still draws through it.
  const int width = area.right - area.left, height = area.bottom - area.top;
  Canvas canvas{reinterpret_cast<std::uint32_t*>(pixels_) + static_cast<size_t>(area.top) * width_ + area.left,
                width_, area};
  // A window with a frame (窗口EX) takes its whole background from the frame's
  // picture, which may be transparent where the backdrop is to show.
  Colour c = form_.background;
  const std::uint32_t background =
      PaintsOwnBackground() ? 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c) : 0u;
  FillPixels(canvas.pixels, canvas.stride, width, height, background);
  Gdiplus::Bitmap target(width, height, width_ * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(canvas.pixels));
  Gdiplus::Graphics graphics(&target);
  PaintUnits(graphics, area, &canvas);
}

void WindowUnit::PaintAreaThroughGdiplus(const RECT& area) {
  // The units paint into a picture of the area's own size, moved so that they keep
  // window coordinates. GDI+ works out a picture's pixels over the whole target,
  // whatever the clip: on the window's full surface a 48-pixel label would have the
  // frame's 857 x 756 picture resampled under it at every step of an animation.
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<std::uint32_t> layer(static_cast<size_t>(width) * height);
  {
    Gdiplus::Bitmap canvas(width, height, width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(layer.data()));
    Gdiplus::Graphics graphics(&canvas);
    if (PaintsOwnBackground()) {
      Colour c = form_.background;
      graphics.Clear(Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    PaintUnits(graphics, area, nullptr);
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels_ + (static_cast<size_t>(area.top + y) * width_ + area.left) * 4,
                layer.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
  }
}

RECT WindowUnit::ComposeMarked() {
  if (IsRectEmpty(&dirty_) || !pixels_) return {};
  RECT area = dirty_;
  dirty_ = {};
  PaintArea(area);
  return area;
}

void WindowUnit::ComposeNow() {
  RECT area = ComposeMarked();
  if (!IsRectEmpty(&area)) Present(&area);
}

void WindowUnit::Present(const RECT* changed) {
  if (!handle_ || closing_) return;
  POINT source{0, 0};
  SIZE size{width_, height_};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Only the changed area goes to the screen: the spinner changes 80 x 72 pixels of
  // an 857 x 756 window every 30 ms.
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof info;
  info.psize = &size;
  info.hdcSrc = surface_dc_;
  info.pptSrc = &source;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  info.prcDirty = changed;
  if (!UpdateLayeredWindowIndirect(handle_, &info) && changed) {
    info.prcDirty = nullptr;
    UpdateLayeredWindowIndirect(handle_, &info);
  }
}

// --- geometry of units ------------------------------------------------------------

bool WindowUnit::IsInside(const Unit* unit, const Unit* container) const {
  for (const Unit* outer = unit->container_; outer && outer != this; outer = outer->container_) {
    if (outer == container) return true;
  }
  return false;
}

void WindowUnit::PlaceHandle(Unit* unit) {
  if (!unit->handle_) return;
  RECT place = unit->WindowBounds();
  SetWindowPos(unit->handle_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void WindowUnit::OnUnitMoved(Unit* unit, const RECT& old_window_bounds) {
  InvalidateArea(old_window_bounds);
  unit->Invalidate();
  PlaceHandle(unit);
  for (auto& other : controls_) {
    if (!IsInside(other.get(), unit)) continue;
    // Children move with their container; their old places lie inside its old area
    // only when they fit, so mark them by the shift too.
    RECT now = other->WindowBounds();
    RECT before = now;
    OffsetRect(&before, old_window_bounds.left - unit->WindowBounds().left,
               old_window_bounds.top - unit->WindowBounds().top);
    InvalidateArea(before);
    InvalidateArea(now);
    PlaceHandle(other.get());
  }
}

void WindowUnit::OnUnitShownChanged(Unit* unit) {
  unit->Invalidate();
  for (auto& other : controls_) {
    if (IsInside(other.get(), unit)) other->Invalidate();
  }
}

// --- input ------------------------------------------------------------------------

Unit* WindowUnit::HitTest(POINT point) const {
  for (Unit* unit : stacking_) {
    if (!unit->TakesMouse() || !unit->Drawn()) continue;
    RECT place = unit->WindowBounds();
    if (PtInRect(&place, point)) return unit;
  }
  return nullptr;
}

void WindowUnit::SetFocusUnit(Unit* unit) {
  if (unit == focus_) return;
  Unit* old = focus_;
  focus_ = unit;
  if (old) old->OnFocus(false);
  if (focus_) focus_->OnFocus(true);
}

void WindowUnit::OnCaptureLost() {
  // A modal loop inside a handler (the window drag) takes the capture while the
  // button is down: the pressed unit then hears of the release, outside itself.
  Unit* pressed = pressed_;
  pressed_ = nullptr;
  if (!pressed) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(handle_, &cursor);
  pressed->OnMouseUp(MouseEvent{cursor, 0, 0}, false);
}

void WindowUnit::OnMouseMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  MouseEvent event{point, wparam, 0};
  switch (message) {
    case WM_MOUSEMOVE: {
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
        tracking_leave_ = TrackMouseEvent(&track) != FALSE;
      }
      Unit* over = HitTest(point);
      if (pressed_ && over != pressed_) over = nullptr;  // hover stays with the pressed unit only
      if (over != hover_) {
        Unit* old = hover_;
        hover_ = over;
        if (old) old->OnMouseLeave();
        if (hover_) hover_->OnMouseEnter();
      }
      if (pressed_) {
        pressed_->OnMouseMove(event);
      } else if (hover_) {
        hover_->OnMouseMove(event);
      }
      return;
    }
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      if (hover_ && !pressed_) {
        Unit* old = hover_;
        hover_ = nullptr;
        old->OnMouseLeave();
      }
      return;
    case WM_LBUTTONDOWN: {
      Unit* target = HitTest(point);
      if (!target) {
        SetFocusUnit(nullptr);
        return;
      }
      // A click elsewhere takes the focus from an edit box, as a click on a button does.
      SetFocusUnit(target->TakesFocus() ? target : nullptr);
      pressed_ = target;
      SetCapture(handle_);
      target->OnMouseDown(event);
      return;
    }
    case WM_LBUTTONUP: {
      if (!pressed_) return;
      Unit* pressed = pressed_;
      pressed_ = nullptr;
      if (GetCapture() == handle_) ReleaseCapture();
      RECT place = pressed->WindowBounds();
      bool inside = PtInRect(&place, point) && pressed->Drawn();
      pressed->OnMouseUp(event, inside);
      return;
    }
    case WM_MOUSEWHEEL: {
      POINT screen{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      ScreenToClient(handle_, &screen);
      MouseEvent wheel{screen, GET_KEYSTATE_WPARAM(wparam), GET_WHEEL_DELTA_WPARAM(wparam)};
      Unit* target = HitTest(screen);
      if (target && target->OnMouseWheel(wheel)) return;
      if (focus_ && focus_ != target && focus_->Drawn()) focus_->OnMouseWheel(wheel);
      return;
    }
    default:
      return;
  }
}

void WindowUnit::OnKeyMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (focus_ && focus_->Drawn() && focus_->OnKey(message, wparam, lparam)) return;
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE && form_.escape_closes) PostMessageA(handle_, WM_CLOSE, 0, 0);
}

// --- the window's own properties ------------------------------------------------------

void WindowUnit::MoveTo(int left, int top) {
  SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowUnit::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == width_ && height == height_) return;
  ReleaseSurface();
  CreateSurface(width, height);
  bounds_ = {0, 0, width_, height_};
  dirty_ = {};
  InvalidateArea({0, 0, width_, height_});
  ComposeNow();
}

void WindowUnit::SetState(int state) {
  switch (state) {
    case 0: ShowWindow(handle_, SW_RESTORE); break;
    case 1: {
      ShowWindow(handle_, SW_RESTORE);
      POINT place = CentredOnScreen(width_, height_);
      MoveTo(place.x, place.y);
      break;
    }
    case 2: ShowWindow(handle_, SW_MINIMIZE); break;
    case 3: ShowWindow(handle_, SW_MAXIMIZE); break;
    default: break;
  }
}

Value WindowUnit::Get(int number, int field) {
  RECT place{};
  GetWindowRect(handle_, &place);
  switch (number) {
    case 0: return std::int32_t{place.left};
    case 1: return std::int32_t{place.top};
    case 2: return std::int32_t{width_};
    case 3: return std::int32_t{height_};
    case 5: return std::int32_t{IsWindowVisible(handle_) != FALSE};
    case 18: return std::int32_t{IsIconic(handle_) ? 2 : IsZoomed(handle_) ? 3 : 0};
    default: detail::UnknownProperty(*this, number, field);
  }
}

void WindowUnit::Set(int number, int field, const Value& value) {
  RECT place{};
  GetWindowRect(handle_, &place);
  auto position = [&](void) { return std::clamp(detail::AsInt(value, *this, number), kMinPosition, kMaxPosition); };
  switch (number) {
    case 0: MoveTo(position(), place.top); return;
    case 1: MoveTo(place.left, position()); return;
    case 2:
    case 3: {
      int size = std::clamp(detail::AsInt(value, *this, number), 1, kMaxPosition);
      if (number == 2) Resize(size, height_); else Resize(width_, size);
      SetWindowPos(handle_, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    case 5: {
      bool show = detail::AsInt(value, *this, number) != 0;
      visible_ = show;
      if (show) {
        ComposeNow();
        ShowWindow(handle_, SW_SHOW);
        // What was presented while the window was hidden is not always kept (Wine
        // shows such a window black where no later update reached): the first
        // picture on the screen is the whole surface.
        Present(nullptr);
      } else {
        ShowWindow(handle_, SW_HIDE);
      }
      return;
    }
    case 18:
      // Acts only while the window shows: a hidden window is not minimised.
      if (IsWindowVisible(handle_)) SetState(detail::AsInt(value, *this, number));
      return;
    default: detail::UnknownProperty(*this, number, field);
  }
}

// --- messages -----------------------------------------------------------------------

LRESULT CALLBACK WindowUnit::WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<WindowUnit*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!window || window->handle_ != hwnd) return DefWindowProcA(hwnd, message, wparam, lparam);
  // No exception crosses back into Windows: a failing handler or paint is fatal.
  try {
    return window->HandleMessage(message, wparam, lparam);
  } catch (const std::bad_alloc&) {
    FatalError("内存不足");
  } catch (const std::exception& error) {
    FatalError(detail::Format("窗口 \"%s\" 处理消息 0x%x 时出错: %s", window->name_.c_str(), message, error.what()));
  }
}

LRESULT WindowUnit::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  detail::State& state = detail::GetState();
  bool quiet = state.fatal_in_progress || closing_;
  switch (message) {
    case detail::kComposeMessage:
      compose_posted_ = false;
      if (!quiet) ComposeNow();
      return 0;
    case detail::kDestroyMessage:
      CloseWindowUnitNow(this);
      return 0;
    case WM_CLOSE: {
      if (quiet) return 0;
      std::optional<bool> allowed = Raise(EventKind::CanBeClosed);
      if (allowed.has_value() && !*allowed) return 0;
      CloseWindowUnitNow(this);
      return 0;
    }
    case WM_ACTIVATE:
      if (!quiet) Raise(LOWORD(wparam) == WA_INACTIVE ? EventKind::Deactivated : EventKind::Activated);
      break;
    case WM_TIMER:
      if (wparam >= kFirstTimerId && !quiet) {
        for (auto& unit : controls_) {
          if (unit->Kind() == UnitKind::Timer && unit->Handle() &&
              static_cast<UINT_PTR>(GetDlgCtrlID(unit->Handle())) == wparam) {
            if (detail::AsInt(unit->Get(TimerPeriod.number, -1), *unit, TimerPeriod.number) > 0) {
              unit->Raise(EventKind::Periodic);
            }
            return 0;
          }
        }
      }
      return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL:
      if (!quiet) OnMouseMessage(message, wparam, lparam);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != handle_) OnCaptureLost();
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      if (!quiet) OnKeyMessage(message, wparam, lparam);
      return 0;
    case WM_KILLFOCUS:
      if (focus_ && !quiet) focus_->OnFocus(false);
      break;
    case WM_SETFOCUS:
      if (focus_ && !quiet) focus_->OnFocus(true);
      break;
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED && !quiet) {
        int width = LOWORD(lparam), height = HIWORD(lparam);
        if (width > 0 && height > 0) Resize(width, height);
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return DefWindowProcA(handle_, message, wparam, lparam);
}

}  // namespace runtime
