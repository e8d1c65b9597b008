#pragma once

// The tests' accessible window (orvanthelix-accessible-window, built with
// the tests and found beside the benchmark) as another program whose
// accessibility tree the X11 benchmarks read.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace orvanthelix::bench {

// Starts it as window with its arguments (x, y, width and height of the
// window, then the number of rows), publishing its tree, and waits at most
// waitMs for the line that names its X window, which goes to *handle. Why
// it did not start, or an empty text.
inline QString startAccessibleWindow(QProcess& window, const QStringList& arguments, int waitMs, quint64* handle)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    window.setProcessEnvironment(environment);
    window.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/orvanthelix-accessible-window"));
    window.setArguments(arguments);
    window.start();
    if (!window.waitForReadyRead(waitMs))
        return QStringLiteral("the accessible window did not start (build the tests)");
    *handle = QString::fromLatin1(window.readLine()).trimmed().mid(6).toULongLong(nullptr, 16);
    return QString();
}

} // namespace orvanthelix::bench
