// The waveform's moving layer, the part redrawn on every display frame while a song plays: its
// paint time at 1200 × 150 points for a 10-minute song at zoom 1, 32 and 1024, against painting
// the well alone into the same image.

#include "analysis/WaveformPeaks.h"
#include "bench/BenchSupport.h"
#include "engine/SongAnalysis.h"
#include "ui/waveform/WaveformDrawing.h"
#include "ui/waveform/WaveformGeometry.h"
#include "ui/waveform/WaveformPeakLayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr double width = 1200;
constexpr double songSeconds = 600;
constexpr int framesPerRun = 100;

// Peaks like music's: a beat every half second over a slowly swelling level, with noise.
QVector<float> songPeaks() {
    QVector<float> peaks(SongAnalysis::waveformColumns);
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> jitter(0.0f, 0.25f);
    for (qsizetype i = 0; i < peaks.size(); ++i) {
        const double t = songSeconds * double(i) / double(peaks.size());
        const double swell = 0.45 + 0.35 * std::sin(t / 40);
        const double beat = std::exp(-8 * std::fmod(t, 0.5));
        peaks[i] = float(std::min(swell * (0.4 + 0.6 * beat) + jitter(noise), 1.0));
    }
    return peaks;
}

double secondsPerFrame(const std::function<void()>& frame) {
    return Bench::fastestSeconds(5,
                                 [&] {
                                     for (int i = 0; i < framesPerRun; ++i)
                                         frame();
                                 }) /
           framesPerRun;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    Bench::isolate();

    std::printf("bench/waveform: the moving layer at %.0f x %.0f points, a 10-minute song\n", width,
                WaveformGeometry::waveformHeight);
    const QVector<float> detailed = songPeaks();
    const QVector<float> overview = reducePeaks(detailed, SongAnalysis::overviewFactor);

    QImage image(int(width), int(WaveformGeometry::waveformHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double well = secondsPerFrame([&] {
        QPainter painter(&image);
        WaveformDrawing::paintWell(painter, width);
    });

    for (const double zoom : {1.0, 32.0, 1024.0}) {
        // The window around the song's middle, playhead and a selected passage inside it.
        const double span = 1 / zoom;
        const double left = 0.5 - span / 2;
        MovingLayerScene scene;
        scene.width = width;
        scene.height = WaveformGeometry::waveformHeight;
        scene.duration = songSeconds;
        scene.zoom = zoom;
        scene.left = left;
        scene.shownTime = songSeconds * (left + span * 0.6);
        scene.loopStart = songSeconds * (left + span * 0.3);
        scene.loopEnd = songSeconds * (left + span * 0.7);
        scene.selectPassage = true;
        scene.hasSelectedPassage = true;
        const PeakDrawing::Window window{width, WaveformGeometry::waveformHeight, span, left};
        WaveformPeakLayer peakLayer;
        const auto frame = [&] {
            QPainter painter(&image);
            WaveformDrawing::paintWell(painter, width);
            scene.peaks = peakLayer.image(detailed, overview, window, image.devicePixelRatio());
            WaveformDrawing::paintMovingLayer(painter, scene);
        };
        // While the song plays the window stays put and only the playhead moves.
        const double playing = secondsPerFrame(frame);
        // Panning or zooming draws the peaks afresh.
        const double moved = secondsPerFrame([&] {
            peakLayer.invalidate();
            frame();
        });
        char what[80];
        std::snprintf(what, sizeof what, "zoom %.0f, playing: well + moving layer vs well", zoom);
        std::printf("%-52s %7.3f ms vs %6.3f ms  ratio %5.1fx  (goal <= 2 ms a frame)\n", what, playing * 1e3,
                    well * 1e3, playing / well);
        std::snprintf(what, sizeof what, "zoom %.0f, window moved: the same, peaks redrawn", zoom);
        std::printf("%-52s %7.3f ms vs %6.3f ms  ratio %5.1fx\n", what, moved * 1e3, well * 1e3,
                    moved / well);
    }
    return 0;
}
