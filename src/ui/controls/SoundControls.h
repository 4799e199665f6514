#pragma once

#include "platform/SoundSettings.h"

#include <QWidget>

#include <functional>

class DisclosureGroup;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class SteppedSlider;
class TempoModel;

// The "Sound" group: the focus band and its amount, "Lower the centre" (not for mono sound, which
// has no centre) and the channels heard. Every control sets the song's sound filters at once.
class SoundControls : public QWidget {
    Q_OBJECT

public:
    explicit SoundControls(TempoModel& model, QWidget* parent = nullptr);

    DisclosureGroup* group() const { return m_group; }
    QAbstractButton* focusButton(SoundSettings::Focus focus) const;
    SteppedSlider* focusAmount() const { return m_focusAmount; }
    SteppedSlider* lowerCentre() const { return m_lowerCentre; }
    QLabel* monoHint() const { return m_monoHint; }
    QAbstractButton* channelsButton(SoundSettings::Channels channels) const;

private:
    QWidget* makeContent();
    void change(const std::function<void(SoundSettings&)>& edit);
    void refresh();

    TempoModel& m_model;
    QButtonGroup* m_focus;
    SteppedSlider* m_focusAmount;
    QLabel* m_focusAmountText;
    SteppedSlider* m_lowerCentre;
    QLabel* m_lowerCentreText;
    QLabel* m_monoHint;
    QButtonGroup* m_channels;
    DisclosureGroup* m_group = nullptr;
};
