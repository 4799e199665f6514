#pragma once

#include <QObject>

// The waveform's zoom and scroll. The main window owns it so that it survives rebuilding the
// editor; it is reset to the whole song whenever another file is opened.
//
// All positions are fractions of the song. The visible window spans 1 ÷ zoom and starts at the
// left edge scroll × (1 − 1 ÷ zoom), so scroll 0 shows the song start and 1 the song end.
class WaveformViewport : public QObject {
    Q_OBJECT
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(double scroll READ scroll WRITE setScroll NOTIFY scrollChanged)

public:
    static constexpr double minimumZoom = 1;
    static constexpr double maximumZoom = 1024;

    using QObject::QObject;

    double zoom() const { return m_zoom; }
    // Stores the value as given; the editor keeps it within 1…1024.
    void setZoom(double zoom);
    double scroll() const { return m_scroll; }
    void setScroll(double scroll);
    // Sets the zoom, then the scroll.
    void set(double zoom, double scroll);

    // The visible part of the song, 1 ÷ zoom.
    double span() const { return 1 / m_zoom; }
    // The fraction of the song at the view's left edge.
    double leftEdge() const { return m_scroll * (1 - 1 / m_zoom); }

    // The scroll that centres `fraction` in the window at `zoom`, as far as the song's ends allow;
    // 0 at zoom 1 or below.
    static double scrollCentring(double fraction, double zoom);

Q_SIGNALS:
    void zoomChanged();
    void scrollChanged();

private:
    double m_zoom = 1;
    double m_scroll = 0;
};
