#pragma once

// What the X11 tests share: windows of another process showing the test
// pattern, xdotool, and bounded waits.

#include "Pattern.h"
#include "support/WindowProcess.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTest>

namespace orvanthelix::test {

// Runs xdotool with arguments (windows, keys and the pointer); true when it
// succeeded in time.
inline bool runXdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One pattern window in a process of its own.
class PatternWindowProcess : public WindowProcess {
public:
    // Shows the pattern (or one colour) with its client area at clientRect.
    bool start(const QRect& clientRect, const QString& color = QString())
    {
        QStringList arguments{QString::number(clientRect.x()), QString::number(clientRect.y()),
                              QString::number(clientRect.width()), QString::number(clientRect.height())};
        if (!color.isEmpty())
            arguments << color;
        return startProgram(qEnvironmentVariable("ORVANTHELIX_PATTERN_WINDOW"), arguments);
    }
};

// The rectangle of the window that holds handle as xwininfo reports its
// window manager frame (the root's child above it); null when unknown.
inline QRect xwininfoFrame(quint64 handle)
{
    const auto run = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("xwininfo"), arguments);
        process.waitForFinished(kWaitMs);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    };
    const auto number = [](const QString& text, const QString& label) {
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    QString window = QStringLiteral("0x%1").arg(handle, 0, 16);
    // Up the tree until the parent is the root.
    for (int depth = 0; depth < 8; ++depth) {
        const QString tree = run({QStringLiteral("-tree"), QStringLiteral("-id"), window});
        const QString root = QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)")).match(tree).captured(1);
        const QString parent =
            QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(tree).captured(1);
        if (root.isEmpty() || parent.isEmpty())
            return {};
        if (parent == root)
            break;
        window = parent;
    }
    const QString info = run({QStringLiteral("-id"), window});
    return QRect(number(info, QStringLiteral("Absolute upper-left X")), number(info, QStringLiteral("Absolute upper-left Y")),
                 number(info, QStringLiteral("Width")), number(info, QStringLiteral("Height")));
}

} // namespace orvanthelix::test
