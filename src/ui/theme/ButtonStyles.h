#pragma once

class QWidget;

// How a button or tool button looks; the application's style sheet draws each.
enum class ButtonStyle {
    // A light translucent button with a border.
    Bordered,
    // Filled with the accent colour, white label.
    Prominent,
    // Filled black at 60 % opacity, for buttons over a picture.
    ProminentDark,
    // No chrome, only the label.
    Borderless,
};

enum class ControlSize { Small, Regular, Large };

namespace ButtonStyles {

void setStyle(QWidget* button, ButtonStyle style);
void setControlSize(QWidget* button, ControlSize size);

} // namespace ButtonStyles
