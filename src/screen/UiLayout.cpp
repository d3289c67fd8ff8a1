// Laying out each canvas's elements on the screen and hit-testing clicks.
#include "screen/UiLayout.h"

#include "screen/AdsOverlay.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace bw::screen {

namespace {

// Sizes of laid-out elements, in canvas units.
constexpr double kCellWidth = 420;
constexpr double kCellHeight = 120;
constexpr double kGap = 16;
constexpr double kBarHeight = 36;
constexpr double kBadge = 0.45;  // of the button's height

bool isWidget(const GameObject& o)
{
    return o.getComponent<Button>() != nullptr || o.getComponent<Slider>() != nullptr;
}

constexpr double kTitleSize = 52;    // the first title line of a panel, canvas units
constexpr double kLineSize = 34;     // the lines after it
constexpr double kLabelShare = 0.4;  // of the button's height
constexpr double kLabelMax = 40;
constexpr double kMinTextPixels = 11;  // the smallest text drawn, in screen pixels

bool upperAligned(TextAnchor a)
{
    return a == TextAnchor::UpperLeft || a == TextAnchor::UpperCenter || a == TextAnchor::UpperRight;
}

// The engine's default look, which the layout may restyle, property by property.
const Text kDefaultText;
bool defaultSize(const Text& t) { return t.fontSize == kDefaultText.fontSize; }
bool defaultColor(const Text& t) { return t.color == kDefaultText.color; }
bool defaultAlignment(const Text& t) { return t.alignment == kDefaultText.alignment; }

// A text's look in canvas units before scaling: its own, with the layout's
// size (units), colour and alignment where it keeps the defaults.
TextLook styled(const Text& t, double size, TextAnchor alignment, Color ink = {1, 1, 1, 1})
{
    return {defaultSize(t) ? size : std::max(1, t.fontSize), defaultColor(t) ? ink : t.color,
            defaultAlignment(t) ? alignment : t.alignment};
}

// The layout's text colour on a panel: white, or near-black where the panel
// is a light flat colour that white would vanish on.
Color inkOn(const GameObject& panel)
{
    const Image* image = panel.getComponent<Image>();
    if (image == nullptr || !image->enabled() || image->texture) return {1, 1, 1, 1};
    const Color& c = image->color;
    const double luminance = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    return c.a > 0.5 && luminance > 0.6 ? Color{0.1, 0.1, 0.12, 1} : Color{1, 1, 1, 1};
}

// A title line's height: its font size with some leading, times the lines
// it wraps to at about half an em per character.
double titleHeight(const std::string& s, double size, double widthUnits)
{
    const double perLine = std::max(1.0, std::floor(widthUnits / (0.55 * size)));
    double lines = 0;
    std::size_t start = 0;
    do {
        const std::size_t end = s.find('\n', start);
        const std::size_t len = (end == std::string::npos ? s.size() : end) - start;
        lines += std::max(1.0, std::ceil(static_cast<double>(len) / perLine));
        start = end == std::string::npos ? std::string::npos : end + 1;
    } while (start != std::string::npos);
    return lines * size * 1.3 + 8;
}

UiRect placed(const RectTransform& rt, const UiRect& parent, double s)
{
    const double px = parent.x + rt.anchor.x * parent.width + rt.anchoredPosition.x * s;
    const double py = parent.y + rt.anchor.y * parent.height + rt.anchoredPosition.y * s;
    return {px - rt.pivot.x * rt.size.x * s, py - rt.pivot.y * rt.size.y * s, rt.size.x * s, rt.size.y * s};
}

class Layout {
public:
    Layout(std::vector<UiItem>& out, double scale, int order, double screenWidth, double screenHeight)
        : out_(out), scale_(scale), order_(order), screenWidth_(screenWidth), screenHeight_(screenHeight),
          corner_(bannerRect(sdk::AdSize::standard(), sdk::AdPosition::TopLeft, screenWidth, screenHeight))
    {
    }

    // look: the text's look in canvas units, when the object has a Text.
    void visit(const GameObject& o, const UiRect& rect, std::optional<TextLook> look = std::nullopt)
    {
        UiItem item{&o, rect, scale_, order_, {}};
        if (const Text* t = o.getComponent<Text>()) {
            TextLook l = look.value_or(TextLook{static_cast<double>(t->fontSize), t->color, t->alignment});
            // However small its box, a text stays legible.
            l.size = std::max(l.size * scale_, kMinTextPixels);
            item.text = l;
        }
        out_.push_back(item);
        std::vector<const GameObject*> shown;
        for (const ObjRef c : o.children())
            if (const GameObject* child = c.tryGet(); child != nullptr && child->activeInHierarchy()) shown.push_back(child);
        if (isWidget(o))
            widgetChildren(shown, rect);
        else
            panelChildren(o, shown, rect);
    }

private:
    void widgetChildren(const std::vector<const GameObject*>& children, const UiRect& rect)
    {
        for (const GameObject* c : children) {
            if (const auto* rt = c->getComponent<RectTransform>()) {
                visit(*c, placed(*rt, rect, scale_));
            } else if (c->getComponent<Image>() != nullptr && c->childCount() == 0 && c->getComponent<Text>() == nullptr) {
                const double side = rect.height * kBadge;
                visit(*c, {rect.x + rect.width - side * 0.75, rect.y + rect.height - side * 0.75, side, side});
            } else if (const Text* t = c->getComponent<Text>()) {
                const double units = std::min(kLabelMax, rect.height / scale_ * kLabelShare);
                visit(*c, rect, styled(*t, units, TextAnchor::MiddleCenter));
            } else {
                visit(*c, rect);
            }
        }
    }

    void panelChildren(const GameObject& panel, const std::vector<const GameObject*>& children, const UiRect& rect)
    {
        const bool isCanvas = panel.getComponent<Canvas>() != nullptr;
        const GameObject* parent = panel.parent().tryGet();
        // A panel laid out in another panel's grid cell (a profile card) packs its parts tighter.
        const bool nested = !isCanvas && parent != nullptr && parent->getComponent<Canvas>() == nullptr;
        const double s = scale_;
        const double gap = nested ? kGap / 4 : kGap;
        const double titleSize = nested ? std::min(kLineSize, rect.height / s * 0.3) : kTitleSize;
        const double lineSize = nested ? titleSize : kLineSize;
        double top = rect.y + rect.height - gap * s;
        int titles = 0;
        std::vector<const GameObject*> cells, bars;
        for (const GameObject* c : children) {
            if (const auto* rt = c->getComponent<RectTransform>()) {
                visit(*c, placed(*rt, rect, s));
                continue;
            }
            const Text* text = c->getComponent<Text>();
            if (text != nullptr && !isWidget(*c)) {
                const TextLook look =
                    styled(*text, titles++ == 0 ? titleSize : lineSize, TextAnchor::UpperCenter, inkOn(panel));
                if (upperAligned(look.alignment)) {
                    // A line at the top of the screen keeps clear of the corner banner slots.
                    double x0 = rect.x + gap * s, x1 = rect.x + rect.width - gap * s;
                    if (top > screenHeight_ - corner_.height) {
                        const double l = std::max(x0, corner_.width + gap * s);
                        const double r = std::min(x1, screenWidth_ - corner_.width - gap * s);
                        if (r - l > (x1 - x0) / 4) x0 = l, x1 = r;
                    }
                    const double h = titleHeight(text->shown(), look.size, (x1 - x0) / s) * s;
                    visit(*c, {x0, top - h, x1 - x0, h}, look);
                    top -= h;
                } else {
                    visit(*c, {rect.x + gap * s, rect.y + gap * s, rect.width - 2 * gap * s, rect.height - 2 * gap * s},
                          look);
                }
            } else if (c->getComponent<Slider>() != nullptr) {
                bars.push_back(c);
            } else if (isCanvas && c->getComponent<Image>() != nullptr && c->childCount() == 0) {
                visit(*c, rect);
            } else if (isCanvas && !isWidget(*c)) {
                visit(*c, rect);  // a panel of the canvas covers the screen
            } else {
                cells.push_back(c);
            }
        }
        double bottom = rect.y + gap * s;
        for (const GameObject* b : bars) {
            const double w = rect.width * 0.6;
            visit(*b, {rect.x + (rect.width - w) / 2, bottom, w, kBarHeight * s});
            bottom += (kBarHeight + gap) * s;
        }
        // The grid keeps room for the hidden buttons after the last shown cell
        // (a Save that comes up once a choice is made), so one coming up
        // never moves the others under the pointer.
        int trailingHidden = 0;
        for (const ObjRef c : panel.children()) {
            const GameObject* child = c.tryGet();
            if (child == nullptr) continue;
            if (std::find(cells.begin(), cells.end(), child) != cells.end())
                trailingHidden = 0;
            else if (!child->activeSelf() && child->getComponent<Button>() != nullptr &&
                     child->getComponent<RectTransform>() == nullptr)
                ++trailingHidden;
        }
        grid(cells, static_cast<int>(cells.size()) + trailingHidden,
             {rect.x, bottom, rect.width, std::max(0.0, top - bottom)}, gap);
    }

    // Lays the cells out in reading order in a grid shaped for `slots` cells.
    void grid(const std::vector<const GameObject*>& cells, int slots, const UiRect& area, double gap)
    {
        if (cells.empty()) return;
        const int n = std::max(slots, static_cast<int>(cells.size()));
        const double s = scale_;
        // As many columns as keep the cells near their usual shape in this area:
        // a tall panel stacks its buttons, a wide strip puts them side by side.
        const double across = area.width / (kCellWidth * s), down = std::max(area.height / (kCellHeight * s), 1e-9);
        const int cols = std::clamp(static_cast<int>(std::lround(std::sqrt(n * across / down))), 1, std::min(n, 4));
        const int rows = (n + cols - 1) / cols;
        const double cellW = std::min(kCellWidth * s, (area.width - gap * s * (cols + 1)) / cols);
        const double cellH = std::min(kCellHeight * s, (area.height - gap * s * (rows - 1)) / rows);
        if (cellW <= 0 || cellH <= 0) {
            for (const GameObject* c : cells) visit(*c, {area.x, area.y, 0, 0});
            return;
        }
        const double totalW = cols * cellW + (cols - 1) * gap * s;
        const double totalH = rows * cellH + (rows - 1) * gap * s;
        const double left = area.x + (area.width - totalW) / 2;
        const double top = area.y + (area.height + totalH) / 2;
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            const int r = i / cols, c = i % cols;
            visit(*cells[i], {left + c * (cellW + gap * s), top - (r + 1) * cellH - r * gap * s, cellW, cellH});
        }
    }

    std::vector<UiItem>& out_;
    double scale_;
    int order_;
    double screenWidth_, screenHeight_;
    UiRect corner_;  // the top-left banner slot; the top-right one mirrors it
};

}  // namespace

std::vector<UiItem> layoutCanvases(const World& world, double screenWidth, double screenHeight)
{
    std::vector<const Canvas*> canvases;
    for (const Canvas* canvas : world.findObjectsOfType<Canvas>()) {
        if (!canvas->enabled() || canvas->renderMode == RenderMode::WorldSpace) continue;
        // A canvas inside another is laid out as part of the outer one.
        bool nested = false;
        for (const GameObject* p = canvas->gameObject().parent().tryGet(); p != nullptr; p = p->parent().tryGet())
            if (p->getComponent<Canvas>() != nullptr) nested = true;
        if (!nested) canvases.push_back(canvas);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiItem> out;
    for (const Canvas* canvas : canvases) {
        const GameObject& o = canvas->gameObject();
        const CanvasSpace space = canvasSpaceOf(o, screenWidth, screenHeight);
        Layout(out, space.scale > 0 ? space.scale : 1, canvas->sortingOrder, screenWidth, screenHeight)
            .visit(o, {0, 0, screenWidth, screenHeight});
    }
    return out;
}

Button* buttonAt(const World& world, double screenWidth, double screenHeight, double x, double y)
{
    const std::vector<UiItem> items = layoutCanvases(world, screenWidth, screenHeight);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Button* button = it->object->getComponent<Button>();
        if (button != nullptr && button->enabled() && button->interactable && it->rect.contains(x, y)) return button;
    }
    return nullptr;
}

bool clickAt(const World& world, double screenWidth, double screenHeight, double x, double y)
{
    Button* button = buttonAt(world, screenWidth, screenHeight, x, y);
    return button != nullptr && button->press();
}

std::optional<UiVec2> centreOf(const World& world, double screenWidth, double screenHeight, const GameObject& object)
{
    for (const UiItem& item : layoutCanvases(world, screenWidth, screenHeight))
        if (item.object == &object) return UiVec2{item.rect.x + item.rect.width / 2, item.rect.y + item.rect.height / 2};
    return std::nullopt;
}

}  // namespace bw::screen
