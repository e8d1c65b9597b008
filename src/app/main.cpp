/*
 * Creates the application, gives it its identity, icon and translations, and answers the command
 * line.
 */
#include "app/ProductInfo.h"
#include "app/Theme.h"
#include "app/Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QImageReader>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvanthelix"));
    orvanthelix::applyOrganizationName();
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTHELIX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvanthelix"));

    orvanthelix::ensureThemeResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/branding/orvanthelix-3d.png")));
    // Before the command line, so that its help is translated too.
    orvanthelix::installTranslations(&app);
    // The limit is in megabytes of decoded image; QImageReader refuses a picture that needs more.
    QImageReader::setAllocationLimit(256);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvanthelix"));
    parser.addHelpOption();
    parser.addVersionOption();
    // Ends the process itself after printing the help or version, and on an unknown option.
    parser.process(app);
    return 0;
}
