/*
 * Decides whether an address may go to the system's handler, and in what form. openable_url
 * refuses control characters first, then compares the result of scheme_of with the three accepted
 * schemes. A mailto address is rebuilt by without_attachments, while http and https addresses come
 * back unchanged.
 */
#include "lib/openable_url.h"

#include <string_view>

namespace zarvel {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The scheme before the first ":", lower-cased, or empty when there is none.
std::string scheme_of(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    const char c = lower(url[i]);
    const bool letter = c >= 'a' && c <= 'z';
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    // The first character must be a letter; digits, "+", "-" and "." may follow. "1http:"
    // therefore yields an empty scheme, which openable_url refuses.
    if (!letter && (i == 0 || !other)) return {};
    scheme += c;
  }
  return scheme;
}

// A parameter name percent-decoded and lower-cased, for comparison.
std::string decoded_name(std::string_view name) {
  std::string text;
  for (size_t i = 0; i < name.size(); ++i) {
    // "%41ttach" becomes "attach": 4 * 16 + 1 is 65, "A", then lower-cased. A "%" without two hex
    // digits after it stays as it is.
    if (name[i] == '%' && i + 2 < name.size()) {
      const int high = hex_value(name[i + 1]);
      const int low = hex_value(name[i + 2]);
      if (high >= 0 && low >= 0) {
        text += lower(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    text += lower(name[i]);
  }
  return text;
}

// "mailto:x?subject=hi&Attach=/f#p" becomes "mailto:x?subject=hi#p". Kept parameters are copied
// undecoded, empty ones vanish, and the "?" goes too when nothing is kept.
std::string without_attachments(const std::string& url) {
  const size_t query = url.find('?');
  if (query == std::string::npos) return url;
  const size_t fragment = url.find('#', query);
  const size_t end = fragment == std::string::npos ? url.size() : fragment;
  const std::string_view params(url.data() + query + 1, end - query - 1);
  std::string kept;
  size_t start = 0;
  while (start <= params.size()) {
    size_t stop = params.find('&', start);
    if (stop == std::string_view::npos) stop = params.size();
    const std::string_view param = params.substr(start, stop - start);
    const std::string_view name = param.substr(0, param.find('='));
    if (!param.empty() && decoded_name(name).rfind("attach", 0) != 0) {
      if (!kept.empty()) kept += '&';
      kept += param;
    }
    // After the last parameter this is one past the size, which ends the loop.
    start = stop + 1;
  }
  std::string out = url.substr(0, query);
  if (!kept.empty()) out += "?" + kept;
  if (fragment != std::string::npos) out += url.substr(fragment);
  return out;
}

}  // namespace

OpenableUrl openable_url(const std::string& url) {
  // Unsigned, so that UTF-8 bytes above 0x7f are not negative and taken for control characters.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) {
      return {std::nullopt, "an address with control characters is not opened"};
    }
  }
  const std::string scheme = scheme_of(url);
  if (scheme != "http" && scheme != "https" && scheme != "mailto") {
    return {std::nullopt, "only http, https and mailto addresses are opened: " + url};
  }
  return {scheme == "mailto" ? without_attachments(url) : url, {}};
}

}  // namespace zarvel
