#pragma once

#include <QWidget>

#include <functional>

// What the editor hands the mouse view on every refresh: the song and window it draws, and where
// each decision goes. Positions are seconds or fractions of the song.
struct WaveformMouseSurface {
    double duration = 0;
    double zoom = 1;
    // The visible window's left edge, read at the moment it is needed.
    std::function<double()> left = [] { return 0.0; };
    double start = 0; // loop start marker
    double end = 0;   // loop end marker
    // The time the editor shows (the heard position, or the scrub preview).
    std::function<double()> playhead = [] { return 0.0; };
    std::function<void(double fraction)> previewSeek = [](double) {};
    std::function<void(double fraction)> commitSeek = [](double) {};
    // A passage drawn with the mouse, earlier bound first.
    std::function<void(double from, double to)> onMarquee = [](double, double) {};
    std::function<void(double scroll)> onPan = [](double) {};
    std::function<void(double fraction)> onStart = [](double) {};
    std::function<void(double fraction)> onEnd = [](double) {};
    std::function<void(double factor)> onZoom = [](double) {};
    // Where a marker or a passage end dragged to `seconds` lands (the nearest beat while snapping
    // is on); a drag with Shift held is not snapped.
    std::function<double(double seconds)> snap = [](double seconds) { return seconds; };
};

// A transparent layer over the waveform panel (waveform over a 20-point scrub strip) that reads
// every gesture: click to seek, drag the scrub handle, drag a loop marker, draw a passage, pan a
// zoomed view (lower half, Alt or middle button, horizontal scrolling) and zoom (Ctrl-scroll,
// pinch). Dragged markers and passage ends go through the surface's snap unless Shift is held.
// It changes nothing itself; each decision goes to a callback of the surface.
class WaveformMouseView : public QWidget {
    Q_OBJECT

public:
    // What the current press drags.
    enum class DragTarget {
        none,
        seek,      // the scrub handle
        pan,       // the zoomed view
        panOrSeek, // a click seeks, a drag pans
        start,     // the loop start marker
        end,       // the loop end marker
        marquee,   // a click seeks, a drag draws a passage
    };

    explicit WaveformMouseView(QWidget* parent = nullptr);

    // Takes the editor's current values and callbacks.
    void refresh(const WaveformMouseSurface& surface);

    // The song fraction under x, within the visible window.
    double fraction(double x) const;

    DragTarget target() const { return m_target; }

    // The pointer over each region: crosshair where a drag selects, an open hand where it pans,
    // the arrow on the scrub strip.
    Qt::CursorShape cursorShapeAt(QPointF position) const;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool hasSong() const { return m_surface.duration > 0 && width() > 0; }
    double playheadX(double time) const;
    double handleDistance(double markerTime) const;
    DragTarget waveformTarget(QPointF position, Qt::KeyboardModifiers modifiers, bool panButton) const;
    // The scrub handle follows the pointer by the offset at which it was grabbed, inside the view.
    double gripped(double x) const;
    void drag(double x, Qt::KeyboardModifiers modifiers);
    void updateCursor();

    WaveformMouseSurface m_surface;
    Qt::MouseButton m_button = Qt::NoButton;
    bool m_dragged = false;
    DragTarget m_target = DragTarget::none;
    double m_downX = 0;
    double m_initialScroll = 0;
    double m_initialTime = 0;
    double m_anchorTime = 0;
    double m_gripOffset = 0;
};
