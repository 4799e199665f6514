/*
 * Compares DeferredStandardIconStyle with the Fusion style it wraps: its icons must look and
 * measure the same, yet the wrapped style is asked for one only when the icon is first used. The
 * first test sets the deferred icons against those of a second, plain Fusion; the second counts
 * the requests that reach the wrapped style.
 */
#include "ui/theme/DeferredStandardIconStyle.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Fusion, counting the standard icons asked of it.
class CountingFusion : public QProxyStyle {
public:
    CountingFusion() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const override {
        ++asked;
        return QProxyStyle::standardIcon(pixmap, option, widget);
    }

    // Mutable because standardIcon is const in QStyle.
    mutable int asked = 0;
};

// Starts from a transparent image, so comparing two results compares the icon's alpha as well as
// its colours.
QImage painted(const QIcon& icon, int side, QIcon::Mode mode) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
    return image;
}

} // namespace

TEST(DeferredStandardIconStyle, DrawsEachStandardIconAsTheStyleItWrapsDoes) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    DeferredStandardIconStyle deferred(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStyle::StandardPixmap pixmaps[] = {
        QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_DialogOkButton, QStyle::SP_MessageBoxWarning, QStyle::SP_TitleBarCloseButton,
    };
    for (const QStyle::StandardPixmap pixmap : pixmaps) {
        SCOPED_TRACE(pixmap);
        const QIcon expected = fusion->standardIcon(pixmap);
        const QIcon icon = deferred.standardIcon(pixmap);
        EXPECT_EQ(icon.isNull(), expected.isNull());
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
        for (const int side : {8, 16, 32}) {
            EXPECT_EQ(icon.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)));
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                // At a ratio of 2.0 a side of 16 asks for up to 32 pixels, so high-density screens
                // are covered too.
                EXPECT_EQ(icon.pixmap(QSize(side, side), 2.0, mode).toImage(),
                          expected.pixmap(QSize(side, side), 2.0, mode).toImage());
                EXPECT_EQ(painted(icon, side, mode), painted(expected, side, mode));
            }
        }
    }
}

TEST(DeferredStandardIconStyle, AsksTheWrappedStyleOnceAndOnlyWhenTheIconIsFirstUsed) {
    auto* counting = new CountingFusion;
    DeferredStandardIconStyle deferred(counting);

    const QIcon icon = deferred.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon copy = icon;
    EXPECT_EQ(counting->asked, 0);
    // The copy is painted, not the original, and in two sizes and modes: copies share a single
    // request.
    painted(copy, 16, QIcon::Normal);
    painted(copy, 32, QIcon::Disabled);
    EXPECT_EQ(counting->asked, 1);

    // An icon asked with an option, which describes the caller's state of the moment, is read at once.
    QStyleOption option;
    // The icon returned is dropped unpainted, so the count can only rise from 1 to 2 within this
    // call.
    deferred.standardIcon(QStyle::SP_DialogOkButton, &option);
    EXPECT_EQ(counting->asked, 2);
}
