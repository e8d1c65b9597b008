// Feeds arbitrary arguments to the command line's readers: the raw scan for
// the isolated profile and the parse of the program's options. The input is
// split into arguments at NUL bytes; the program name comes first.

#include "program/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace orvanthelix;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanthelix"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<QByteArray> raw{QByteArrayLiteral("orvanthelix")};
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& argument : bytes.split('\0'))
        raw.push_back(argument);
    std::vector<const char*> argv;
    QStringList arguments;
    for (const QByteArray& argument : raw) {
        argv.push_back(argument.constData());
        arguments.append(QString::fromLocal8Bit(argument));
    }
    isolatedProfileRequested(int(argv.size()), argv.data());

    QCommandLineParser parser;
    addProgramOptions(parser);
    const CommandLineResult result = readCommandLine(parser, arguments);
    if (result.start && (result.exitCode != 0 || result.options.files.size() >= arguments.size()))
        std::abort();
    if (quotedOptionName(arguments.last()).size() > kQuotedNameLength + 1)
        std::abort();
    return 0;
}
