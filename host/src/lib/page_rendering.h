#pragma once

#include <string>

namespace zarvel {

// How the web view draws the page: composited through the graphics card, or
// on the processor.
enum class PageRendering { Accelerated, Processor };

// The drawing this machine does best. Composited drawing needs a graphics
// render node (`renderD*` in `render_nodes_dir`, /dev/dri): without one, GL is
// a software rasterizer, and drawing each frame through it costs many times
// what drawing on the processor does (a key press in a long document took
// 21 ms to show instead of 6). `requested` is the user's choice ("gpu" or
// "cpu"); anything else leaves it to the machine.
PageRendering choose_page_rendering(const std::string& render_nodes_dir, const char* requested);

}  // namespace zarvel
