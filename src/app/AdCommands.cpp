// The scenario's words for advertisements: "ad watch", "ad close", and the
// conditions "ads shown FORMAT N" and "banner SLOT showing|hidden".
#include "ads/AdsOnScreen.h"
#include "app/ScenarioRegistry.h"
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"

#include <fmt/format.h>

namespace bw {

namespace {

// Turns the script words after "ad", "ads" and "banner" into actions and conditions. addAdCommands
// registers one parser for each; a parser checks its words while the script is being parsed and
// keeps what it learned in a lambda, an AdsShown or a BannerState. The ads themselves are looked
// at only later, when the action runs or the condition is checked, through the context's world.
class AdsShown final : public Condition {
public:
    AdsShown(sdk::AdFormat format, int count) : format_(format), count_(count) {}
    CondResult check(ScenarioContext& context) const override
    {
        // The count must match exactly: after two interstitials "ads shown interstitial 1" does
        // not hold, and the result carries "2" as the value found.
        const int shown = adsShown(context.world(), format_);
        return CondResult::of(shown == count_, std::to_string(shown));
    }
    std::string expectation(bool negated) const override
    {
        return toBe(fmt::format("the count of {} ads shown", sdk::adFormatName(format_)), std::to_string(count_), negated);
    }

private:
    sdk::AdFormat format_;
    int count_;
};

class BannerState final : public Condition {
public:
    BannerState(std::string slot, bool showing) : slot_(std::move(slot)), showing_(showing) {}
    CondResult check(ScenarioContext& context) const override
    {
        const auto state = bannerShowing(context.world(), slot_);
        // The parser accepts any word as a slot, so a misspelt name first surfaces here, as an
        // error and not as a hidden banner.
        if (!state) return CondResult::error(fmt::format("no banner slot '{}'", slot_));
        return CondResult::of(*state == showing_, *state ? "showing" : "hidden");
    }
    std::string expectation(bool negated) const override
    {
        return toBe(fmt::format("banner {}", slot_), showing_ ? "showing" : "hidden", negated);
    }

private:
    std::string slot_;
    bool showing_;
};

}  // namespace

void addAdCommands(ScenarioRegistry& r)
{
    r.addCommand("ad", [](TokenCursor& words, const ScenarioRegistry&) -> Action {
        const Token& what = words.next("'watch' or 'close'");
        if (what.text != "watch" && what.text != "close")
            words.fail(fmt::format("expected 'watch' or 'close', found '{}'", what.text));
        const bool watch = what.text == "watch";
        // Only the bool is captured, because the action runs after parsing has ended and must not
        // refer to the cursor or its tokens.
        return [watch](ScenarioContext& c) {
            const bool acted = watch ? watchCurrentAd(c.world()) : closeCurrentAd(c.world());
            if (!acted)
                ScenarioContext::fail(fmt::format("expected a full-screen ad to {}, found none on screen",
                                                  watch ? "watch" : "close"));
        };
    });
    r.addCondition("ads", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        const Token& shown = words.next("'shown'");
        if (shown.text != "shown") words.fail(fmt::format("expected 'shown', found '{}'", shown.text));
        const Token& format = words.next("an ad format");
        const auto f = sdk::parseAdFormat(format.text);
        // words.fail must not return: f is dereferenced below without another check, as n is.
        if (!f)
            words.fail(fmt::format("'{}' is not one of banner, interstitial, rewarded, rewarded_interstitial, app_open",
                                   format.text));
        const Token& count = words.next("a count");
        const auto n = parseInteger(count.text);
        // Zero is accepted, so "ads shown rewarded 0" can state that no such ad has appeared; -1
        // is refused.
        if (!n || *n < 0) words.fail(fmt::format("expected a count, found '{}'", count.text));
        return std::make_unique<AdsShown>(*f, static_cast<int>(*n));
    });
    r.addCondition("banner", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        const Token& slot = words.next("a banner slot");
        const Token& state = words.next("'showing' or 'hidden'");
        if (state.text != "showing" && state.text != "hidden")
            words.fail(fmt::format("expected 'showing' or 'hidden', found '{}'", state.text));
        // The check above leaves two possible words, so anything but "showing" means "hidden"
        // here.
        return std::make_unique<BannerState>(slot.text, state.text == "showing");
    });
}

}  // namespace bw
