// The autostart entry in a scratch XDG_CONFIG_HOME: what --autostart on
// writes is an entry desktop-file-validate accepts, whose Exec starts the
// program even from a folder whose name the Exec line reserves characters
// of; off removes it, or, where the system starts the program for everyone,
// leaves an entry that switches that off.
#include "app/Autostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both XDG variables point into a scratch folder of the test's own before any call is made, so no
// entry of the real user or system is read or written. Neither folder exists yet, and each test
// therefore begins with no entry at all.
class Autostart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_dir.filePath(QStringLiteral("system")).toUtf8());
    }
    void TearDown() override
    {
        // The variables are unset, not put back to earlier values. Left set, they would name a
        // folder that is deleted when m_dir goes.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    QTemporaryDir m_dir;
};

// A file that cannot be opened reads as empty, so the callers' contains() checks fail with a
// message and nothing crashes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(Autostart, OnWritesAValidEntryThatRunsTheProgramAndOffRemovesIt)
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The last row passes through two layers of escaping. Inside the quoted argument $ and " take
    // a backslash and % is doubled, then the entry's string rules double each backslash: $x ends
    // up in the file with two backslashes before it, and 100% as 100%%.
    const struct {
        const char *exe;
        const char *exec;
    } rows[] = {
        {"/usr/bin/voxaline", "Exec=/usr/bin/voxaline --at-login"},
        {"/opt/my tools/voxaline", "Exec=\"/opt/my tools/voxaline\" --at-login"},
        {"/opt/100%/$x \"q\"/voxaline",
         "Exec=\"/opt/100%%/\\\\$x \\\\\"q\\\\\"/voxaline\" --at-login"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.exe);
        ASSERT_EQ(setStartsAtLogin(true, QString::fromUtf8(row.exe)), QString());
        EXPECT_TRUE(startsAtLogin());
        const QString path = autostartEntryPath();
        EXPECT_EQ(path, m_dir.filePath(QStringLiteral("config/autostart/voxaline.desktop")));
        // Split into lines, the Exec text has to match one line whole; a longer line that merely
        // contains it would not pass.
        const QList<QByteArray> lines = readAll(path).split('\n');
        EXPECT_TRUE(lines.contains(QByteArray(row.exec))) << readAll(path).constData();
        // The validator is optional: where it is not installed, the comparison of the Exec line
        // still runs.
        if (!validator.isEmpty()) {
            QProcess check;
            check.setProcessChannelMode(QProcess::MergedChannels);
            check.start(validator, {path});
            ASSERT_TRUE(check.waitForFinished(30000));
            const QByteArray report = check.readAll();
            EXPECT_EQ(check.exitCode(), 0) << report.constData();
            // The exit code alone is not enough, as the validator can print a warning and still
            // return 0. The merged channels bring both its outputs into this report.
            EXPECT_FALSE(report.contains("error") || report.contains("warning"))
                << report.constData();
        }
        // Switching off needs no program path. It also clears the way for the next row, which
        // again starts without an entry.
        ASSERT_EQ(setStartsAtLogin(false, {}), QString());
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(startsAtLogin());
    }
    EXPECT_FALSE(setStartsAtLogin(true, QStringLiteral("voxaline")).isEmpty())
        << "a relative path would depend on the session's folder";
    // A line break in the path would end the Exec line early and turn the rest into a line of its
    // own.
    EXPECT_FALSE(setStartsAtLogin(true, QStringLiteral("/usr/bin/vox\naline")).isEmpty());
}

TEST_F(Autostart, OffOverridesTheSystemsEntryWithAHiddenOne)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("system/autostart"))));
    QFile system(m_dir.filePath(QStringLiteral("system/autostart/voxaline.desktop")));
    ASSERT_TRUE(system.open(QIODevice::WriteOnly));
    system.write("[Desktop Entry]\nType=Application\nName=Voxaline\nExec=voxaline\n");
    system.close();
    // The system's entry alone counts as starting at login, though the user's folder holds
    // nothing.
    EXPECT_TRUE(startsAtLogin());
    ASSERT_EQ(setStartsAtLogin(false, {}), QString());
    EXPECT_FALSE(startsAtLogin());
    EXPECT_TRUE(readAll(autostartEntryPath()).contains("\nHidden=true\n"));
}

TEST_F(Autostart, StartHiddenIsOffUntilSetAndKeptInTheSettingsFile)
{
    // Qt keeps the settings folder it first found for the whole process.
    if (!QSettings(QStringLiteral("voxaline"), QStringLiteral("voxaline"))
             .fileName()
             .startsWith(m_dir.path()))
        GTEST_SKIP() << "the settings were read before this test set XDG_CONFIG_HOME";
    EXPECT_FALSE(startsHiddenAtLogin());
    ASSERT_EQ(setStartsHiddenAtLogin(true), QString());
    EXPECT_TRUE(startsHiddenAtLogin());
    // Reading the file itself shows that the value reached the disk, which asking the setter's
    // counterpart could not.
    EXPECT_TRUE(readAll(m_dir.filePath(QStringLiteral("config/voxaline/voxaline.conf")))
                    .contains("[startup]\nhidden=true"));
}

} // namespace
