#include "app/WavFile.h"
#include "sound/DialTones.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readAllFrom(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

QByteArray fileBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return {};
    QByteArray bytes = readAllFrom(fd);
    ::close(fd);
    return bytes;
}

mode_t fileType(const QByteArray &path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// The place a test writes to, and what it read there (for a reader that
// takes the bytes as they come).
struct Place {
    QByteArray path;
    std::function<QByteArray()> received; // null: the file's own bytes
    bool keeps = true;                    // false: a device that keeps nothing
};

} // namespace

// Where --wav may write: a regular file whole (replaced only once complete,
// its permissions and owner kept, through a link the file it names),
// anything else in place and never replaced, the name byte for byte; and a
// place that cannot be written says why and leaves nothing behind.
TEST(WavFile, EachKindOfPlaceIsWrittenAsItIs)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray dir = QFile::encodeName(tmp.path()) + '/';
    const QList<DialStep> steps = parseDialText(QStringLiteral("1-800")).steps;
    const QByteArray image = dialTonesImage(steps, storedKeyClip).image;
    ASSERT_FALSE(image.isEmpty());
    std::thread peer;
    bool ownerKept = false;

    const struct {
        const char *name;
        std::function<Place()> make;
        mode_t type;       // what the place is afterwards
        const char *error; // what the error says, or null
    } rows[] = {
        {"a new file",
         [&] {
             return Place{dir + "new.wav", {}};
         },
         S_IFREG, nullptr},
        {"a file there already, mode 0640",
         [&] {
             QFile old(QFile::decodeName(dir + "old.wav"));
             EXPECT_TRUE(old.open(QIODevice::WriteOnly));
             old.write("older and longer than nothing");
             old.close();
             ::chmod((dir + "old.wav").constData(), 0640);
             // Another owner, where the test may give one (as root).
             ownerKept = ::chown((dir + "old.wav").constData(), 4321, 4321) == 0;
             return Place{dir + "old.wav", {}};
         },
         S_IFREG, nullptr},
        {"a link to a file",
         [&] {
             QFile(QFile::decodeName(dir + "target.wav")).open(QIODevice::WriteOnly);
             ::symlink("target.wav", (dir + "link.wav").constData());
             return Place{dir + "link.wav", [&] { return fileBytes(dir + "target.wav"); }};
         },
         S_IFLNK, nullptr},
        {"a name that is not UTF-8",
         [&] {
             return Place{dir + "\xff\xfe.wav", {}};
         },
         S_IFREG, nullptr},
        {"a character device (or a FIFO where none can be made)",
         [&] {
             // The numbers of /dev/null: it takes all and stays a device
             // (unless the folder's file system allows no devices).
             const QByteArray path = dir + "null";
             if (::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
                 const int fd = ::open(path.constData(), O_WRONLY);
                 if (fd >= 0) {
                     ::close(fd);
                     return Place{path, {}, false};
                 }
                 ::unlink(path.constData());
             }
             ::mkfifo(path.constData(), 0666);
             peer = std::thread([path = dir + "null"] {
                 const int fd = ::open(path.constData(), O_RDONLY);
                 readAllFrom(fd);
                 ::close(fd);
             });
             return Place{path, {}, false};
         },
         0, nullptr},
        {"a FIFO with a reader",
         [&] {
             ::mkfifo((dir + "fifo").constData(), 0666);
             auto got = std::make_shared<QByteArray>();
             peer = std::thread([path = dir + "fifo", got] {
                 const int fd = ::open(path.constData(), O_RDONLY);
                 *got = readAllFrom(fd);
                 ::close(fd);
             });
             return Place{dir + "fifo", [got] { return *got; }};
         },
         S_IFIFO, nullptr},
        {"a socket with a listener",
         [&] {
             const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray path = dir + "socket";
             std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
             EXPECT_EQ(
                 ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
             ::listen(listener, 1);
             auto got = std::make_shared<QByteArray>();
             peer = std::thread([listener, got] {
                 const int fd = ::accept(listener, nullptr, nullptr);
                 *got = readAllFrom(fd);
                 ::close(fd);
                 ::close(listener);
             });
             return Place{path, [got] { return *got; }};
         },
         S_IFSOCK, nullptr},
        {"a full device",
         [&] {
             return Place{"/dev/full", {}, false};
         },
         S_IFCHR, "Cannot write /dev/full: No space left on device"},
        {"a folder that is not there",
         [&] {
             return Place{dir + "none/x.wav", {}};
         },
         0, "No such file or directory"},
        {"a file taken for a folder",
         [&] {
             QFile(QFile::decodeName(dir + "plain")).open(QIODevice::WriteOnly);
             return Place{dir + "plain/x.wav", {}};
         },
         0, "Not a directory"},
        {"a link to nothing",
         [&] {
             ::symlink("nowhere", (dir + "dangling").constData());
             return Place{dir + "dangling", {}};
         },
         S_IFLNK, "No such file or directory"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Place place = row.make();
        const QString error = writeDialWav(place.path, steps);
        if (peer.joinable())
            peer.join();
        if (row.error) {
            EXPECT_TRUE(error.contains(QLatin1String(row.error))) << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            if (place.keeps) {
                EXPECT_EQ(place.received ? place.received() : fileBytes(place.path), image);
            }
        }
        if (row.type) {
            EXPECT_EQ(fileType(place.path), row.type);
        }
    }
    struct stat status {};
    ASSERT_EQ(::stat((dir + "old.wav").constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
    if (ownerKept) {
        EXPECT_EQ(status.st_uid, 4321u) << "the replaced file keeps its owner";
    }
    EXPECT_FALSE(QDir(tmp.path()).exists(QStringLiteral("none")));
    // Qt could not name it to remove it with the folder.
    EXPECT_EQ(::unlink((dir + "\xff\xfe.wav").constData()), 0);
    // Nothing is left of the files written beside their targets.
    EXPECT_TRUE(QDir(tmp.path())
                    .entryList({QStringLiteral(".voxaline-*")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
}

// "-" and /dev/stdout are what standard output is, here a pipe: written in
// place, the name never looked for in /proc.
TEST(WavFile, StandardOutputIntoAPipe)
{
    const QList<DialStep> steps = parseDialText(QStringLiteral("#9")).steps;
    const QByteArray image = dialTonesImage(steps, storedKeyClip).image;
    for (const char *name : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(name);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
        const QString error = writeDialWav(name, steps);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(readAllFrom(ends[0]), image);
        ::close(ends[0]);
    }
}
