#pragma once
// Opening a link in the web build, which cannot start programs: the page the
// game runs in opens it. Application calls it there, for links it accepted.
#include <string>

namespace bw {

void openLinkInBrowser(const std::string& url);

}  // namespace bw
