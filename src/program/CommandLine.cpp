/*
 * Defines the program's options and turns the arguments into a CommandLineResult.
 * addProgramOptions has to fill the parser before readCommandLine uses it, because the latter asks
 * for those options by name. isolatedProfileRequested needs neither: it compares the raw arguments
 * and so works without a parser or an application object. Only a successful parse without help or
 * version sets start.
 */
#include "program/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QObject>

#include <cstdio>
#include <cstring>

namespace orvanthelix {

namespace {

void writeTo(FILE* stream, const QString& text)
{
    // Converted to the locale's encoding, as a terminal expects, and flushed at once so that the
    // text does not wait in the buffer.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

const QString kTestCard = QStringLiteral("test-card");
const QString kCapture = QStringLiteral("capture");
const QString kPanel = QStringLiteral("panel");
const QString kSmokeTest = QStringLiteral("smoke-test");

} // namespace

bool isolatedProfileRequested(int argc, const char* const* argv)
{
    // Index 0 is the program's name. What follows "--" is positional for the parser too, so a file
    // called "--smoke-test" given after it does not ask for the profile.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--smoke-test") == 0)
            return true;
    }
    return false;
}

void addProgramOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QObject::tr("Orvanthelix – Bildschirmaufnahmen, Bildbearbeitung und Videoschnitt"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(kTestCard, QStringLiteral("Eigenes neutrales Testbild zeigen.")));
    parser.addOption(QCommandLineOption(kCapture, QObject::tr("Nach Start den gewählten Aufnahmemodus öffnen.")));
    parser.addOption(QCommandLineOption(kPanel, QObject::tr("Nur das Aufnahmepanel starten.")));
    parser.addOption(
        QCommandLineOption(kSmokeTest, QObject::tr("Fenster und Bildanzeige prüfen und beenden (keine Aufnahme).")));
    parser.addPositionalArgument(
        QStringLiteral("file"), QObject::tr("Bild, Orvanthelix-Projekt oder Video öffnen."), QStringLiteral("[file]"));
}

QString quotedOptionName(const QString& name)
{
    // A name of 64 characters comes back unchanged; one of 65 or more becomes its first 64 and the
    // ellipsis, 65 in all.
    if (name.size() <= kQuotedNameLength)
        return name;
    return name.left(kQuotedNameLength) + QChar(0x2026);
}

CommandLineResult readCommandLine(QCommandLineParser& parser, const QStringList& arguments)
{
    CommandLineResult result;
    if (!parser.parse(arguments)) {
        // The parser's own text would quote an unknown option whole, however
        // long it is; its wording is kept with the name shortened.
        const QStringList unknown = parser.unknownOptionNames();
        // Parsing can also fail with no unknown option, for example when a value is given to an
        // option that takes none; the parser's own text serves then. The translation context is
        // Qt's, so a loaded Qt translation supplies the wording.
        const QString message = unknown.isEmpty()
            ? parser.errorText()
            : QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'.")
                  .arg(quotedOptionName(unknown.first()));
        writeTo(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + message + QLatin1Char('\n'));
        result.exitCode = 1;
        return result;
    }
    // Answered here rather than by the parser, which would end the process
    // before the smoke-test profile is removed.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        writeTo(stdout, parser.helpText());
        return result;
    }
    // Reached only without a help option, so help wins when both are given. Both answers leave
    // start false and exitCode 0.
    if (parser.isSet(QStringLiteral("version"))) {
        writeTo(stdout, QCoreApplication::applicationName() + QLatin1Char(' ')
                + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return result;
    }
    result.start = true;
    result.options.testCard = parser.isSet(kTestCard);
    result.options.capture = parser.isSet(kCapture);
    result.options.panel = parser.isSet(kPanel);
    result.options.smokeTest = parser.isSet(kSmokeTest);
    result.options.files = parser.positionalArguments();
    return result;
}

} // namespace orvanthelix
