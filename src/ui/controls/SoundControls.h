#pragma once

#include "platform/SoundSettings.h"

#include <QList>
#include <QWidget>

#include <functional>

class DisclosureGroup;
class QAbstractButton;
class QLabel;
class QPushButton;
class SteppedSlider;
class TempoModel;

// The "Sound" group: the focus band and its amount, "Lower the centre" and the channels heard (for
// stereo songs only: mono has no centre, and surround plays on its own speakers, which a line
// says). Every control sets the song's sound filters at once.
class SoundControls : public QWidget {
    Q_OBJECT

public:
    explicit SoundControls(TempoModel& model, QWidget* parent = nullptr);

    DisclosureGroup* group() const { return m_group; }
    QAbstractButton* focusButton(SoundSettings::Focus focus) const;
    SteppedSlider* focusAmount() const { return m_focusAmount; }
    SteppedSlider* lowerCentre() const { return m_lowerCentre; }
    QLabel* stereoHint() const { return m_stereoHint; }
    QAbstractButton* channelsButton(SoundSettings::Channels channels) const;

private:
    QWidget* makeContent();
    void change(const std::function<void(SoundSettings&)>& edit);
    void refresh();

    TempoModel& m_model;
    QList<QPushButton*> m_focus;
    SteppedSlider* m_focusAmount;
    QLabel* m_focusAmountText;
    SteppedSlider* m_lowerCentre;
    QLabel* m_lowerCentreText;
    QLabel* m_stereoHint;
    QList<QPushButton*> m_channels;
    DisclosureGroup* m_group = nullptr;
};
