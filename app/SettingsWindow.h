#pragma once

#include "sound/ToneSettings.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QVBoxLayout;
class TfrmMain;

// The settings window of the keypad: the tone settings (the tone set, level,
// twist, tone length, pause between tones, the sound output among the
// server's sinks), a Play key that dials a test number with what is chosen,
// and Save, which writes the settings file and keeps them. Closing it without
// saving puts back what was in use. A window of the program: transient for
// the keypad, off the taskbar, used by keyboard alone as well as by mouse.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(TfrmMain *keypad);

    // Shows it with the settings in use, in front, with the focus.
    void open() override;
    void reject() override;

    // What Play dials: every key once.
    static constexpr char TestNumber[] = "123456789*0#";

private:
    void showSettings(const ToneSettings &settings);
    ToneSettings chosen() const;
    void fillOutputs(const QString &current);
    void enableStandardOnly();
    void play();
    void save();
    void use(const ToneSettings &settings);

    TfrmMain *m_keypad;
    QComboBox *m_set;
    QDoubleSpinBox *m_level;
    QDoubleSpinBox *m_twist;
    QDoubleSpinBox *m_toneMs;
    QSpinBox *m_pauseMs;
    QComboBox *m_output;
    QLabel *m_problem;
    // The settings of the program that are not about tones go here, below
    // the tones (a check box each).
    QVBoxLayout *m_general;
    ToneSettings m_before;
    bool m_tried = false;
};

// Opens the settings window of the keypad, made on first use.
void openSettingsWindow(TfrmMain *keypad);
