#pragma once

#include <QObject>

#include <stop_token>

// SIGINT (Ctrl+C) and SIGTERM ask lorvane-cli's running work to stop instead of killing the
// program on the spot, so that it ends within a moment having removed what it had begun to write.
// A second signal kills the program as usual. One per process, on the main thread.
class InterruptSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers the first time it is called.
    static InterruptSignals& instance();

    // Asks to stop once a signal has come; the work of a command takes it along.
    std::stop_token token() const { return m_stop.get_token(); }
    // True from the moment a signal arrives, a little before the stop is asked for.
    bool received() const;
    // How a program ended by the signal exits: 128 and the signal's number.
    int exitStatus() const;

Q_SIGNALS:
    // On the main thread, as soon as the event loop gets to it: event loops waiting for work quit.
    void interrupted();

private:
    InterruptSignals();
    void watch();

    std::stop_source m_stop;
};
