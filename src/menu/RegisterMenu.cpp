// Registers the main menu's script classes for scene files.
#include "menu/RegisterMenu.h"

#include "menu/MainMenu.h"

namespace bw {

void registerMenuScripts()
{
    static const bool registered = [] {
        TypeRegistry::get().add<MainMenu>("MainMenu");
        return true;
    }();
    (void)registered;
}

}  // namespace bw
