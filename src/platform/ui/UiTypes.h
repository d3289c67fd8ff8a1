#pragma once
// The interface component classes scene files may name.
namespace bw {

// Registers Canvas, CanvasScaler, RectTransform, Text, Button, Slider and
// Image. Calling it again changes nothing.
void registerUiTypes();

}  // namespace bw
