// A window of another process for the X11 tests: it shows the test pattern
// (or one colour) at a given place and answers commands on standard input,
// one per line, each with "done" (or "ready <window id>" once shown):
//   move <x> <y>      resize <width> <height>      fullscreen      quit
// Mouse presses are reported as "click <global x> <global y>".
//
// orvanthelix-pattern-window <x> <y> <width> <height> [<#rrggbb>]

#include "Pattern.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class PatternWindow : public QWidget {
public:
    explicit PatternWindow(const QColor& color)
        : m_color(color)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowTitle(QStringLiteral("pattern"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_color.isValid())
            painter.fillRect(rect(), m_color);
        else
            painter.drawImage(0, 0, orvanthelix::test::patternImage(width(), height()));
        if (!m_painted) {
            m_painted = true;
            // Once the first picture has reached the server.
            QTimer::singleShot(50, this, [this] { say(QStringLiteral("ready %1").arg(winId(), 0, 16)); });
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint global = event->globalPosition().toPoint();
        say(QStringLiteral("click %1 %2").arg(global.x()).arg(global.y()));
    }

private:
    QColor m_color;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5)
        return 2;
    PatternWindow window(arguments.size() > 5 ? QColor(arguments.at(5)) : QColor());
    window.setGeometry(arguments.at(1).toInt(), arguments.at(2).toInt(), arguments.at(3).toInt(),
                       arguments.at(4).toInt());
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            app.quit();
            return;
        }
        const QStringList command = QString::fromLatin1(buffer).simplified().split(QLatin1Char(' '));
        if (command.value(0) == QLatin1String("move"))
            window.move(command.value(1).toInt(), command.value(2).toInt());
        else if (command.value(0) == QLatin1String("resize"))
            window.resize(command.value(1).toInt(), command.value(2).toInt());
        else if (command.value(0) == QLatin1String("fullscreen"))
            window.showFullScreen();
        else if (command.value(0) == QLatin1String("quit"))
            app.quit();
        // Let the window manager answer before saying so.
        QTimer::singleShot(150, &app, [] { say(QStringLiteral("done")); });
    });
    return app.exec();
}
