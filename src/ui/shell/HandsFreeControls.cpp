#include "ui/shell/HandsFreeControls.h"

#include "ui/shell/AfterFirstPaint.h"
#include "ui/shell/AppIdentity.h"
#include "ui/shell/ContentView.h"
#include "ui/widgets/AppCommand.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMainWindow>
#include <QSettings>

namespace {

// The hooks hold plain references, so the window and the view must outlive the service that calls
// them.
MprisHooks mprisHooks(QMainWindow& window, ContentView& view) {
    MprisHooks hooks;
    hooks.togglePlayback = [&view] { view.togglePlayback(); };
    hooks.raise = [&window] {
        // showNormal brings back a minimised window, raise puts it on top and activateWindow asks
        // for the keyboard focus.
        window.showNormal();
        window.raise();
        window.activateWindow();
    };
    // After the call has been answered.
    hooks.quit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    hooks.desktopEntry = AppIdentity::appId;
    return hooks;
}

} // namespace

HandsFreeControls::HandsFreeControls(QMainWindow& window, ContentView& view)
    : QObject(&window), m_window(window), m_shortcuts(window),
      m_mpris(view.model(), mprisHooks(window, view)) {
    QSettings settings;
    m_shortcuts.load(settings);
    m_bindings.load(settings);
    connect(&m_shortcuts, &CustomShortcuts::triggered, &view, &ContentView::runPracticeAction);
    connect(&m_bindings, &MidiBindings::triggered, &view, &ContentView::runPracticeAction);
    connect(&m_midi, &MidiSequencerInput::received, &m_bindings, &MidiBindings::handle);
    connect(&m_midi, &MidiSequencerInput::unavailable, this,
            [](const QString& reason) { qInfo("%s", qPrintable(reason)); });
    // Opening the sequencer and joining the session bus wait for the window to be on the screen.
    AfterFirstPaint::run(window, *this, [this] {
        m_midi.start();
        m_mpris.registerOn(QDBusConnection::sessionBus());
    });

    connect(&AppCommand::notification(), &AppCommandNotification::posted, this,
            [this](const QString& object) {
                // The notification carries every posted command, so the others are passed over
                // here.
                if (AppCommand::from(object) == AppCommand(AppCommand::keyboardAndPedal))
                    showDialog();
            });
}

HandsFreeControls::~HandsFreeControls() {
    // The dialog works on the shortcuts and bindings held here, and as another child of the window
    // it would otherwise outlive them when the window closes with it open.
    delete m_dialog;
}

void HandsFreeControls::showDialog() {
    // The dialog deletes itself when closed, which turns the QPointer null, and the next call
    // builds a new one. While it is open, a further call only brings it to the front.
    if (!m_dialog) {
        m_dialog = new KeyboardPedalDialog(m_shortcuts, m_bindings, &m_window);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}
