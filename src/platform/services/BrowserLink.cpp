// The web build's link opener. Until the page offers a way to open links,
// a link is logged as not opened.
#include "platform/services/BrowserLink.h"

#ifdef __EMSCRIPTEN__
#include "platform/runtime/Log.h"

namespace bw {

void openLinkInBrowser(const std::string& url)
{
    log().errorf("Application: could not open '{}': this build has no browser to open links in", url);
}

}  // namespace bw
#endif
