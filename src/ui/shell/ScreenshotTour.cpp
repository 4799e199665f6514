#include "ui/shell/ScreenshotTour.h"

#include "downloads/VideoSite.h"
#include "engine/TempoModel.h"
#include "ui/controls/ChordsList.h"
#include "ui/controls/PracticeControls.h"
#include "ui/controls/SoundControls.h"
#include "ui/controls/SpeedTrainerControls.h"
#include "ui/controls/TempoControls.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/LorvaneApp.h"
#include "ui/widgets/DisclosureGroup.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {

// The widget with the sheets shown over it, which grab() leaves out as windows of their own: each
// is drawn in the middle of the widget, where it opens, with a hairline border.
QPixmap withSheets(QWidget& widget) {
    QPixmap picture = widget.grab();
    QPainter painter(&picture);
    for (QDialog* sheet : widget.findChildren<QDialog*>()) {
        if (!sheet->isVisible())
            continue;
        const QRect frame(
            QPoint((widget.width() - sheet->width()) / 2, (widget.height() - sheet->height()) / 2),
            sheet->size());
        painter.drawPixmap(frame.topLeft(), sheet->grab());
        painter.setPen(QColor(255, 255, 255, 40));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    return picture;
}

// The sheet's web page is in once it has a title of its own (until then the title is its address).
bool showsItsPage(const QDialog* sheet) {
    for (const QWidget* child : sheet ? sheet->findChildren<QWidget*>() : QList<QWidget*>())
        if (QLatin1String(child->metaObject()->className()) == QLatin1String("QWebEngineView")) {
            const QString title = child->property("title").toString();
            return !title.isEmpty() && !title.contains(QLatin1String("://"));
        }
    return false;
}

// Each step runs on a tick of its own once it is ready, so layouts settle between steps.
class Tour : public QObject {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    Tour(QMainWindow& window, QString folder)
        : QObject(&window), m_window(window), m_folder(std::move(folder)) {
        connect(&m_ticks, &QTimer::timeout, this, &Tour::tick);
        m_ticks.start(200);
    }

    void then(std::function<void()> act) {
        m_steps.append({[] { return true; }, std::move(act)});
    }
    void when(std::function<bool()> ready) {
        m_steps.append({std::move(ready), [] {}});
    }

    void resize(int width, int height) {
        then([this, width, height] { m_window.resize(width, height); });
    }

    // `widget` names what to photograph when the step comes.
    void photograph(std::function<QWidget*()> widget, const QString& name) {
        then([this, widget = std::move(widget), name] {
            const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
            withSheets(*widget()).save(path);
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
        });
    }

    // The window at its default size and at its smallest, where the content is 980 × 700.
    void photographWindow(const QString& name) {
        resize(1200, 900);
        photograph([this] { return &m_window; }, name + QStringLiteral("-1200x900"));
        resize(980, 700);
        photograph([this] { return &m_window; }, name + QStringLiteral("-980x700"));
    }

private:
    void tick() {
        if (m_steps.isEmpty()) {
            QCoreApplication::exit(0);
            return;
        }
        if (!m_steps.first().ready())
            return;
        m_steps.takeFirst().act();
    }

    QMainWindow& m_window;
    QString m_folder;
    QList<Step> m_steps;
    QTimer m_ticks;
};

} // namespace

namespace ScreenshotTour {

bool startIfAsked(QMainWindow& window, const QString& songPath) {
    const QString folder = qEnvironmentVariable("LORVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    ContentView* content = LorvaneApp::contentOf(window);
    auto* tour = new Tour(window, folder);

    tour->photographWindow(QStringLiteral("start"));
    tour->then([content] { content->setDropTargeted(true); });
    tour->photographWindow(QStringLiteral("start-drop"));
    tour->then([content] { content->setDropTargeted(false); });
    if (songPath.isEmpty())
        return true;

    tour->then([content, songPath] { content->openLocation(QUrl::fromLocalFile(songPath)); });
    tour->when([content] { return !content->model().busy(); });
    tour->photographWindow(QStringLiteral("editor"));
    tour->then([content] {
        content->practiceControls()->setAdvancedTempo(true);
        content->practiceControls()->setAdvancedPitch(true);
    });
    tour->photographWindow(QStringLiteral("controls"));
    tour->photograph([content] { return content->practiceControls(); }, QStringLiteral("controls-column"));
    tour->then([content] {
        content->practiceControls()->setAdvancedTempo(false);
        content->practiceControls()->setAdvancedPitch(false);
        content->practiceControls()->sound()->group()->setExpanded(true);
        SoundSettings sound;
        sound.focus = SoundSettings::Focus::bass;
        sound.focusAmount = 0.8;
        sound.lowerCentre = 0.5;
        content->model().setSound(sound);
    });
    tour->photograph([content] { return content->practiceControls(); }, QStringLiteral("controls-sound"));
    tour->then([content] {
        content->practiceControls()->sound()->group()->setExpanded(false);
        content->model().setSound({});
    });

    // The waveform zoomed in on a selected passage, both markers and the playhead in view, and the
    // picture zoomed into a box.
    tour->then([content] {
        TempoModel& model = content->model();
        model.setPassage(model.duration() * 0.40, model.duration() * 0.46);
        model.setPlayhead(model.duration() * 0.44);
        const double zoom = 8;
        content->waveformView().set(zoom, (0.43 - 0.5 / zoom) / (1 - 1 / zoom));
        model.video().setZoom(QRectF(0.30, 0.35, 0.40, 0.40));
    });
    tour->photographWindow(QStringLiteral("zoomed"));

    // Three named sections, the second one chosen: their bands over the waveform and their list.
    tour->then([content] {
        TempoModel& model = content->model();
        model.video().setZoom(std::nullopt);
        content->waveformView().set(1, 0);
        const double duration = model.duration();
        for (const auto& [from, to, name] : {std::tuple{0.05, 0.25, QStringLiteral("Intro")},
                                             std::tuple{0.30, 0.55, QStringLiteral("Verse — walking bass")},
                                             std::tuple{0.60, 0.90, QStringLiteral("Solo")}}) {
            model.setPassage(duration * from, duration * to);
            model.renameSection(model.addSection(0, duration), name);
        }
        model.selectSection(1);
    });
    tour->photographWindow(QStringLiteral("sections"));
    tour->photograph([content] { return content->practiceControls(); }, QStringLiteral("sections-column"));

    // Once the beats and chords are found: four bars looped from a third of the way in, zoomed in
    // so that the beats show, two semitones up, with the loop's chords listed.
    tour->when([content] { return !content->model().findingBeatsAndChords(); });
    tour->then([content] {
        TempoModel& model = content->model();
        model.loopBars(4, model.duration() * 0.3);
        model.setSemitones(2);
        model.updatePitch();
        const double zoom = 6;
        const double middle = (model.loopStart() + model.loopEnd()) / 2 / model.duration();
        content->waveformView().set(zoom, std::clamp((middle - 0.5 / zoom) / (1 - 1 / zoom), 0.0, 1.0));
        content->practiceControls()->chords()->group()->setExpanded(true);
    });
    tour->photographWindow(QStringLiteral("beats"));
    tour->photograph([content] { return content->practiceControls(); }, QStringLiteral("beats-column"));
    tour->then([content] {
        content->model().setSemitones(0);
        content->model().updatePitch();
        content->practiceControls()->chords()->group()->setExpanded(false);
    });

    // The speed trainer switched on, over the tempo controls.
    tour->then([content] {
        // From 70 %, 4 % more after every four passes, up to 100 %.
        content->model().setSpeedTrainer({true, 70, 4, 4, 100});
        content->practiceControls()->tempo()->trainer()->group()->setExpanded(true);
    });
    tour->photograph([content] { return content->practiceControls(); }, QStringLiteral("trainer-column"));

    // The download sheet over the editor, with a search made and a video picked.
    tour->then([content] {
        DownloadSheetState& sheet = content->downloadSheet().state();
        sheet.setSearchText(QStringLiteral("autumn leaves lesson"));
        sheet.setSubmittedSearch(sheet.searchText());
        sheet.setSelectedYouTubeVideo(
            QStringLiteral("https://%1/watch?v=LeSsOn_0001").arg(VideoSite::current().webHost));
        content->setShowYouTube(true);
    });
    tour->when([content] { return showsItsPage(content->downloadSheet().sheet()); });
    tour->photographWindow(QStringLiteral("sheet"));
    return true;
}

} // namespace ScreenshotTour
