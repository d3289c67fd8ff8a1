#pragma once
// The privacy screen of the first launch: the policy text with a link to
// the full policy, and the accept button that goes on to the main menu.
#include "platform/runtime/Script.h"

#include <string>

namespace bw {

class Privacy : public Script {
public:
    ObjRef BlackPanel;    // cover shown while the screen opens
    ObjRef PrivacyPanel;  // the policy text with its buttons
    ObjRef LoadingPanel;  // shown after acceptance
    std::string PrivacyPolicyURL;  // the maker's privacy-policy page

    void onStart() override;

    // The policy link.
    void Privacy_Policy();
    // Accept: on to the main menu.
    void LoadGame();

    static void bind(Binder<Privacy>& b);

private:
    Routine LoadPrivacy();
    Routine GameLaunch();
};

}  // namespace bw
