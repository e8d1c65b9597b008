/*
 * Resolves program names to canonical paths and prepares the environment tesseract is started
 * with. A lookup tests an absolute name directly and sends a bare one through the program's own
 * directory and then the filtered PATH; each hit ends in the same check for an executable file.
 * The tessdata functions build on such a path: one looks for language files beside the program,
 * the other turns a find into a working directory and a relative prefix. The only shared state is
 * Qt's cached application path, read under a lock.
 */
#include "ocr/ExecutableLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace orvanthelix {

namespace {

const QString kTessdataPrefix = QStringLiteral("TESSDATA_PREFIX");

// QCoreApplication fills its path cache on first use; callers may be on any thread.
QString applicationDirectory()
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// findExecutable with an empty list would search the whole PATH, relative
// entries included, so every caller passes absolute directories only.
QString findIn(const QString& name, const QStringList& directories)
{
    if (directories.isEmpty())
        return {};
    return canonicalExecutablePath(QStandardPaths::findExecutable(name, directories));
}

// Rejects names that could lead out of the searched directory; the colon also covers Windows drive
// prefixes such as "C:tool".
bool isSearchableName(const QString& name)
{
    return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

bool hasLanguageData(const QString& folder, const QString& code)
{
    const QFileInfo data(folder + QLatin1Char('/') + code + QLatin1String(".traineddata"));
    return data.isFile() && data.isReadable() && data.size() >= 1;
}

} // namespace

QString canonicalExecutablePath(const QString& path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return {};
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return {};
    // Symbolic links are resolved, so the folder of the result is that of the real file, which
    // matters when tessdata is looked for beside it.
    return info.canonicalFilePath();
}

QString locateExecutable(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (!QDir::isRelativePath(name))
        return canonicalExecutablePath(name);
    if (!isSearchableName(name))
        return {};

    const QString besideProgram = applicationDirectory();
    if (!besideProgram.isEmpty() && !QDir::isRelativePath(besideProgram)) {
        const QString found = findIn(name, {besideProgram});
        if (!found.isEmpty())
            return found;
    }

    QStringList searchPath;
    // An empty piece, which Unix shells take as the working directory, counts as relative and is
    // dropped below like "." or "bin".
    const QStringList pieces = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::KeepEmptyParts);
    for (const QString& piece : pieces)
        if (!QDir::isRelativePath(piece))
            searchPath.append(piece);
    return findIn(name, searchPath);
}

QProcessEnvironment localTessdataEnvironment(const QString& program, QProcessEnvironment environment)
{
    if (environment.contains(kTessdataPrefix) || QDir::isRelativePath(program))
        return environment;
    const QString candidate = QFileInfo(program).absolutePath() + QLatin1String("/tessdata");
    // Both languages must be present: with "deu" alone the environment goes back unchanged.
    for (const QString& code : {QStringLiteral("deu"), QStringLiteral("eng")})
        if (!hasLanguageData(candidate, code))
            return environment;
    environment.insert(kTessdataPrefix, QDir(candidate).absolutePath());
    return environment;
}

void configureTesseractProcess(QProcess& process, const QString& program, QProcessEnvironment environment)
{
    // Must be read before the next call, which may add the variable itself; afterwards a caller's
    // own location and a found one look the same.
    const bool prefixGiven = environment.contains(kTessdataPrefix);
    environment = localTessdataEnvironment(program, environment);
    if (!prefixGiven && environment.contains(kTessdataPrefix)) {
        // These two steps depend on each other, as the relative prefix resolves against the
        // working directory. For /opt/t/tesseract the process runs in /opt/t and "tessdata" means
        // /opt/t/tessdata.
        process.setWorkingDirectory(QFileInfo(program).absolutePath());
        environment.insert(kTessdataPrefix, QStringLiteral("tessdata"));
    }
    process.setProcessEnvironment(environment);
}

} // namespace orvanthelix
