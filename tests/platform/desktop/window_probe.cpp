// A top-level window of another process for the window tests:
//   window_probe TITLE [--hidden]
// creates the window (shown, or withdrawn with --hidden), prints its id and
// runs until killed.
#include <QGuiApplication>
#include <QWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWindow window;
    window.setTitle(QString::fromUtf8(argv[1]));
    window.resize(240, 120);
    if (argc > 2 && std::strcmp(argv[2], "--hidden") == 0)
        window.create();
    else
        window.show();
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return app.exec();
}
