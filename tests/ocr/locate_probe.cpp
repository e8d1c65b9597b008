// Prints where locateExecutable finds the program named on the command line,
// as seen from wherever this program was copied to.

#include "ocr/ExecutableLookup.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    std::fputs(qPrintable(orvanthelix::locateExecutable(arguments.at(1))), stdout);
    return 0;
}
