// The practice model's export: the save dialog and the status line on the main thread, the
// render and conversion on a worker.

#include "engine/MainThread.h"
#include "engine/PracticeExport.h"
#include "engine/TempoModel.h"
#include "platform/AudioOutput.h"
#include "platform/BackgroundWork.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

void TempoModel::exportAudio() {
    if (m_sourceURL.isEmpty() || m_openedURL.isEmpty() || !m_panels.saveExport)
        return;
    ExportPassage passage;
    if ((m_loopEnabled || selectedPassage()) && m_loopEnd > m_loopStart && m_panels.chooseExportPassage) {
        const auto chosen = m_panels.chooseExportPassage();
        if (!chosen)
            return;
        passage = *chosen;
    }
    const auto chosen =
        m_panels.saveExport(PracticeExport::proposedName(m_openedURL, m_targetBPM, m_semitones));
    if (!chosen || chosen->isEmpty())
        return;
    const auto format = PracticeExport::format(*chosen);
    if (!format) {
        setStatus(PracticeExport::formatRefusal());
        return;
    }
    stop();
    ++m_exportsRunning;
    refreshBusy();
    setStatus(QStringLiteral("Exporting ") + format->toUpper() + QStringLiteral("…"));

    // Taken now: changing the tempo or key while the export runs does not change it.
    PracticeExport::Job job = PracticeExport::practiceJob(
        *this, *chosen, *format, passage.loopOnly ? std::optional<int>(passage.repeats) : std::nullopt);
    const std::unique_ptr<AudioOutput> output = m_outputFactory ? m_outputFactory() : AudioOutput::create();
    if (output)
        job.render.deviceFormat = output->deviceFormat();

    const quint64 load = m_latestLoad;
    const QPointer<TempoModel> model(this);
    backgroundWork().start([job, model, load, cancel = m_cancelWork.get_token()] {
        const Result<void> outcome = PracticeExport::write(job, cancel);
        onMainThread(model, [outcome, destination = job.destination, load](TempoModel& m) {
            m.finishExport(outcome, destination, load);
        });
    });
}

void TempoModel::finishExport(const Result<void>& outcome, const QString& destination, quint64 load) {
    --m_exportsRunning;
    // A song loaded since then has the status line now.
    if (load == m_latestLoad)
        setStatus(outcome ? QStringLiteral("Exported: ") + QFileInfo(destination).fileName()
                          : QStringLiteral("Export failed: ") + outcome.error().description());
    refreshBusy();
}
