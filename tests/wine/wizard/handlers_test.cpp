// Every handler the two windows' forms name is registered: the run time binds an
// unknown name to nothing, so a misspelt name would leave a button dead in silence.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/runtime/internal.h"
#include "wizard/core/forms.h"

namespace {

using runtime::EventBinding;
using runtime::EventKind;

void ExpectRegistered(const char* window, const char* control, const EventBinding& binding) {
  ASSERT_NE(binding.handler, nullptr) << window << " " << control;
  // "Can be closed" wants an answer; every other event a plain handler.
  if (binding.event == EventKind::CanBeClosed) {
    EXPECT_NE(runtime::detail::FindQueryHandler(binding.handler), nullptr) << window << " " << binding.handler;
  } else {
    EXPECT_NE(runtime::detail::FindHandler(binding.handler), nullptr)
        << window << " " << control << " " << binding.handler;
  }
}

TEST(FormHandlers, EveryHandlerTheFormsBindIsRegistered) {
  std::set<std::string> bound;
  for (const runtime::WindowForm* form : {&wizard::StartupWindowForm(), &wizard::MainWindowForm()}) {
    for (const EventBinding& binding : form->events) {
      ExpectRegistered(form->name, "(window)", binding);
      bound.insert(binding.handler);
    }
    for (const runtime::ControlForm& control : form->controls) {
      for (const EventBinding& binding : control.events) {
        ExpectRegistered(form->name, control.name, binding);
        bound.insert(binding.handler);
      }
    }
  }
  // The forms do bind the wizard's handlers: both windows' events, the buttons of the
  // four pages, the title strip, the timers.
  for (const char* name : {"OnStartupWindowCreated", "OnMainWindowCreated", "OnMainWindowQueryClose",
                           "OnCloseButtonClick", "OnFinishButtonClick", "OnSpinnerPauseTimer"}) {
    EXPECT_EQ(bound.count(name), 1u) << name;
  }
}

}  // namespace
