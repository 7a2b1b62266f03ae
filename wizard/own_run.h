// One run at a time for a handler whose run slides or waits: its delays and the
// archiver's message loop dispatch clicks, and a second click on the same button
// would otherwise run the whole handler again inside the first.
#pragma once

namespace wizard {

// A change of page is under way: a slide started by any button, with what its handler
// does around it (for the install button, the whole run). The buttons that change the
// page share it, so that no slide or run starts inside another one, where its midpoint
// would set a page and mark a step that the outer slide then overrides in part.
inline bool page_change_under_way = false;

// The loading animation is sliding the sidebar and page 1 into place. Page 1's button
// may start the slide to page 2 inside it (the moves add up), but no install run may
// begin there: the sidebar would stay half slid in for as long as the run lasts.
inline bool loading_animation_under_way = false;

// Marks the handler's run as under way for the guard's lifetime, when no run of it
// was under way already:
//   static bool under_way = false;
//   const OwnRun run(under_way);
//   if (!run.Entered()) return;  // a click while its own run goes on does nothing
class OwnRun {
 public:
  explicit OwnRun(bool& under_way) : under_way_(under_way), entered_(!under_way) { under_way_ = true; }
  ~OwnRun() {
    if (entered_) under_way_ = false;
  }
  OwnRun(const OwnRun&) = delete;
  OwnRun& operator=(const OwnRun&) = delete;

  bool Entered() const { return entered_; }

 private:
  bool& under_way_;
  const bool entered_;
};

}  // namespace wizard
