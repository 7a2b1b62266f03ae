// One run at a time for a handler whose run slides or waits: its delays and the
// archiver's message loop dispatch clicks, and a second click on the same button
// would otherwise run the whole handler again inside the first.
#pragma once

namespace wizard {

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
