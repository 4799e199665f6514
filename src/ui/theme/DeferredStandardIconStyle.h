#pragma once

#include <QProxyStyle>

// A style whose standard icons are asked of the style they wrap only when first drawn. Qt reads
// such an icon's picture by asking each of its picture plugins whether it can, which loads every
// one of them, and the menu bar asks for its overflow button's icon while it is being made: before
// the window's first paint, for a button that seldom shows.
class DeferredStandardIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
