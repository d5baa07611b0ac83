#pragma once

namespace zarvel {

inline constexpr const char* kProductName = "Zarvel";
inline constexpr const char* kProductVersion = "0.10.0";
// Keys single-instance detection over the session bus.
inline constexpr const char* kApplicationId = "app.zarvel.Zarvel";

// The page is served from the host's own scheme; nothing loads from outside
// the executable except images over https.
inline constexpr const char* kUiScheme = "zarvel";
inline constexpr const char* kUiOrigin = "zarvel://app";
inline constexpr const char* kUiEntry = "zarvel://app/index.html";
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https:; font-src 'self' data:; connect-src 'self' blob:";

inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
inline constexpr int kWindowMinWidth = 640;
inline constexpr int kWindowMinHeight = 400;

// The exit status of every start-up failure.
inline constexpr int kStartupFailureStatus = 101;

}  // namespace zarvel
