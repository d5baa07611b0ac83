/*
 * Chooses how the page is drawn: an exact "gpu" or "cpu" wins without reading the directory,
 * otherwise the presence of a render node decides.
 */
#include "lib/page_rendering.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace zarvel {

namespace {

bool has_render_node(const std::string& dir) {
  std::error_code error;
  std::filesystem::directory_iterator entries(dir, error);
  // A missing or unreadable directory counts as having no render node, which leads to drawing on
  // the processor.
  if (error) return false;
  for (const auto& entry : entries) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

PageRendering choose_page_rendering(const std::string& render_nodes_dir, const char* requested) {
  const std::string_view choice = requested ? requested : "";
  if (choice == "gpu") return PageRendering::Accelerated;
  if (choice == "cpu") return PageRendering::Processor;
  return has_render_node(render_nodes_dir) ? PageRendering::Accelerated : PageRendering::Processor;
}

}  // namespace zarvel
