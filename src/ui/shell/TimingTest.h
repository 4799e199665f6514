#pragma once

#include <QObject>
#include <QString>

class TempoModel;

// An unattended measuring run, driven by environment variables, of how well picture, drawing and
// sound line up: opens SCR_SYNC_TEST's file, applies the settings of the further SCR_SYNC_
// variables, plays once or in cycles, writes the probe and video logs and quits with status 0.
class TimingTest : public QObject {
    Q_OBJECT

public:
    // Starts the run when SCR_SYNC_TEST is set; returns whether it did.
    static bool startIfAsked(TempoModel& model, QObject* parent);

    TimingTest(TempoModel& model, const QString& path, QObject* parent = nullptr);

private:
    void begin();
    void singleRun();
    void cycle(int index, int count);
    void finish();
    double seconds() const;

    TempoModel& m_model;
};
