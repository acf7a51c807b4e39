/*
 * Builds the dialog that edits the tone settings and lets the user hear them before they are kept.
 * Opening copies the settings in use into m_before and into the fields. Play and Save read the
 * fields through chosen() and apply them through use(), to the sound output and the keypad's
 * clips. Play marks them as tried so that reject() can put m_before back, while Save writes the
 * file and makes the new settings the ones to return to.
 */
#include "app/SettingsWindow.h"

#include "app/KeypadDialler.h"
#include "app/ToneChoice.h"
#include "app/mainU.h"
#include "platform/SoundOutput.h"
#include "platform/desktop/WinUser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The box rounds to its decimals: with one decimal, 72.64 is shown and read back as 72.6, so a
// setting can change slightly by passing through the window.
QDoubleSpinBox *numberBox(ToneRange range, double step, int decimals, const QString &suffix)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(range.low, range.high);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    return box;
}

// A row of the form whose label's mnemonic gives the field the focus.
void addRow(QFormLayout *form, const QString &label, QWidget *field)
{
    auto *name = new QLabel(label);
    name->setBuddy(field);
    form->addRow(name, field);
}

// The keypad, as parent, deletes the window; the QPointer then turns null and the next opening
// makes a new one.
QPointer<SettingsWindow> window;

} // namespace

SettingsWindow::SettingsWindow(TfrmMain *keypad) : QDialog(keypad), m_keypad(keypad)
{
    setWindowTitle(QStringLiteral("Voxaline Settings"));
    setObjectName(QStringLiteral("SettingsWindow"));

    m_set = new QComboBox;
    // The order counts: the methods below take index 1 as Standard and do not read the data beside
    // the texts.
    m_set->addItem(QStringLiteral("Recorded (each key's own clip)"), QStringLiteral("recorded"));
    m_set->addItem(QStringLiteral("Standard (made at the standard frequencies)"),
                   QStringLiteral("standard"));
    m_level = numberBox(LevelRange, 0.5, 1, QStringLiteral(" dBFS"));
    m_twist = numberBox(TwistRange, 0.5, 1, QStringLiteral(" dB"));
    m_toneMs = numberBox(ToneMsRange, 1, 1, QStringLiteral(" ms"));
    m_pauseMs = new QSpinBox;
    m_pauseMs->setRange(int(PauseMsRange.low), int(PauseMsRange.high));
    m_pauseMs->setSuffix(QStringLiteral(" ms"));
    m_output = new QComboBox;

    auto *tones = new QGroupBox(QStringLiteral("What the keys play"));
    auto *form = new QFormLayout(tones);
    addRow(form, QStringLiteral("&Tones:"), m_set);
    addRow(form, QStringLiteral("&Level of each tone:"), m_level);
    addRow(form, QStringLiteral("T&wist (high over low):"), m_twist);
    addRow(form, QStringLiteral("Tone le&ngth:"), m_toneMs);
    addRow(form, QStringLiteral("Pa&use between tones:"), m_pauseMs);
    addRow(form, QStringLiteral("&Output:"), m_output);

    m_problem = new QLabel;
    m_problem->setWordWrap(true);
    m_problem->hide();

    auto *buttons = new QDialogButtonBox;
    QPushButton *play = buttons->addButton(QStringLiteral("&Play"), QDialogButtonBox::ActionRole);
    QPushButton *saveKey =
        buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    QPushButton *close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    play->setObjectName(QStringLiteral("play"));
    saveKey->setObjectName(QStringLiteral("save"));
    close->setObjectName(QStringLiteral("close"));
    saveKey->setDefault(true);
    connect(play, &QPushButton::clicked, this, &SettingsWindow::play);
    connect(saveKey, &QPushButton::clicked, this, &SettingsWindow::save);
    connect(close, &QPushButton::clicked, this, &SettingsWindow::reject);

    m_general = new QVBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tones);
    layout->addLayout(m_general);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    connect(m_set, &QComboBox::currentIndexChanged, this, &SettingsWindow::enableStandardOnly);
    keepOffTaskbar(this);
}

void SettingsWindow::open()
{
    // A window already on the screen keeps its unsaved edits and its m_before; it is only brought
    // forward.
    if (!isVisible()) {
        // Tone options from the command line are part of the settings in use, so Save writes them
        // to the file too.
        m_before = toneSettingsInUse();
        m_tried = false;
        showSettings(m_before);
        m_problem->hide();
        // QDialog::open() would make the window modal to the keypad; show() does not.
        QDialog::show();
        m_set->setFocus();
    }
    raise();
    activateWindow();
}

void SettingsWindow::showSettings(const ToneSettings &settings)
{
    m_set->setCurrentIndex(settings.set == ToneSettings::Set::Standard ? 1 : 0);
    m_level->setValue(settings.levelDb);
    m_twist->setValue(settings.twistDb);
    m_toneMs->setValue(settings.toneMs);
    m_pauseMs->setValue(settings.pauseMs);
    fillOutputs(settings.output);
    // Called outright because currentIndexChanged stays silent when the index does not change, as
    // on a first opening with the recorded tones.
    enableStandardOnly();
}

void SettingsWindow::fillOutputs(const QString &current)
{
    m_output->clear();
    m_output->addItem(QStringLiteral("The default output"), QString());
    for (const SoundOutput::Sink &sink : SoundOutput::current().sinks()) {
        const QString name = QString::fromStdString(sink.name);
        m_output->addItem(
            sink.description.empty() ? name : QString::fromStdString(sink.description), name);
    }
    // With two sinks the entries are 0 to 2; a chosen sink that is not among them is added as
    // entry 3 and selected. Otherwise chosen() would return, and Save would store, another output.
    int at = m_output->findData(current);
    if (at < 0) {
        // Kept as chosen: the sink may come back.
        m_output->addItem(QStringLiteral("%1 (not there)").arg(current), current);
        at = m_output->count() - 1;
    }
    m_output->setCurrentIndex(at);
}

void SettingsWindow::enableStandardOnly()
{
    const bool standard = m_set->currentIndex() == 1;
    for (QWidget *field : {static_cast<QWidget *>(m_level), static_cast<QWidget *>(m_twist),
                           static_cast<QWidget *>(m_toneMs)})
        field->setEnabled(standard);
}

ToneSettings SettingsWindow::chosen() const
{
    ToneSettings settings;
    settings.set =
        m_set->currentIndex() == 1 ? ToneSettings::Set::Standard : ToneSettings::Set::Recorded;
    // Read even while the field is disabled, so the values for the standard tones survive saving
    // Recorded.
    settings.levelDb = m_level->value();
    settings.twistDb = m_twist->value();
    settings.toneMs = m_toneMs->value();
    settings.pauseMs = m_pauseMs->value();
    settings.output = m_output->currentData().toString();
    return settings;
}

void SettingsWindow::use(const ToneSettings &settings)
{
    useToneSettings(settings);
    // Needed for the recorded set too: after standard tones the keys must get their own clips
    // back.
    m_keypad->UseToneClips(settings);
}

void SettingsWindow::play()
{
    // Heard as the keys will sound once saved; put back on Close.
    m_tried = true;
    use(chosen());
    // dial() queues behind what is playing, so without this a second Play would wait for the first
    // to end.
    m_keypad->Dialler()->stop();
    m_keypad->Dialler()->dial(parseDialText(QString::fromLatin1(TestNumber)).steps);
}

void SettingsWindow::save()
{
    const ToneSettings settings = chosen();
    QString why;
    if (!saveToneSettings(settings, &why)) {
        m_problem->setText(why + QStringLiteral("; the settings are used until Voxaline ends."));
        m_problem->show();
        use(settings);
        // The window stays open to show the reason; closing it now must not undo these settings,
        // so reject() gets them to restore.
        m_before = settings;
        return;
    }
    use(settings);
    m_before = settings;
    m_tried = false;
    hide();
}

// Escape and the title bar's close button come here too, through QDialog. Edits alone change
// nothing outside the fields, so without a Play there is nothing to put back.
void SettingsWindow::reject()
{
    if (m_tried)
        use(m_before);
    m_tried = false;
    QDialog::reject();
}

void openSettingsWindow(TfrmMain *keypad)
{
    if (!window)
        window = new SettingsWindow(keypad);
    window->open();
}
