#include "ui/theme/DeferredStandardIconStyle.h"

#include <QIconEngine>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

// Stands for a style's standard icon and asks the style for it the first time it is needed.
class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(QStyle& style, QStyle::StandardPixmap pixmap, const QWidget* widget)
        // The widget is only handed back to the style, as const; this Qt's QPointer watches
        // non-const objects only.
        : m_style(&style), m_pixmap(pixmap), m_widget(const_cast<QWidget*>(widget)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }

    bool isNull() override { return icon().isNull(); }

    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    const QIcon& icon() {
        if (!m_icon)
            m_icon = m_style ? m_style->standardIcon(m_pixmap, nullptr, m_widget) : QIcon();
        return *m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_pixmap;
    QPointer<QWidget> m_widget;
    std::optional<QIcon> m_icon;
};

} // namespace

QIcon DeferredStandardIconStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                                              const QWidget* widget) const {
    // An option describes its caller's state of the moment, so an icon asked with one is read now.
    if (option)
        return QProxyStyle::standardIcon(pixmap, option, widget);
    return QIcon(new DeferredStandardIcon(*baseStyle(), pixmap, widget));
}
