#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanthelix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanthelix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTHELIX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvanthelix"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    return 0;
}
