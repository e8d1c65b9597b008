// The real program started with --test-card on an X server, in a fresh
// profile with an empty home and temporary folder, as seen on the screen:
// the editor shows the test card and the capture panel's tab sits at the top
// edge of the primary screen. The screen is kept as
// screenshots/test-card.png in the test's folder (or
// ORVANTHELIX_SCREENSHOT_DIR).

#include "ProgramProfile.h"

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

using namespace orvanthelix::test;

namespace {

const QString kPanelTitle = QStringLiteral("Orvanthelix Aufnahmepanel");
const QColor kTabFill(0xe5, 0x33, 0x49);
const QColor kCardHeader(0x21, 0x4f, 0x8b);
// The card's three swatches, left to right.
const QList<QColor> kSwatches = {QColor(0x16, 0x7d, 0x8d), QColor(0xe1, 0xa1, 0x26), QColor(0xbc, 0x4d, 0x68)};

QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct ProgramWindow {
    QString title;
    QRect geometry;
};

// The process's mapped top-level windows, where the X server shows them.
QList<ProgramWindow> visibleWindows(qint64 pid)
{
    QList<ProgramWindow> windows;
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        QHash<QString, int> shell;
        for (const QString& line :
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                shell.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        const QString title = xdotool({QStringLiteral("getwindowname"), id}).trimmed();
        windows.append({title, QRect(shell.value(QStringLiteral("X")), shell.value(QStringLiteral("Y")),
                                   shell.value(QStringLiteral("WIDTH")), shell.value(QStringLiteral("HEIGHT")))});
    }
    return windows;
}

// The smallest rectangle holding every pixel of that colour in the area.
QRect colorBounds(const QImage& image, const QRect& area, const QColor& color)
{
    QRect bounds;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (sameColor(image.pixelColor(x, y), color))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// What the screen lacks of the test card in the editor's area: empty when
// the header band stands above three solid swatches of the card's colours,
// side by side, in the card's proportions.
QString testCardFault(const QImage& shot, const QRect& editor)
{
    QList<QRect> swatches;
    for (const QColor& color : kSwatches) {
        const QRect bounds = colorBounds(shot, editor, color);
        if (bounds.width() < 40 || countColor(shot, bounds, color) < bounds.width() * bounds.height() * 9 / 10)
            return QStringLiteral("no solid %1 swatch in the editor").arg(color.name());
        const double ratio = double(bounds.width()) / bounds.height();
        if (ratio < 1.1 || ratio > 1.35)
            return QStringLiteral("the %1 swatch is %2 × %3").arg(color.name()).arg(bounds.width()).arg(bounds.height());
        swatches.append(bounds);
    }
    for (qsizetype i = 1; i < swatches.size(); ++i) {
        if (swatches[i].left() <= swatches[i - 1].right() || std::abs(swatches[i].top() - swatches[0].top()) > 2)
            return QStringLiteral("the swatches are not side by side in the card's order");
    }
    const QRect header = colorBounds(shot, editor, kCardHeader);
    if (header.isEmpty() || header.bottom() >= swatches[0].top() || header.left() > swatches[0].left()
        || header.right() < swatches[2].right())
        return QStringLiteral("no header band above the swatches");
    return {};
}

// What is wrong with the panel's tab: empty when it is docked to the top
// edge of the primary screen and painted in its colour.
QString panelTabFault(const QImage& shot, const QRect& tab, const QRect& screen)
{
    if (tab.top() != screen.top() || tab.left() < screen.left() || tab.right() > screen.right())
        return QStringLiteral("the tab is not at the top edge of the primary screen");
    if (tab.width() <= tab.height())
        return QStringLiteral("the tab does not lie along the top edge");
    if (countColor(shot, tab, kTabFill) < tab.width() * tab.height() / 2)
        return QStringLiteral("the tab is not painted in its colour");
    return {};
}

} // namespace

class TestCardScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheTestCardAndThePanelTab();
};

void TestCardScreenTest::showsTheTestCardAndThePanelTab()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    ProgramProfile profile;
    profile.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    profile.start(program, {QStringLiteral("--test-card")});
    QVERIFY(program.waitForStarted());

    // The program starts slowly with the sanitizers; the screen is looked
    // at until it shows both or the time is up.
    QImage shot;
    QString fault = QStringLiteral("no window of the program is shown");
    for (const QDeadlineTimer deadline(30000); !fault.isEmpty() && !deadline.hasExpired(); QTest::qWait(100)) {
        if (program.state() != QProcess::Running)
            QFAIL(qPrintable(QStringLiteral("the program ended: ") + QString::fromUtf8(program.readAllStandardError())));
        const QList<ProgramWindow> windows = visibleWindows(program.processId());
        const auto panel = std::find_if(
            windows.cbegin(), windows.cend(), [](const ProgramWindow& w) { return w.title == kPanelTitle; });
        const auto editor = std::find_if(windows.cbegin(), windows.cend(),
            [](const ProgramWindow& w) { return w.title.endsWith(QLatin1String("Orvanthelix")); });
        if (panel == windows.cend() || editor == windows.cend())
            continue;
        shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_ARGB32);
        fault = testCardFault(shot, editor->geometry);
        if (fault.isEmpty())
            fault = panelTabFault(shot, panel->geometry, screen->geometry());
    }
    if (!shot.isNull())
        QVERIFY(!keepScreenshot(shot, QStringLiteral("test-card.png")).isEmpty());
    program.kill();
    program.waitForFinished();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

ORVANTHELIX_TEST_MAIN(TestCardScreenTest)
#include "tst_test_card_screen.moc"
