// The web build's link opener: the page opens the link in a new tab, with no
// way back to the game's page from it.
#include "platform/services/BrowserLink.h"

#ifdef __EMSCRIPTEN__
#include "platform/runtime/Log.h"

#include <emscripten.h>

// 1 when the tab opened, 0 when the browser refused (a pop-up blocker), -1
// outside a page.
EM_JS(int, bw_open_link_in_page, (const char* url), {
    if (typeof window === "undefined" || !window.open) return -1;
    var tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});

namespace bw {

void openLinkInBrowser(const std::string& url)
{
    const int opened = bw_open_link_in_page(url.c_str());
    if (opened == 0) log().errorf("Application: the browser did not open '{}' (a pop-up blocker?)", url);
    if (opened < 0) log().errorf("Application: could not open '{}': no page to open links from", url);
}

}  // namespace bw
#endif
