/*
 * Answers file dialogs from a text file used as a queue: each call, when active, logs the request,
 * then removes the first line and returns it.
 */
#include "gtk/dialog_answers.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zarvel::gtk {
namespace {

constexpr const char* kAnswersVariable = "ZARVEL_TEST_DIALOG_ANSWERS";
constexpr const char* kCancel = "<cancel>";

}  // namespace

DialogAnswers DialogAnswers::from_environment() {
  DialogAnswers answers;
  if (const char* file = std::getenv(kAnswersVariable)) answers.file_ = file;
  return answers;
}

std::optional<std::string> DialogAnswers::answer(const Json& request) {
  if (!active()) return std::nullopt;
  std::ofstream(file_ + ".requests", std::ios::app) << to_wire(request) << '\n';

  std::ifstream in(file_);
  std::string first;
  if (!std::getline(in, first)) return std::nullopt;
  std::stringstream rest;
  rest << in.rdbuf();
  in.close();
  // Writes back all but the line just taken: from the lines "a", "" and "b", three calls give a,
  // cancel and b.
  std::ofstream(file_, std::ios::trunc) << rest.str();

  // A file with CRLF line ends leaves a carriage return that would become part of the path.
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (first.empty() || first == kCancel) return std::nullopt;
  return first;
}

}  // namespace zarvel::gtk
