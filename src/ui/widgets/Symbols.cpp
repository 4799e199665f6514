/*
 * Turns symbol names into pixmaps and icons of one colour. A name is looked up in a fixed table,
 * which leads to either a theme icon or a bundled SVG, and the uncoloured source is kept in a
 * hash. pixmap() paints that source, floods its shape with the colour and stores the result in
 * Qt's pixmap cache; icon() wraps the same path in an engine that asks for a pixmap at the size
 * needed. The hash has no lock, so calls belong on the GUI thread.
 */
#include "ui/widgets/Symbols.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <utility>

// The icons live in this static library's resources, which are not registered on their own.
// (Outside every namespace, as resource initialisers must be.)
static bool registerBundledIcons() {
    Q_INIT_RESOURCE(icons);
    return true;
}

namespace {

// Symbol name → freedesktop icon name; an empty name means only the bundled drawing exists.
const QList<std::pair<QString, QString>>& table() {
    static const QList<std::pair<QString, QString>> symbols = {
        {QStringLiteral("arrow.down.circle"), QString()},
        {QStringLiteral("arrow.left.and.right"), QString()},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen-symbolic")},
        {QStringLiteral("backward.end.fill"), QStringLiteral("media-skip-backward-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("pan-end-symbolic")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("document-open-recent-symbolic")},
        {QStringLiteral("film"), QStringLiteral("video-x-generic-symbolic")},
        {QStringLiteral("film.stack"), QString()},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("open-menu-symbolic")},
        {QStringLiteral("metronome"), QString()},
        {QStringLiteral("minus"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("minus.magnifyingglass"), QStringLiteral("zoom-out-symbolic")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic-symbolic")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause-symbolic")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start-symbolic")},
        {QStringLiteral("play.rectangle"), QString()},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in-symbolic")},
        {QStringLiteral("repeat"), QStringLiteral("media-playlist-repeat-symbolic")},
        {QStringLiteral("slider.horizontal.3"), QString()},
        {QStringLiteral("speaker.slash.fill"), QStringLiteral("audio-volume-muted-symbolic")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("audio-volume-high-symbolic")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-send-symbolic")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop-symbolic")},
        {QStringLiteral("tuningfork"), QString()},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic")},
    };
    return symbols;
}

// Null means an unknown name, while a pointer to an empty string means a known symbol without a
// theme icon. The pointer stays valid because it leads into the static table, which is not changed
// after it is built.
const QString* findFreedesktopName(const QString& symbol) {
    for (const auto& [name, freedesktop] : table())
        if (name == symbol)
            return &freedesktop;
    return nullptr;
}

// The uncoloured source of a symbol, looked up once.
QIcon sourceIcon(const QString& symbol) {
    // The choice between theme icon and bundled drawing is made once per name and holds for the
    // rest of the run, even if the theme changes later.
    static QHash<QString, QIcon> sources;
    const auto cached = sources.constFind(symbol);
    if (cached != sources.constEnd())
        return *cached;
    QIcon icon;
    if (const QString* freedesktop = findFreedesktopName(symbol)) {
        if (!freedesktop->isEmpty() && QIcon::hasThemeIcon(*freedesktop)) {
            icon = QIcon::fromTheme(*freedesktop);
        } else {
            // The local static registers the resources once, when a bundled drawing is first
            // needed. This has to come before the icon is made, because its ":/icons/" path is
            // found only in registered resources.
            [[maybe_unused]] static const bool registered = registerBundledIcons();
            icon = QIcon(QStringLiteral(":/icons/%1.svg").arg(symbol));
        }
    }
    // An unknown name is stored too, as a null icon, so the table is not searched for it again.
    sources.insert(symbol, icon);
    return icon;
}

// Draws a symbol in one colour at any size the icon is asked for.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(QString symbol, QColor colour)
        : m_symbol(std::move(symbol)), m_colour(std::move(colour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        QColor colour = m_colour;
        // Fading scales the alpha the colour already has: an opaque colour drops to 0.4, a
        // half-transparent one to 0.2.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.4f);
        return Symbols::pixmap(m_symbol, qMin(size.width(), size.height()), colour, scale);
    }

    QIconEngine* clone() const override { return new TintedIconEngine(m_symbol, m_colour); }

private:
    QString m_symbol;
    QColor m_colour;
};

} // namespace

namespace Symbols {

QStringList names() {
    QStringList all;
    for (const auto& entry : table())
        all.append(entry.first);
    return all;
}

QString freedesktopName(const QString& symbol) {
    const QString* name = findFreedesktopName(symbol);
    return name ? *name : QString();
}

QPixmap pixmap(const QString& symbol, int size, const QColor& colour, qreal devicePixelRatio) {
    // The size is in logical pixels: 25 at a ratio of 1.5 is 37.5, drawn as 38 real pixels.
    const int pixels = qRound(size * devicePixelRatio);
    // The ratio is part of the key beside the pixel count: size 20 at ratio 2 and size 40 at ratio
    // 1 both have 40 pixels, but their pixmaps differ in logical size.
    const QString key =
        QStringLiteral("symbol:%1:%2:%3:%4").arg(symbol).arg(pixels).arg(colour.rgba()).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QIcon source = sourceIcon(symbol);
    if (source.isNull() || pixels <= 0)
        return QPixmap();
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    source.paint(&painter, image.rect());
    // SourceIn keeps the alpha already in the image and replaces its colour, so the fill shows
    // only where the symbol was painted and its soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    // The painter has to let go of the image before the image is moved from.
    painter.end();
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

int boxSize(qreal fontSize) {
    // Halves round away from zero: 16 gives 20, 13 gives 16 (from 16.25) and 14 gives 18 (from
    // 17.5).
    return int(std::lround(fontSize * 1.25));
}

QIcon icon(const QString& symbol, const QColor& colour) {
    // The QIcon takes ownership of the engine.
    return QIcon(new TintedIconEngine(symbol, colour));
}

} // namespace Symbols
