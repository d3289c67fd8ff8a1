// The front end's factory: the one a binary linked with the window code set,
// or the window module's, loaded the first time a screen is made.
#include "app/FrontEnd.h"

#include "app/ContentFolder.h"
#include "app/WindowModule.h"

namespace bw {

namespace {

FrontEndFactory gFactory = nullptr;

}  // namespace

FrontEnd::~FrontEnd() = default;

void setFrontEndFactory(FrontEndFactory factory)
{
    gFactory = factory;
}

std::unique_ptr<FrontEnd> openFrontEnd(GameSession& session, const FrontEndOptions& options)
{
    if (gFactory == nullptr) gFactory = loadWindowModule(windowModulePlaces(currentExecutable()));
    return gFactory(session, options);
}

}  // namespace bw
