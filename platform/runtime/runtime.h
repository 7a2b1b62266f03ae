// The GUI run time: windows and controls made from form data, properties read and
// written by number, events bound to handlers by name, timers, the message loop,
// delays that dispatch messages, the exit list and the fatal-error box.
//
// Handlers reach controls only through this header: GetUnit, the property calls and
// the window services. The control kit (platform/kit) supplies the Unit classes of
// the EX kinds through RegisterUnitFactory and draws them in Paint.
#pragma once

#include <windows.h>
// WIN32_LEAN_AND_MEAN leaves out the COM types that GDI+'s header needs.
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <variant>

#include "platform/common/types.h"
#include "platform/runtime/core/form.h"
#include "platform/runtime/core/properties.h"

namespace runtime {

class WindowUnit;

// A property value: integers and booleans travel as int32 (true is 1).
using Value = std::variant<std::int32_t, Text, Bytes>;

// The pixels of the area being composed, premultiplied BGRA: `pixels` is the pixel
// at area.left, area.top (window client coordinates), rows `stride` pixels apart.
struct Canvas {
  std::uint32_t* pixels;
  int stride;
  RECT area;
};

// Where a unit draws and what it knows of its window while it paints.
struct PaintContext {
  Gdiplus::Graphics& graphics;  // on the window's 32-bit premultiplied ARGB surface
  RECT bounds;                  // the unit's rectangle in window client coordinates
  int opacity = 255;            // already folded with the container's
  // The same pixels for a unit that puts a ready picture there itself (BlendPicture);
  // null where the window composes through GDI+ alone (WindowComposition::Gdiplus).
  const Canvas* canvas = nullptr;
};

// Puts a premultiplied picture (`width` x `height`, rows `stride` pixels apart) with
// its top-left corner at left, top (window client coordinates) over the canvas, faded
// to `opacity`; only the part inside the canvas's area is touched.
void BlendPicture(const Canvas& canvas, const std::uint32_t* pixels, int width, int height, int stride, int left,
                  int top, int opacity);

struct MouseEvent {
  POINT point;  // window client coordinates
  WPARAM keys = 0;
  int wheel_delta = 0;
};

// A window or a control. The run time owns every unit; handlers hold references.
class Unit {
 public:
  Unit(WindowUnit* window, const ControlForm* form);
  virtual ~Unit();

  UnitKind Kind() const;
  const Text& Name() const;
  WindowUnit* Window() const { return window_; }
  const ControlForm* Form() const { return form_; }

  // Property access by the platform's numbers. A number the kind does not know is a
  // fatal run-time error. Common numbers 0..7 (UnitLeft, UnitTop, UnitVisible ...)
  // are handled here; kinds override for their own and call the base for the rest.
  virtual Value Get(int number, int field);
  virtual void Set(int number, int field, const Value& value);

  // Geometry in the container's coordinates, and in window client coordinates.
  RECT Bounds() const { return bounds_; }
  RECT WindowBounds() const;
  // Shown in its own right (the form's start value, then what was written), and
  // drawn: own flag, container drawn, page current.
  bool Visible() const { return visible_; }
  bool Drawn() const;
  // The unit whose coordinates Bounds() are in: a page control, or the window.
  Unit* Container() const { return container_; }

  // What composition asks of a kind: its own opacity (0..255; the container's is
  // folded in by the run time before Paint), and for a page control the page whose
  // controls are drawn (0: not a page control, every child drawn).
  virtual int Opacity() const { return 255; }
  virtual int CurrentPage() const { return 0; }

  // Drawing and input, for the kinds that draw. The defaults draw nothing and take
  // no input.
  virtual void Paint(const PaintContext&) {}
  virtual bool TakesMouse() const { return false; }
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseDown(const MouseEvent&) {}
  virtual void OnMouseUp(const MouseEvent&, bool inside) { (void)inside; }
  virtual void OnMouseMove(const MouseEvent&) {}
  virtual bool OnMouseWheel(const MouseEvent&) { return false; }
  // Key input while the unit has the focus; false lets the window act (Esc closes).
  virtual bool OnKey(UINT message, WPARAM key, LPARAM flags) { (void)message; (void)key; (void)flags; return false; }
  virtual bool TakesFocus() const { return false; }
  virtual void OnFocus(bool gained) { (void)gained; }
  // Width in pixels of `text` on one line as the unit draws its text (its font, its
  // rendering); -1 for a kind that draws no text.
  virtual int TextWidth(const Text& text) { (void)text; return -1; }

  // Asks for the unit's area to be composed again at the next dispatch.
  void Invalidate();
  // Raises an event bound in the unit's form; returns the handler's result, if any.
  std::optional<bool> Raise(EventKind event);

  // The hidden child window that stands for the control towards Windows: its
  // rectangle follows the control, so GetWindowRect and capture work on it.
  HWND Handle() const { return handle_; }

 protected:
  void SetBounds(const RECT& bounds);
  void SetVisible(bool visible);

 private:
  friend class WindowUnit;
  WindowUnit* window_;
  const ControlForm* form_;
  const std::vector<EventBinding>& Bindings() const;

  Text name_;
  Unit* container_ = nullptr;
  RECT bounds_{};
  bool visible_ = true;
  HWND handle_ = nullptr;
};

// Creates the Unit of one EX kind from its form; each of the kit's unit files
// registers its kind's factory at static initialisation (UnitFactoryRegistration).
using UnitFactory = std::unique_ptr<Unit>(__cdecl*)(WindowUnit* window, const ControlForm& form);
void RegisterUnitFactory(UnitKind kind, UnitFactory factory);

// Handlers are bound by name. A form naming a handler that is not registered binds
// to nothing: the event is raised and nothing runs.
using Handler = void(__cdecl*)();
using QueryHandler = std::optional<bool>(__cdecl*)();
void RegisterHandler(const char* name, Handler handler);
void RegisterQueryHandler(const char* name, QueryHandler handler);
// Form data of the windows, registered before LoadWindow names them.
void RegisterWindowForm(const WindowForm* form);

// --- units and properties, as handlers use them ---------------------------------

// The unit of a loaded window, or one of its controls by form name. A name that no
// loaded window has is a fatal run-time error.
Unit& GetUnit(const char* window);
Unit& GetUnit(const char* window, const char* control);

std::int32_t ReadInt(Unit& unit, Property property);
Text ReadText(Unit& unit, Property property);
Bytes ReadBytes(Unit& unit, Property property);
void Write(Unit& unit, Property property, std::int32_t value);
void Write(Unit& unit, Property property, const Text& value);
void Write(Unit& unit, Property property, const Bytes& value);
inline void Write(Unit& unit, Property property, bool value) { Write(unit, property, std::int32_t{value}); }
inline void Write(Unit& unit, Property property, const char* value) { Write(unit, property, Text(value)); }
// Width in pixels that `text` takes on one line of the unit, measured as the unit
// draws it; -1 for a kind that draws no text.
int MeasureText(Unit& unit, const Text& text);

// --- window services ---------------------------------------------------------------

bool LoadWindow(const char* window, Optional<HWND> parent, bool modal);
void DestroyWindowUnit(const char* window);
HWND GetWindowHandle(Unit& unit);
LRESULT SendUnitMessage(Unit& unit, UINT message, WPARAM wparam, LPARAM lparam);
[[noreturn]] void EndProgram(int exit_code);
void DelayWithEvents(std::int32_t ms);

// Runs fn on the GUI thread and returns when it has run (in order, between
// handlers). From the GUI thread itself it runs at once.
void RunOnGuiThread(const std::function<void()>& fn);

// --- start-up, used by the program's start routine -----------------------------------

void StartRunTime();
bool LoadStartupWindow(const char* window);
void RegisterExitRoutine(void (*routine)());
void RunMessageLoop();
// The process entry: calls the program's StartProgram, then the exit list, then ends.
int RunProgram();

// --- fatal run-time error ---------------------------------------------------------------

// Shows the run time's error box naming what failed and ends the process with -1,
// without the exit list. Tests install a hook in place of the box: a hook that
// returns still ends the process with -1; one that throws lets a test go on. A null
// hook restores the box.
[[noreturn]] void FatalError(const Text& what);
void SetFatalErrorHook(void (*hook)(const Text& what));

// --- DLL functions, bound by name at their first call ------------------------------------

// Loads the library by full path (never by search) and finds the function; null
// when either fails.
FARPROC FindDllFunction(const Text& dll_path, const char* function);
// As FindDllFunction, but a failure is a fatal run-time error.
FARPROC BindDllFunction(const Text& dll_path, const char* function);
// The library itself, loaded the same way: a full path is loaded from that file, its
// own dependencies looked up beside it and in System32; a bare name such as
// "user32.dll" comes from System32 only. Null on failure, never a search elsewhere.
HMODULE LoadDllByFullPath(const Text& dll_path);

// Restricts where Windows looks for DLLs named without a path, for the rest of the
// process, to System32 and the folders the program adds, and takes the current
// folder out of the search. The start routine calls it before anything else.
void RestrictDllSearchPath();

}  // namespace runtime

// The program's start routine, which the run time calls once on the GUI thread.
int StartProgram();

namespace runtime {

// Self-registration from the file that defines a handler, a form or a unit kind:
//   static runtime::HandlerRegistration on_click("OnCloseButtonClick", &OnCloseButtonClick);
// The wizard and kit libraries are linked whole, so these objects always run; the
// registries behind them are function-local statics, safe at static initialisation.
struct HandlerRegistration {
  HandlerRegistration(const char* name, Handler handler) { RegisterHandler(name, handler); }
  HandlerRegistration(const char* name, QueryHandler handler) { RegisterQueryHandler(name, handler); }
};
struct WindowFormRegistration {
  explicit WindowFormRegistration(const WindowForm* form) { RegisterWindowForm(form); }
};
struct UnitFactoryRegistration {
  UnitFactoryRegistration(UnitKind kind, UnitFactory factory) { RegisterUnitFactory(kind, factory); }
};

}  // namespace runtime
