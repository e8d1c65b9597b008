/*
 * Takes the program from its raw arguments to an exit code. A start that cannot go on leaves
 * early: no smoke-test profile, no display, a question the command line answers by itself, or an
 * instance already running. The order matters, because the display is checked before a
 * QApplication exists, the identity is set before the data folder is looked up, and the lock is
 * tried before the windows are built. Only a start that holds the lock, or a smoke test, reaches
 * the event loop.
 */
#include "program/ProgramStart.h"

#include "app/ProductInfo.h"
#include "app/Theme.h"
#include "app/Translations.h"
#include "foundation/LocalPath.h"
#include "program/CommandLine.h"
#include "program/DisplayCheck.h"
#include "program/HandOff.h"
#include "program/RunningProgram.h"
#include "program/SmokeTestProfile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QSessionManager>
#include <QStandardPaths>

#include <cstdio>

namespace orvanthelix {

namespace {

// Names, version and language; the command line's help is translated too.
void applyIdentity(QCoreApplication& application)
{
    QCoreApplication::setApplicationName(QStringLiteral("Orvanthelix"));
    applyOrganizationName();
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTHELIX_VERSION));
    installTranslations(&application);
}

// Without a display only the command line's own answers can be given; any
// start beyond them says why it cannot run, in one line.
int answerWithoutDisplay(int argc, char** argv, const QString& reason)
{
    QCoreApplication application(argc, argv);
    applyIdentity(application);
    QCommandLineParser parser;
    addProgramOptions(parser);
    // QCoreApplication leaves options such as -platform in its list, which QApplication would have
    // taken out, so they are removed before parsing.
    const CommandLineResult commandLine = readCommandLine(parser, withoutGuiOptions(QCoreApplication::arguments()));
    if (!commandLine.start)
        return commandLine.exitCode;
    const QString line = QObject::tr("Orvanthelix kann ohne grafische Anzeige nicht starten: %1").arg(reason);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return 1;
}

// The arguments as the file system will need them: QCoreApplication::arguments
// replaces bytes that are not UTF-8, so a file name holding one could not be
// opened (LocalPath.h). After the application is made, argv holds only the
// program's own arguments.
QStringList rawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(os::localPathFromBytes(QByteArray(argv[i])));
    return arguments;
}

} // namespace

int runProgram(int argc, char** argv)
{
    // Declared first so that it is destroyed last, after the application and the instance that may
    // still use its data folder.
    std::unique_ptr<SmokeTestProfile> profile;
    if (isolatedProfileRequested(argc, argv)) {
        profile = SmokeTestProfile::create();
        if (!profile) {
            qCritical("Cannot create an isolated smoke-test profile.");
            return 1;
        }
    }
    // Must come before QApplication, whose constructor ends the process when no platform plugin
    // can be loaded.
    if (const QString reason = missingDisplayReason(rawArguments(argc, argv)); !reason.isEmpty())
        return answerWithoutDisplay(argc, argv, reason);

    QApplication application(argc, argv);
    applyIdentity(application);
    QGuiApplication::setDesktopFileName(QStringLiteral("orvanthelix"));
    ensureThemeResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/branding/orvanthelix-3d.png")));
    // The limit is in megabytes: at 4 bytes per pixel, an 8192 × 8192 image takes 256 MiB, and
    // larger ones are refused.
    QImageReader::setAllocationLimit(256);

    QCommandLineParser parser;
    addProgramOptions(parser);
    const CommandLineResult commandLine = readCommandLine(parser, rawArguments(argc, argv));
    if (!commandLine.start)
        return commandLine.exitCode;
    const StartOptions& options = commandLine.options;

    // AppDataLocation is built from the organization and application names, so applyIdentity has
    // to run before this.
    const QString dataDirectory = options.smokeTest && profile
        ? profile->dataDirectory()
        : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The lock file lies in this folder and could not be created if the folder were missing.
    QDir().mkpath(dataDirectory);

    ProgramInstance instance(dataDirectory, createPlatformServices());
    const std::shared_ptr<AutostartProvider> autostart = instance.services().autostart;
    // With autostart enabled, the session manager is told not to restart the program, since the
    // autostart entry already does so and two starts would meet.
    const auto restartHint = [autostart](QSessionManager& manager) {
        const bool withSession = autostart && autostart->status().enabled;
        manager.setRestartHint(withSession ? QSessionManager::RestartNever : QSessionManager::RestartIfRunning);
    };
    DesktopIntegration* desktop = instance.services().desktop.get();
    QObject::connect(&application, &QGuiApplication::commitDataRequest, desktop, restartHint);
    QObject::connect(&application, &QGuiApplication::saveStateRequest, desktop, restartHint);

    // A restored session counts as a panel start only while autostart is enabled; the command line
    // option counts by itself.
    const bool panelMode = options.panel || (application.isSessionRestored() && autostart && autostart->status().enabled);
    // A wait of 0 ms gives an answer at once. The smoke test never tries the lock, so it can run
    // beside a working instance.
    if (!options.smokeTest && !instance.lock().tryLock(0)) {
        MessageBoxHandOffPrompt prompt;
        const HandOffNotice notice{prompt, standardErrorIsTerminal()};
        return handOffToRunningInstance(*desktop, dataDirectory, handOffRequest(options, panelMode), notice);
    }
    instance.start(options, panelMode);
    return QApplication::exec();
}

} // namespace orvanthelix
