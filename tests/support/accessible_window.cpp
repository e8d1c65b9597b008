// A window of another process for the accessibility tests: one or two
// frameless scroll areas side by side, each a column of numbered rows in
// distinct colours, the content as wide as the viewport, and optionally a
// text field above them. It answers commands on standard input, one per
// line, each with "done" (or "ready <window id>" once shown):
//   scroll <px> [<area>]   the area's vertical bar to px (area 0 by default)
//   margin <px> [<area>]   insets the area's rows by px at the left and right
//   move <x> <y>           the window's client area to x, y
//   hang <ms>              says "hanging", then blocks the event loop that long
//   dump <file> [<area>]   the area's whole content as PNG
//   controls               adds a push button and a text field above the rows
//   focus <button|field>   gives one of them the keyboard focus
//   quit
//
// orvanthelix-accessible-window <x> <y> <width> <height> <rows> [<areas> [<field text>]]
//
// Run it with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 so that it publishes its
// tree on the accessibility bus.

#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kRowHeight = 24;

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QScrollArea* scrollAreaOfRows(int rows, int area)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int row = 0; row < rows; ++row) {
        auto* label = new QLabel(QStringLiteral("Row %1").arg(row + 1));
        label->setFixedHeight(kRowHeight);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        // Neighbouring rows differ in hue and lightness, so any shift shows.
        palette.setColor(QPalette::Window, QColor::fromHsv((row * 37 + area * 120) % 360, 160, row % 2 ? 230 : 190));
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        column->addWidget(label);
    }
    auto* scrollArea = new QScrollArea;
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(content);
    return scrollArea;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 6)
        return 2;
    const int rows = arguments.at(5).toInt();
    const int areaCount = arguments.size() > 6 ? arguments.at(6).toInt() : 1;

    QWidget window;
    window.setWindowTitle(QStringLiteral("accessible rows"));
    auto* page = new QVBoxLayout(&window);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    if (arguments.size() > 7)
        page->addWidget(new QLineEdit(arguments.at(7)));
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    page->addLayout(layout);
    QList<QScrollArea*> areas;
    for (int area = 0; area < areaCount; ++area) {
        areas.append(scrollAreaOfRows(rows, area));
        layout->addWidget(areas.last());
    }
    window.setGeometry(arguments.at(1).toInt(), arguments.at(2).toInt(), arguments.at(3).toInt(),
                       arguments.at(4).toInt());
    window.show();
    // Once the first picture has had time to reach the server.
    QTimer::singleShot(100, &window, [&window] { say(QStringLiteral("ready %1").arg(window.winId(), 0, 16)); });

    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            app.quit();
            return;
        }
        const QStringList command = QString::fromLocal8Bit(buffer).simplified().split(QLatin1Char(' '));
        const QString name = command.value(0);
        const auto area = [&](int index) { return areas.value(command.value(index).toInt(), areas.value(0)); };
        int settleMs = 0;
        if (name == QLatin1String("scroll")) {
            area(2)->verticalScrollBar()->setValue(command.value(1).toInt());
        } else if (name == QLatin1String("margin")) {
            const int margin = command.value(1).toInt();
            area(2)->widget()->layout()->setContentsMargins(margin, 0, margin, 0);
            settleMs = 50; // let the new layout reach the tree
        } else if (name == QLatin1String("move")) {
            window.move(command.value(1).toInt(), command.value(2).toInt());
            settleMs = 150; // let the window manager answer
        } else if (name == QLatin1String("hang")) {
            say(QStringLiteral("hanging"));
            QThread::msleep(command.value(1).toULong());
        } else if (name == QLatin1String("dump")) {
            QWidget* content = area(2)->widget();
            if (!content->grab().save(command.value(1), "PNG"))
                say(QStringLiteral("failed"));
        } else if (name == QLatin1String("controls") && !button) {
            auto* row = new QHBoxLayout;
            button = new QPushButton(QStringLiteral("Knopf"));
            field = new QLineEdit;
            row->addWidget(button);
            row->addWidget(field);
            page->insertLayout(0, row);
            settleMs = 50;
        } else if (name == QLatin1String("focus") && button) {
            (command.value(1) == QLatin1String("field") ? static_cast<QWidget*>(field) : button)->setFocus();
            settleMs = 50; // let the focus event reach the bus
        } else if (name == QLatin1String("quit")) {
            app.quit();
            return;
        }
        QTimer::singleShot(settleMs, &app, [] { say(QStringLiteral("done")); });
    });
    return app.exec();
}
