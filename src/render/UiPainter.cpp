// Painting the laid-out elements and the ads with Dear ImGui's draw list.
#include "render/UiPainter.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#ifndef BUSWAY_FONT_FILE
#define BUSWAY_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace bw::render {

namespace {

const Color kButtonPlate{0.13, 0.45, 0.80, 1};
const Color kBarBack{0.12, 0.12, 0.14, 0.85};
const Color kBarFill{0.25, 0.75, 0.35, 1};
const Color kBannerFill{0.96, 0.84, 0.30, 1};
const Color kAdBack{0.06, 0.06, 0.09, 1};

// Dimming scales red, green and blue but not alpha, so a dimmed element darkens without turning
// see-through. A blue of 0.80 dimmed by 0.45 is 0.36, which packs as 92. The clamp keeps each
// channel within its own byte.
ImU32 colour(const Color& c, double dim = 1)
{
    const auto ch = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return IM_COL32(ch(c.r * dim), ch(c.g * dim), ch(c.b * dim), ch(c.a));
}

// ImGui measures from the top-left, y down.
struct Box {
    ImVec2 min, max;
};
// The flip swaps the vertical edges: a rect's top, y + height, becomes min.y. On a 720 high
// screen, y 100 and height 50 give 570 to 620.
Box toImGui(const UiRect& r, double screenHeight)
{
    return {ImVec2(static_cast<float>(r.x), static_cast<float>(screenHeight - r.y - r.height)),
            ImVec2(static_cast<float>(r.x + r.width), static_cast<float>(screenHeight - r.y))};
}

ImTextureID imguiTexture(unsigned id)
{
    // Widened to pointer size first, since a GL name is narrower than a pointer on 64-bit
    // platforms.
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id));
}

bool dimmed(const GameObject& o)
{
    const Button* b = o.getComponent<Button>();
    const Slider* s = o.getComponent<Slider>();
    return (b != nullptr && !b->interactable) || (s != nullptr && !s->interactable);
}

// Whether any ancestor up to the canvas is a dimmed button (its label dims with it).
bool insideDimmed(const GameObject& o)
{
    // The walk starts at the object itself, so a disabled control dims its own plate as well as
    // the labels below it.
    for (const GameObject* p = &o; p != nullptr; p = p->parent().tryGet())
        if (dimmed(*p)) return true;
    return false;
}

// Works in two passes, because centring or bottom-aligning the block needs the line count before
// the first line is placed. The lines are pointers into text, not copies.
void drawText(ImDrawList& list, ImFont* font, const std::string& text, float size, ImU32 col, const Box& box,
              TextAnchor anchor)
{
    if (text.empty() || size <= 0) return;
    const float width = box.max.x - box.min.x;
    // Split into the lines the box's width wraps the text to.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.c_str();
    const char* end = s + text.size();
    while (s < end) {
        // ImGui takes a scale relative to the font's own size. The wrap width is at least one text
        // size, so a very narrow box still gives it some room.
        const char* lineEnd = font->CalcWordWrapPositionA(size / font->FontSize, s, end, std::max(width, size));
        // Without this step, a wrap position equal to the start would keep the loop from ever
        // ending.
        if (lineEnd == s) lineEnd = s + 1;
        const char* next = lineEnd;
        // Blanks at a break are dropped, but skipping stops just past the first newline, so
        // whatever follows it stays for the next line.
        while (next < end && (*next == ' ' || *next == '\n')) {
            if (*next == '\n') { ++next; break; }
            ++next;
        }
        const char* trimmed = lineEnd;
        if (trimmed > s && trimmed[-1] == '\n') --trimmed;
        lines.emplace_back(s, trimmed);
        s = next;
    }
    const float lineHeight = size * 1.15f;
    const float total = lineHeight * static_cast<float>(lines.size());
    // Relies on the anchors being numbered row by row, three to a row: 5 gives column 2 and row 1,
    // the middle right.
    const int column = static_cast<int>(anchor) % 3;  // left, centre, right
    const int row = static_cast<int>(anchor) / 3;     // upper, middle, lower
    // Nothing is clipped: a block taller than its box spills evenly both ways when centred, and
    // upwards when anchored low.
    float y = row == 0 ? box.min.y : row == 1 ? (box.min.y + box.max.y - total) / 2 : box.max.y - total;
    for (const auto& [a, b] : lines) {
        const float w = font->CalcTextSizeA(size, 1e9f, 0, a, b).x;
        const float x = column == 0 ? box.min.x : column == 1 ? (box.min.x + box.max.x - w) / 2 : box.max.x - w;
        list.AddText(font, size, ImVec2(x, y), col, a, b);
        y += lineHeight;
    }
}

}  // namespace

const char* interfaceFontFile()
{
    return BUSWAY_FONT_FILE;
}

// Items are drawn in the order given, later ones on top. Within an item the image or plate comes
// first, then the slider, then the text.
void UiPainter::paint(const std::vector<screen::UiItem>& items, double screenWidth, double screenHeight)
{
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    for (const screen::UiItem& item : items) {
        const GameObject& o = *item.object;
        const Box box = toImGui(item.rect, screenHeight);
        const double dim = insideDimmed(o) ? 0.45 : 1;
        const Image* image = o.getComponent<Image>();
        if (image != nullptr && image->enabled()) {
            const double fill = image->fillAmount();
            ImVec2 max = box.max;
            // The fill cuts from the right: a box from 100 to 300 filled to 0.25 ends at 150.
            max.x = box.min.x + static_cast<float>((box.max.x - box.min.x) * fill);
            // A flat-colour texture needs no GL lookup; its colour is multiplied into the tint and
            // drawn as a plain rectangle.
            const bool textured = image->texture && (image->texture->placeholder ||
                                                     (!image->texture->file.empty() && !image->texture->color));
            Color tint = image->color;
            if (image->texture && image->texture->color) tint = {tint.r * image->texture->color->r, tint.g * image->texture->color->g,
                                                                 tint.b * image->texture->color->b, tint.a * image->texture->color->a};
            // V runs from 1 to 0 because TextureCache loads files bottom row first. U stops at the
            // fill, so the picture is cropped rather than squeezed.
            if (textured)
                list.AddImage(imguiTexture(textures_.glTexture(image->texture.get())), box.min, max, ImVec2(0, 1),
                              ImVec2(static_cast<float>(fill), 0), colour(tint, dim));
            else
                list.AddRectFilled(box.min, max, colour(tint, dim));
        } else if (const Button* button = o.getComponent<Button>(); button != nullptr && button->enabled()) {
            // Reached only without an enabled image, which would otherwise stand in for the plate.
            list.AddRectFilled(box.min, box.max, colour(kButtonPlate, dim), 8.f * static_cast<float>(item.scale));
        }
        if (const Slider* slider = o.getComponent<Slider>(); slider != nullptr && slider->enabled()) {
            const double range = slider->maxValue - slider->minValue;
            // An empty or reversed range draws a full bar and avoids dividing by zero.
            const double f = range > 0 ? std::clamp((slider->value() - slider->minValue) / range, 0.0, 1.0) : 1.0;
            list.AddRectFilled(box.min, box.max, colour(kBarBack));
            list.AddRectFilled(box.min, ImVec2(box.min.x + static_cast<float>((box.max.x - box.min.x) * f), box.max.y),
                               colour(kBarFill, dim));
        }
        if (const Text* text = o.getComponent<Text>(); text != nullptr && text->enabled())
            drawText(list, font_, text->shown(), static_cast<float>(item.text.size), colour(item.text.color, dim), box,
                     item.text.alignment);
    }
}

// Shares the background list with paint, so the ads cover the interface only when this is called
// after it.
void UiPainter::paintAds(const std::vector<screen::BannerBox>& banners, const std::optional<screen::FullScreenAdView>& ad,
                         double screenWidth, double screenHeight)
{
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    // Sizes grow with the screen but never shrink: 1 up to 720 high, 1.5 at 1080.
    const float unit = static_cast<float>(std::max(1.0, screenHeight / 720.0));
    for (const screen::BannerBox& banner : banners) {
        const Box box = toImGui(banner.rect, screenHeight);
        list.AddRectFilled(box.min, box.max, colour(kBannerFill));
        list.AddRect(box.min, box.max, colour({0.3, 0.25, 0.05, 1}), 0, 0, 2 * unit);
        drawText(list, font_, "Ad: " + banner.slot, 16 * unit, colour({0.15, 0.12, 0.02, 1}), box, TextAnchor::MiddleCenter);
    }
    if (!ad) return;
    const Box screen = toImGui({0, 0, screenWidth, screenHeight}, screenHeight);
    list.AddRectFilled(screen.min, screen.max, colour(kAdBack));
    drawText(list, font_, ad->title, 56 * unit, colour({1, 1, 1, 1}), screen, TextAnchor::MiddleCenter);
    // A band from 10% to 40% of the height, measured from the bottom, which puts the countdown
    // below the centred title.
    const Box lower = toImGui({0, screenHeight * 0.1, screenWidth, screenHeight * 0.3}, screenHeight);
    // Rounded up, so 0.2 seconds left still reads 1.
    drawText(list, font_, fmt::format("Ends in {} s", static_cast<int>(std::ceil(ad->secondsLeft))), 28 * unit,
             colour({0.8, 0.8, 0.85, 1}), lower, TextAnchor::MiddleCenter);
    const Box close = toImGui(ad->closeButton, screenHeight);
    list.AddRectFilled(close.min, close.max, colour({0.85, 0.2, 0.2, 1}), 6 * unit);
    drawText(list, font_, "X", (close.max.y - close.min.y) * 0.7f, colour({1, 1, 1, 1}), close, TextAnchor::MiddleCenter);
}

}  // namespace bw::render
