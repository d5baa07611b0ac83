#pragma once

#include <optional>
#include <string>

#include "core/json.h"

namespace zarvel::gtk {

// End-to-end tests cannot click a native dialog. When the harness names a file
// in ZARVEL_TEST_DIALOG_ANSWERS, every file dialog takes the file's first line
// as its answer instead of opening: a path is chosen, an empty line or
// "<cancel>" cancels, and a missing answer cancels too, so a test never hangs
// on a real dialog. Each request is also appended as one JSON line to the same
// file name plus ".requests", so tests can see what was asked. Without the
// variable nothing here is active.
class DialogAnswers {
 public:
  // Reads the variable once; inert when it is unset or empty.
  static DialogAnswers from_environment();

  bool active() const { return !file_.empty(); }

  // Records the request and takes the next answer: a path, or nullopt for cancel.
  std::optional<std::string> answer(const Json& request);

 private:
  std::string file_;
};

}  // namespace zarvel::gtk
