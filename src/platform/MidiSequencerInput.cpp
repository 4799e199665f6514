/*
 * Reads note-ons and control changes from an ALSA sequencer port on a background thread and emits
 * them as signals on the thread the object lives in. start() makes the wake descriptor and
 * launches run(), which opens the port, publishes its address and then polls ALSA's descriptors
 * together with the wake descriptor. Events pass through eventOf() and are queued to the object's
 * event loop. The destructor writes to the wake descriptor and joins the thread.
 */
#include "platform/MidiSequencerInput.h"

#include <alsa/asoundlib.h>

#include <QMetaObject>
#include <QPointer>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

namespace {

// ALSA prints its own errors on the standard error; the input reports one line of its own instead.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// ALSA counts channels from 0 and MidiEvent from 1, so ALSA channel 9 becomes 10. Event types
// other than the two handled here give nullopt and are skipped by run().
std::optional<MidiEvent> eventOf(const snd_seq_event_t& event) {
    switch (event.type) {
    case SND_SEQ_EVENT_NOTEON:
        if (event.data.note.velocity == 0)
            return std::nullopt;
        return MidiEvent{MidiEvent::Kind::noteOn, event.data.note.channel + 1, event.data.note.note,
                         event.data.note.velocity};
    case SND_SEQ_EVENT_CONTROLLER:
        return MidiEvent{MidiEvent::Kind::controlChange, int(event.data.control.channel) + 1,
                         int(event.data.control.param), int(event.data.control.value)};
    default:
        return std::nullopt;
    }
}

} // namespace

MidiSequencerInput::MidiSequencerInput(QObject* parent) : QObject(parent) {
    // Queued signal connections store their arguments by metatype, so the type has to be
    // registered.
    qRegisterMetaType<MidiEvent>();
}

MidiSequencerInput::~MidiSequencerInput() {
    if (m_thread.joinable()) {
        // run() polls without a timeout. An eventfd takes an eight-byte count, and a non-zero one
        // makes it readable, which ends the poll so that the join can return.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    // Closed after the join, because run() polls this descriptor until it ends.
    if (m_wake >= 0)
        ::close(m_wake);
}

void MidiSequencerInput::start() {
    if (m_thread.joinable())
        return;
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0) {
        Q_EMIT unavailable(QStringLiteral("MIDI input is off: no event descriptor."));
        return;
    }
    m_thread = std::thread([this] { run(); });
}

void MidiSequencerInput::run() {
    const QPointer<MidiSequencerInput> self(this);
    // Queues the call on the object's own thread, so signals are not emitted from the reading
    // thread.
    const auto post = [self](auto&& deliver) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, deliver] {
                if (self)
                    deliver(*self);
            },
            Qt::QueuedConnection);
    };
    snd_lib_error_set_handler(quietAlsaErrors);
    snd_seq_t* sequencer = nullptr;
    if (const int failed = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
        failed < 0) {
        const QString reason = QStringLiteral("MIDI input is off: no ALSA sequencer (%1).")
                                   .arg(QString::fromUtf8(snd_strerror(failed)));
        post([reason](MidiSequencerInput& input) { Q_EMIT input.unavailable(reason); });
        return;
    }
    snd_seq_set_client_name(sequencer, "Lorvane");
    const int port =
        snd_seq_create_simple_port(sequencer, "Lorvane", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        const QString reason = QStringLiteral("MIDI input is off: no sequencer port (%1).")
                                   .arg(QString::fromUtf8(snd_strerror(port)));
        snd_seq_close(sequencer);
        post([reason](MidiSequencerInput& input) { Q_EMIT input.unavailable(reason); });
        return;
    }
    // The address is stored before `opened` is posted, so a slot connected to it reads the real
    // numbers and not -1.
    m_client = snd_seq_client_id(sequencer);
    m_port = port;
    post([](MidiSequencerInput& input) { Q_EMIT input.opened(); });

    const int count = snd_seq_poll_descriptors_count(sequencer, POLLIN);
    // One entry more than ALSA needs: the last is the wake descriptor, which the loop checks
    // through back().
    std::vector<pollfd> descriptors(std::size_t(count) + 1);
    snd_seq_poll_descriptors(sequencer, descriptors.data(), unsigned(count), POLLIN);
    descriptors.back() = {m_wake, POLLIN, 0};
    for (;;) {
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0 && errno != EINTR)
            break;
        if (descriptors.back().revents & POLLIN)
            break;
        snd_seq_event_t* event = nullptr;
        // One wake-up may stand for several events, so read until none is left. The sequencer is
        // opened nonblocking, so an empty queue returns an error here instead of holding up the
        // check of the wake descriptor.
        while (snd_seq_event_input(sequencer, &event) >= 0 && event) {
            if (const auto midi = eventOf(*event))
                post([midi = *midi](MidiSequencerInput& input) { Q_EMIT input.received(midi); });
        }
    }
    snd_seq_close(sequencer);
}
