#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// Carries every posted command to every subscriber, on the thread that posts it (menus post on
// the main thread). The object is the command's raw value text; there is nothing else.
class AppCommandNotification : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void posted(const QString& object);
};

// A menu command on its way to the window that carries it out.
class AppCommand {
public:
    enum Value {
        openSong,
        searchYouTube,
        exportAudio,
        savePicture,
        playPause,
        returnToStart,
        toggleLoop,
        zoomIn,
        zoomOut,
        zoomFit,
        addSection,
        updateSection,
        loopOneBar,
        loopTwoBars,
        loopFourBars,
        loopEightBars,
        keyboardAndPedal
    };

    constexpr AppCommand(Value value) : m_value(value) {}

    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const AppCommand&) const = default;

    // The command's name, which is also its text on the notification.
    QString rawValue() const;
    // The menu item's key, also named in the help texts of the buttons doing the same; empty when
    // the command has none.
    QKeySequence shortcut() const;
    // How many bars a "Loop Bars" command loops; none for the other commands.
    std::optional<int> barCount() const;

    // Posts the command, synchronously, to every subscriber of notification().
    void send() const;
    // The command a notification's object names; nothing for any other text (letter case counts).
    static std::optional<AppCommand> from(const QString& object);
    // Every command, in menu order.
    static const std::array<Value, 17>& all();
    // The one process-wide notification every command travels on.
    static AppCommandNotification& notification();

private:
    Value m_value;
};

// The choices of "Loop Bars", in menu order, for the Playback menu and the editor's toolbar.
namespace LoopBarsChoices {

inline constexpr std::array<AppCommand, 4> commands = {AppCommand::loopOneBar, AppCommand::loopTwoBars,
                                                       AppCommand::loopFourBars, AppCommand::loopEightBars};

// "1 Bar", "2 Bars", …
QString title(AppCommand command);

} // namespace LoopBarsChoices
