/*
 * Checks the file-backed named mutexes, the per-thread last error and GetModuleFileNameA.
 * Contention between processes is tested with probe programs that print "fresh" or "exists";
 * naming and handle rules are tested in this process. The fixtures point XDG_RUNTIME_DIR, or
 * TMPDIR when that is unset, at a temporary folder before the first mutex is made, and probes
 * inherit that environment. GetLastError has to be read straight after the call it belongs to, as
 * the next call may replace it.
 */
#include "platform/desktop/WinBase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Sets (or with nullptr unsets) an environment variable for one scope.
class EnvGuard {
public:
    // The name is kept as a pointer and used again in the destructor, so it must outlive the
    // guard; string literals do. The value is needed only during the constructor.
    EnvGuard(const char *name, const QByteArray *value) : m_name(name)
    {
        // Remembered apart from the old value, so a variable that was set but empty is not
        // restored as unset.
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had = false;
    QByteArray m_old;
};

// A private runtime folder for lock files, as a login session provides.
class MutexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_runtime = m_tmp.filePath("runtime").toUtf8();
        ASSERT_TRUE(QDir().mkdir(m_tmp.filePath("runtime")));
        ::chmod(m_runtime.constData(), 0700);
        // Set only after the folder exists with mode 0700; the chmod makes the mode independent of
        // the umask.
        m_xdg = std::make_unique<EnvGuard>("XDG_RUNTIME_DIR", &m_runtime);
    }

    // A probe process that takes the mutex; see mutex_probe.cpp.
    std::unique_ptr<QProcess> startProbe(const QString &name, QStringList flags = {"--hold"})
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(MUTEX_PROBE), QStringList{name} + flags);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    static QString answer(QProcess &p)
    {
        // Output may arrive in pieces, so this waits until a whole line is there. It gives up when
        // 10 seconds pass without new output or the probe ends, and the answer is then usually
        // empty and matches neither word.
        while (!p.canReadLine() && p.waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    // The probe gets no --hold, and its QProcess is destroyed before this returns, which ends a
    // process still running. The mutex is therefore not left held by the question itself.
    QString runProbe(const QString &name) { return answer(*startProbe(name, {})); }

    // Declared before the guard, so the environment is restored before the folder is deleted.
    QTemporaryDir m_tmp;
    QByteArray m_runtime;
    std::unique_ptr<EnvGuard> m_xdg;
};

TEST_F(MutexTest, HeldUntilItsProcessIsKilled)
{
    auto first = startProbe("Voxaline.exe");
    ASSERT_EQ(answer(*first), "fresh");
    EXPECT_EQ(runProbe("Voxaline.exe"), "exists");

    first->kill(); // SIGKILL: no clean-up of its own
    // The lock goes only with the process, so asking before it has ended could still give
    // "exists".
    ASSERT_TRUE(first->waitForFinished());
    EXPECT_EQ(runProbe("Voxaline.exe"), "fresh");
}

TEST_F(MutexTest, OfTenStartingAtOnceExactlyOneIsFresh)
{
    std::vector<std::unique_ptr<QProcess>> probes;
    // All ten are running before the first go line is written, so start-up time does not spread
    // them out. They hold what they get; a winner that left early would let a second one be fresh.
    for (int i = 0; i < 10; ++i)
        probes.push_back(startProbe("together", {"--go", "--hold"}));
    for (auto &p : probes)
        p->write("go\n");
    int fresh = 0, exists = 0;
    for (auto &p : probes) {
        // An empty or unexpected answer adds to neither count, so 1 and 9 together account for all
        // ten probes.
        const QString a = answer(*p);
        fresh += a == "fresh";
        exists += a == "exists";
    }
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(exists, 9);
}

TEST_F(MutexTest, ReleasedWhenTheHolderEndsNormally)
{
    auto first = startProbe("normal");
    ASSERT_EQ(answer(*first), "fresh");
    first->closeWriteChannel();
    ASSERT_TRUE(first->waitForFinished());
    EXPECT_EQ(runProbe("normal"), "fresh");
}

TEST_F(MutexTest, EveryNameIsItsOwnMutexInsideTheFolder)
{
    // Pairs chosen to collide under careless mapping to file names: case folding, a slash escaped
    // without escaping the percent sign, and names beyond the usual 255-byte limit that differ
    // only in their last character.
    const std::vector<std::string> names = {
        "Voxaline.exe",
        "VOXALINE.EXE",
        "voxaline.exe",
        "a/b",
        "a%2Fb",
        ".",
        "..",
        "../escape",
        "/etc/passwd",
        "tab\there",
        std::string(300, 'x'),
        std::string(299, 'x') + "y",
    };
    std::vector<HANDLE> held;
    for (const std::string &name : names) {
        held.push_back(CreateMutexA(nullptr, TRUE, name.c_str()));
        EXPECT_NE(held.back(), nullptr) << name;
        // All earlier names are still held here, so two names sharing one file would show up as
        // ERROR_ALREADY_EXISTS.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << name;
    }
    for (const std::string &name : names) {
        // A taken name still yields a usable handle; only the last error tells the difference.
        // Closing it must not free the mutex.
        HANDLE again = CreateMutexA(nullptr, TRUE, name.c_str());
        EXPECT_NE(again, nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << name;
        CloseHandle(again);
    }
    // One plain file per name, all in the folder, nothing beside it.
    const QFileInfoList files =
        QDir(m_runtime).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(files.size(), qsizetype(names.size()));
    for (const QFileInfo &f : files)
        EXPECT_TRUE(f.isFile() && !f.isSymLink()) << f.fileName().toStdString();
    // The only entry is the runtime folder itself; a file from "../escape" would appear next to
    // it.
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);

    for (HANDLE h : held)
        EXPECT_TRUE(CloseHandle(h));
    HANDLE reopened = CreateMutexA(nullptr, TRUE, "a/b");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(reopened);
}

TEST_F(MutexTest, HandlesAndTheLastErrorOfEachThread)
{
    HANDLE first = CreateMutexA(nullptr, TRUE, "handles");
    ASSERT_NE(first, nullptr);
    HANDLE second = CreateMutexA(nullptr, TRUE, "handles");
    ASSERT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // Starts as nonzero, so ERROR_SUCCESS can only have come from the thread.
    DWORD otherThread = 1;
    std::thread([&] { otherThread = GetLastError(); }).join();
    EXPECT_EQ(otherThread, ERROR_SUCCESS);

    EXPECT_TRUE(CloseHandle(second));
    EXPECT_FALSE(CloseHandle(second));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(nullptr));

    // Only the creator's handle holds the mutex.
    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexA(nullptr, TRUE, "handles");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(third);

    // Unnamed mutexes are never shared.
    HANDLE a = CreateMutexA(nullptr, TRUE, nullptr);
    HANDLE b = CreateMutexA(nullptr, TRUE, nullptr);
    EXPECT_TRUE(a && b && a != b);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(a);
    CloseHandle(b);
}

// Without $XDG_RUNTIME_DIR the locks go to a folder of our own under $TMPDIR.
class PrivateFolderTest : public MutexTest {
protected:
    void SetUp() override
    {
        MutexTest::SetUp();
        // Puts back the session's own value first, so the next guard saves that one and not the
        // test folder.
        m_xdg.reset();
        m_noXdg = std::make_unique<EnvGuard>("XDG_RUNTIME_DIR", nullptr);
        const QByteArray tmp = m_tmp.path().toUtf8();
        m_tmpdir = std::make_unique<EnvGuard>("TMPDIR", &tmp);
        m_private = m_tmp.filePath(QStringLiteral("voxaline-%1").arg(geteuid()));
    }

    std::unique_ptr<EnvGuard> m_noXdg, m_tmpdir;
    QString m_private;
};

TEST_F(PrivateFolderTest, IsCreatedPrivateAndUsed)
{
    auto first = startProbe("Voxaline.exe");
    ASSERT_EQ(answer(*first), "fresh");
    EXPECT_EQ(runProbe("Voxaline.exe"), "exists");

    struct stat st {};
    // lstat, unlike stat, does not follow a symlink, so the entry itself has to be the folder.
    ASSERT_EQ(::lstat(m_private.toUtf8().constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(QDir(m_private).entryList(QDir::Files).size(), 1);
}

TEST_F(PrivateFolderTest, AnythingButOurOwnPrivateFolderIsRefused)
{
    const QString elsewhere = m_tmp.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ::chmod(elsewhere.toUtf8().constData(), 0700);
    const QByteArray path = m_private.toUtf8();

    struct Case {
        const char *what;
        std::function<bool()> prepare;
    };
    const std::vector<Case> cases = {
        {"a symlink to a folder of ours",
         [&] { return ::symlink(elsewhere.toUtf8().constData(), path.constData()) == 0; }},
        {"a folder open to others",
         [&] {
             return ::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), 0755) == 0;
         }},
        {"a file", [&] { return QFile(m_private).open(QIODevice::WriteOnly); }},
        {"a folder of another user",
         [&] {
             // Giving a folder away takes root. Without it prepare returns false and the row is
             // reported as a failure, not skipped.
             return geteuid() == 0 && ::mkdir(path.constData(), 0700) == 0 &&
                    ::chown(path.constData(), 65534, 65534) == 0;
         }},
    };
    for (const Case &c : cases) {
        // Clears what the row before left at the path; for a symlink this removes the link and not
        // its target.
        std::filesystem::remove_all(path.constData());
        if (!c.prepare()) {
            ADD_FAILURE() << "cannot prepare " << c.what;
            continue;
        }
        EXPECT_EQ(CreateMutexA(nullptr, TRUE, "Voxaline.exe"), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
    }
    // The symlink was not followed: no lock file landed in its target.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST(ModuleFileName, CopiesWhatFitsAndSaysWhenCut)
{
    const std::string full = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto n = DWORD(full.size());
    struct Case {
        DWORD size;
        DWORD copied;
        DWORD error;
    };
    // The size includes the NUL, the result does not: size 5 copies 4 characters, n loses the last
    // one, and n + 1 is the first that fits. The last row expects a path of at most 260
    // characters.
    for (const Case c :
         {Case{1, 0, ERROR_INSUFFICIENT_BUFFER}, Case{5, 4, ERROR_INSUFFICIENT_BUFFER},
          Case{n, n - 1, ERROR_INSUFFICIENT_BUFFER}, Case{n + 1, n, ERROR_SUCCESS},
          Case{261, n, ERROR_SUCCESS}}) {
        // Eight spare bytes beyond the stated size, all marked, make a write past the end visible.
        std::string buffer(c.size + 8, '#');
        EXPECT_EQ(GetModuleFileNameA(nullptr, buffer.data(), c.size), c.copied) << c.size;
        EXPECT_EQ(GetLastError(), c.error) << c.size;
        EXPECT_EQ(buffer.substr(0, c.copied), full.substr(0, c.copied)) << c.size;
        EXPECT_EQ(buffer[c.copied], '\0') << c.size;
        EXPECT_EQ(buffer[c.copied + 1], '#') << c.size; // nothing written past the NUL
    }
    char untouched = '#';
    // With size 0 there is no room even for the NUL, so the byte must stay as it was.
    EXPECT_EQ(GetModuleFileNameA(nullptr, &untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
    int other = 0;
    EXPECT_EQ(GetModuleFileNameA(&other, &untouched, 1), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

} // namespace
