/*
 * Runs a table of addresses through openable_url. Web and mail addresses come back for opening,
 * mail ones without their attachment parameters, and the rest are refused with a reason.
 */
#include "lib/openable_url.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(OpenableUrl, WebAndMailAddressesOnlyWithoutControlCharactersOrAttachments) {
  struct Case {
    std::string url;
    std::optional<std::string> opened;  // none: refused
  };
  // Parameter names are compared after percent-decoding and without regard to case, so "%61ttach"
  // and "Attachment" are dropped too. If no parameter is left the question mark goes as well,
  // while a fragment such as "#f" stays.
  const Case cases[] = {
      {"https://e.org/a?b=1#c", "https://e.org/a?b=1#c"},
      {"HTTP://E.ORG", "HTTP://E.ORG"},
      {"mailto:a@b.org?subject=hi", "mailto:a@b.org?subject=hi"},
      {"mailto:a@b.org?attach=/etc/passwd", "mailto:a@b.org"},
      {"mailto:a@b.org?subject=x&Attachment=~/.ssh/id_rsa&body=y",
       "mailto:a@b.org?subject=x&body=y"},
      {"mailto:a@b.org?%61ttach=/etc/shadow#f", "mailto:a@b.org#f"},
      {"mailto:a@b.org?attachs=a&attach=b", "mailto:a@b.org"},
      {std::string("http://x\0y", 10), std::nullopt},  // cut at the NUL it would open http://x
      {"https://e.org/\nx", std::nullopt},
      {"https://e.org/\x7f", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"zarvel://app/index.html", std::nullopt},
      {"ms-settings:privacy", std::nullopt},
      {"//e.org", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const OpenableUrl result = openable_url(c.url);
    EXPECT_EQ(result.url, c.opened) << c.url;
    // A reason is present exactly when there is no address to open.
    EXPECT_EQ(result.refusal.empty(), c.opened.has_value()) << c.url;
  }
}

}  // namespace
}  // namespace zarvel
