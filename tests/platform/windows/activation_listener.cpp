// Listens on the single-instance channel of the data directory given as its
// argument and says so on standard output, until it is killed.

#include "platform/windows/WindowsDesktop.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    orvanthelix::windows::WindowsDesktop desktop;
    if (!desktop.listen(QString::fromLocal8Bit(argv[1])))
        return 1;
    std::puts("listening");
    std::fflush(stdout);
    return app.exec();
}
