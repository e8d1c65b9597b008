// The running instance's end of the single-instance channel, alone in a
// process whose descriptors the test runs out: listens on the channel of the
// data directory given as its argument, says so, and answers until killed.
// Built without the sanitizer's object-type check, which needs a descriptor
// of its own for each first check (see tst_activation.cpp).

#include "platform/windows/ActivationServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    orvanthelix::windows::ActivationServer server;
    if (!server.listen(QString::fromLocal8Bit(argv[1])))
        return 1;
    std::puts("listening");
    std::fflush(stdout);
    return app.exec();
}
