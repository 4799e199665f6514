#pragma once

#include "platform/MidiEvent.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// The ALSA sequencer input port "Lorvane", which any MIDI device or program can be connected to.
// The sequencer is opened, and read, on a thread of its own, so that the main thread never waits
// for it; events arrive on the thread that made the input. Without a sequencer (no sound card, a
// container) the input says so once and stays silent.
class MidiSequencerInput : public QObject {
    Q_OBJECT

public:
    explicit MidiSequencerInput(QObject* parent = nullptr);
    // Stops reading and closes the port.
    ~MidiSequencerInput() override;

    // Opens the port in the background; `opened` or `unavailable` follows.
    void start();

    // The port's sequencer address once opened, for connecting to it; -1 before.
    int client() const { return m_client.load(); }
    int port() const { return m_port.load(); }

Q_SIGNALS:
    void opened();
    // The one line telling why there is no MIDI input.
    void unavailable(const QString& reason);
    void received(const MidiEvent& event);

private:
    void run();

    std::atomic<int> m_client{-1};
    std::atomic<int> m_port{-1};
    // Written to wake the reading thread when it is to end.
    int m_wake = -1;
    std::thread m_thread;
};
