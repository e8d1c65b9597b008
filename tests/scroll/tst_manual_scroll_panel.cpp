/*
 * Shows a ManualScrollPanel for various regions on two screens and checks which windows it asks
 * for, where they go, how they look and when they vanish. The panel does not show its windows
 * itself but hands each to a presenter function; the Presenters helper supplies these, records the
 * calls in order and really shows the windows, so the tests can find, click and render them.
 * init() builds a new panel with an empty record for each test, and cleanup() destroys it and
 * demands that no window remains. Outcomes are read from the panel's signals and the windows still
 * visible.
 */
#include "support/DesktopFixture.h"
#include "support/TestMain.h"

#include "scroll/ManualScrollPanel.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace orvanthelix;

namespace {

const QString kNoRoom = QStringLiteral(
    "Außerhalb des Aufnahmebereichs ist kein Platz für die Steuerung. Bitte den Bereich verkleinern.");
const QString kInvalidRegion = QStringLiteral("Der Aufnahmebereich ist ungültig.");
const QString kNoPresenter = QStringLiteral("Die Steuerung für die manuelle Scrollaufnahme ist nicht verfügbar.");

// One call of a presenter, with its arguments as they were passed.
struct Presented {
    // Becomes null when the window is deleted, which lets the tests tell a deleted window from a
    // hidden one.
    QPointer<QWidget> window;
    // Copied at the time of the call, so it stays readable after the window is gone.
    QString name;
    QScreen* screen = nullptr;
    QRect geometry;
    bool activate = false;
};

// Presenters that show what they are given where they are told and note it;
// failOn names a screen on which the decoration presenter refuses.
struct Presenters {
    // Grows over all showings within a test and is never cleared between them, so a second
    // showing's calls follow those of the first.
    QList<Presented> calls;
    QScreen* failOn = nullptr;

    // The returned function keeps a pointer to this object, so the Presenters must outlive the
    // panel and must not move. An empty string returned means the window was shown; any other text
    // is the reason for a failure.
    ManualScrollPanel::Presenter panel()
    {
        return [this](QWidget* window, QScreen* screen, const QRect& geometry, bool activate) {
            return show(window, screen, geometry, activate);
        };
    }
    ManualScrollPanel::Presenter decorations()
    {
        return [this](QWidget* window, QScreen* screen, const QRect& geometry, bool activate) {
            // The refusal comes before show(), so a refused window is neither recorded nor made
            // visible.
            if (screen == failOn)
                return QStringLiteral("Die Abdunklung ist nicht verfügbar.");
            return show(window, screen, geometry, activate);
        };
    }
    QString show(QWidget* window, QScreen* screen, const QRect& geometry, bool activate)
    {
        calls.append({window, window->objectName(), screen, geometry, activate});
        window->setGeometry(geometry);
        window->show();
        return {};
    }
    QWidget* last(const QString& name) const
    {
        // Searched from the end, so that after repeated showings the newest window of that name is
        // found. The result is null if there was none or if the newest has been deleted.
        for (qsizetype k = calls.size() - 1; k >= 0; --k) {
            if (calls.at(k).name == name)
                return calls.at(k).window;
        }
        return nullptr;
    }
};

QScreen* screenAt(int index)
{
    return QGuiApplication::screens().at(index);
}

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> visible;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible.append(widget);
    }
    return visible;
}

// Paints a window into an image that starts fully transparent. Without DrawWindowBackground in the
// flags, pixels the widget does not paint itself keep an alpha of 0, which the tests use to
// recognise holes and empty areas.
QImage rendered(QWidget* window)
{
    QImage image(window->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class ManualScrollPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlWindow();
    void placesTheControlWindow_data();
    void placesTheControlWindow();
    void refusals_data();
    void refusals();
    void isolatedStreamBringsShadeAndPreview();
    void aFailingShadeLeavesNoWindow();
    void escapeAndCloseCancelOnce();
    void buttonsActOnlyWhileShown();
    void preview();
    void dismissDeletesEveryWindow();

private:
    void show(const QRectF& region, bool isolated);

    // Holds functions that point into m_presenters, which is why cleanup() destroys the panel at
    // the end of every test, before the fixture's members go.
    std::unique_ptr<ManualScrollPanel> m_panel;
    Presenters m_presenters;
};

void ManualScrollPanelTest::init()
{
    // Assigned in place: this empties the record and clears failOn while the address that the
    // presenter functions keep stays the same.
    m_presenters = Presenters();
    m_panel = std::make_unique<ManualScrollPanel>();
    m_panel->setPanelPresenter(m_presenters.panel());
    m_panel->setPresenter(m_presenters.decorations());
}

void ManualScrollPanelTest::cleanup()
{
    m_panel.reset();
    // Windows released through deleteLater() exist until their deferred delete event is handled.
    // Without sending these events here the check below would still find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void ManualScrollPanelTest::show(const QRectF& region, bool isolated)
{
    m_panel->showForRegion(region, isolated);
}

void ManualScrollPanelTest::controlWindow()
{
    // Without the isolated stream there is neither shade nor preview, so the control window is the
    // only call.
    show(QRectF(600, 300, 400, 300), false);
    QCOMPARE(m_presenters.calls.size(), 1);
    QWidget* window = m_presenters.calls.first().window;
    QCOMPARE(window->objectName(), QStringLiteral("manualScrollPanel"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Manuelle Scrollaufnahme"));
    QCOMPARE(window->windowFlags() & (Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Showing the controls must not take the activation away from the window being scrolled, and
    // closing them must not end the application.
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(window->width() >= 330 && window->height() >= 80);

    const auto* finish = window->findChild<QPushButton*>(QStringLiteral("manualScrollFinish"));
    const auto* cancel = window->findChild<QPushButton*>(QStringLiteral("manualScrollCancel"));
    QVERIFY(finish && cancel);
    QCOMPARE(finish->text(), QStringLiteral("Fertig"));
    QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
    for (const QPushButton* button : {finish, cancel}) {
        QCOMPARE(button->accessibleName(), button->text());
        QCOMPARE(button->toolTip(), button->text());
        // A click on a button without a focus policy leaves the keyboard focus where it was.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->height(), 30);
        QCOMPARE(button->iconSize(), QSize(26, 26));
        QVERIFY(!button->icon().isNull());
    }
    QVERIFY(finish->x() < cancel->x());

    auto* status = window->findChild<QLabel*>(QStringLiteral("manualScrollStatus"));
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Mit Mausrad oder Scrollbar langsam nach unten scrollen …"));
    QCOMPARE(status->textFormat(), Qt::PlainText);
    QVERIFY(status->minimumWidth() >= 320);
    QVERIFY(status->minimumHeight() >= 3 * status->fontMetrics().lineSpacing());
    // As the label is set to plain text, the tags must appear literally instead of turning the
    // text bold.
    m_panel->setStatus(QStringLiteral("<b>3 Teilbilder</b>"));
    QCOMPARE(status->text(), QStringLiteral("<b>3 Teilbilder</b>"));
    QCOMPARE(status->toolTip(), QStringLiteral("<b>3 Teilbilder</b>"));
}

void ManualScrollPanelTest::placesTheControlWindow_data()
{
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<bool>("isolated");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("corner"); // where on the placement the window lies

    // Without the isolated stream the controls may not lie on the region, so a region filling the
    // first screen pushes them to the second. With the stream they may lie inside it.
    QTest::newRow("whole screen without the stream: the other screen")
        << QRectF(0, 0, 1920, 1080) << false << 1 << QStringLiteral("below-right of A");
    QTest::newRow("whole screen with the stream: top right, 8 in")
        << QRectF(0, 0, 1920, 1080) << true << 0 << QStringLiteral("top right of A");
    QTest::newRow("in the middle: below") << QRectF(600, 300, 400, 300) << false << 0 << QStringLiteral("below");
}

void ManualScrollPanelTest::placesTheControlWindow()
{
    QFETCH(QRectF, region);
    QFETCH(bool, isolated);
    QFETCH(int, screen);
    QFETCH(QString, corner);

    // With no presenter for the decorations, even an isolated showing brings up just the control
    // window and reports no failure, so one call is expected in every row.
    m_panel->setPresenter({});
    QSignalSpy failed(m_panel.get(), &ManualScrollPanel::presentationFailed);
    show(region, isolated);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(m_presenters.calls.size(), 1);
    const Presented& call = m_presenters.calls.first();
    QCOMPARE(call.screen, screenAt(screen));
    QVERIFY(!call.activate);
    const QSize size = call.window->size();
    QCOMPARE(call.geometry.size(), size);
    QPoint expected;
    // The expected corners keep a margin of 8. Diagonally past a region of 1920 × 1080 that is
    // (1928, 1088), a point on the second screen. Below the region at (600, 300) of 400 × 300 the
    // window is centred on x = 600 + 200 = 800 and starts at 300 + 300 + 8 = 608.
    if (corner == QLatin1String("below-right of A"))
        expected = QPoint(1928, 1088);
    else if (corner == QLatin1String("top right of A"))
        expected = QPoint(1920 - 8 - size.width(), 8);
    else
        expected = QPoint(800 - size.width() / 2, 608);
    QCOMPARE(call.geometry.topLeft(), expected);
    QVERIFY(call.window->isVisible());
}

void ManualScrollPanelTest::refusals_data()
{
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<bool>("withPresenter");
    QTest::addColumn<QString>("message");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("x not a number") << QRectF(nan, 10, 400, 300) << true << kInvalidRegion;
    QTest::newRow("infinite height") << QRectF(10, 10, 400, infinity) << true << kInvalidRegion;
    QTest::newRow("empty") << QRectF(10, 10, 0, 300) << true << kInvalidRegion;
    QTest::newRow("every screen filled") << QRectF(0, 0, 4480, 1440) << true << kNoRoom;
    // The region is the valid one from the placement test, so only the missing presenter can cause
    // this failure.
    QTest::newRow("no panel presenter") << QRectF(600, 300, 400, 300) << false << kNoPresenter;
}

void ManualScrollPanelTest::refusals()
{
    QFETCH(QRectF, region);
    QFETCH(bool, withPresenter);
    QFETCH(QString, message);

    if (!withPresenter)
        m_panel->setPanelPresenter({});
    QSignalSpy failed(m_panel.get(), &ManualScrollPanel::presentationFailed);
    show(region, false);
    // Exactly one signal per refused showing, and the refusal comes before any window reaches a
    // presenter.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), message);
    QVERIFY(m_presenters.calls.isEmpty());
    QVERIFY(visibleWindows().isEmpty());
}

void ManualScrollPanelTest::isolatedStreamBringsShadeAndPreview()
{
    // The region spans x from 1700 to 2100 and the screens meet at 1920, so 220 columns lie on the
    // first screen and 180 on the second.
    const QRectF region(1700, 300, 400, 400); // on both screens, mostly on A
    show(region, true);
    QCOMPARE(m_presenters.calls.size(), 4);
    // One shade per screen the region touches, then the preview, then the panel.
    const Presented& shadeA = m_presenters.calls.at(0);
    const Presented& shadeB = m_presenters.calls.at(1);
    QCOMPARE(shadeA.name, QStringLiteral("manualScrollShade"));
    QCOMPARE(shadeA.screen, screenAt(0));
    QCOMPARE(shadeA.geometry, screenAt(0)->geometry());
    QCOMPARE(shadeB.name, QStringLiteral("manualScrollShade"));
    QCOMPARE(shadeB.screen, screenAt(1));
    QCOMPARE(shadeB.geometry, screenAt(1)->geometry());
    const Presented& preview = m_presenters.calls.at(2);
    QCOMPARE(preview.name, QStringLiteral("manualScrollPreview"));
    QCOMPARE(preview.screen, screenAt(0));
    // The preview of 148 × 540 stands 16 pixels left of the region with its bottom edge level with
    // the region's: x = 1536, y = 160.
    QCOMPARE(preview.geometry, QRect(1700 - 16 - 148, 700 - 540, 148, 540));
    QCOMPARE(m_presenters.calls.at(3).name, QStringLiteral("manualScrollPanel"));
    for (const Presented& call : std::as_const(m_presenters.calls))
        QVERIFY(!call.activate);

    // Shade and preview only decorate: wheel and mouse input must pass through them to the content
    // below. The control window is left out, as its buttons need the mouse.
    for (const Presented& call : {shadeA, preview}) {
        QWidget* window = call.window;
        QVERIFY(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(window->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(window->focusPolicy(), Qt::NoFocus);
    }

    // The shade darkens all but the region on its own screen and outlines
    // the region grown by a pixel: left and top next to it, right and bottom
    // a pixel off, as a rectangle's outline falls.
    const QRgb shade = qRgba(0, 0, 0, 115);
    const QImage shadeOnA = rendered(shadeA.window);
    QCOMPARE(shadeOnA.pixel(10, 10), shade);
    QCOMPARE(shadeOnA.pixel(1698, 500), shade);
    QCOMPARE(qAlpha(shadeOnA.pixel(1700, 300)), 0);
    QCOMPARE(qAlpha(shadeOnA.pixel(1800, 699)), 0);
    QCOMPARE(shadeOnA.pixel(1800, 700), shade);
    // The grown rectangle starts at (1699, 299) and is 402 wide and high. An outline one pixel
    // wide falls on its left and top at 1699 and 299, but on its right and bottom at 2101 and 701.
    // This leaves row 700 as a shaded gap between the hole, which ends at 699, and the outline.
    const QRgb outline = shadeOnA.pixel(1699, 500);
    QVERIFY2(qAlpha(outline) >= 210 && qRed(outline) > 200 && qRed(outline) == qBlue(outline),
             qPrintable(QString::number(outline, 16)));
    QCOMPARE(shadeOnA.pixel(1800, 299), outline);
    QCOMPARE(shadeOnA.pixel(1800, 701), outline);
    QCOMPARE(shadeOnA.pixel(1800, 702), shade);
    // On the second screen the hole lies at the screen's own coordinates.
    const QImage shadeOnB = rendered(shadeB.window);
    // Column 100 here is 1920 + 100 = 2020 on the desktop, inside the region. The hole ends at
    // 2099, which is column 179, then come the gap at 180 and the outline at 181.
    QCOMPARE(qAlpha(shadeOnB.pixel(100, 500)), 0);
    QCOMPARE(shadeOnB.pixel(180, 500), shade);
    QCOMPARE(shadeOnB.pixel(181, 500), outline);
    QCOMPARE(shadeOnB.pixel(182, 500), shade);
}

void ManualScrollPanelTest::aFailingShadeLeavesNoWindow()
{
    // The shade on the first screen is already up when the second is refused, so the panel has to
    // take it down again and must not go on to the preview or the controls.
    m_presenters.failOn = screenAt(1);
    QSignalSpy failed(m_panel.get(), &ManualScrollPanel::presentationFailed);
    show(QRectF(1700, 300, 400, 400), true);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("Die Abdunklung ist nicht verfügbar."));
    QCOMPARE(m_presenters.calls.size(), 1); // the first shade, then nothing more
    QVERIFY(visibleWindows().isEmpty());
}

void ManualScrollPanelTest::escapeAndCloseCancelOnce()
{
    // The panel is reused for both rounds. The spy is created anew in each, so its count covers
    // one showing only.
    for (const bool byEscape : {true, false}) {
        show(QRectF(1700, 300, 400, 400), true);
        const QPointer<QWidget> window = m_presenters.last(QStringLiteral("manualScrollPanel"));
        QVERIFY(window);
        QSignalSpy cancelled(m_panel.get(), &ManualScrollPanel::cancelRequested);
        if (byEscape) {
            QTest::keyClick(window, Qt::Key_Escape);
            // The second key press reaches a window that is already hidden and must not send
            // another request.
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            // close() returns false because the window refuses the close event; the panel hides
            // its windows and asks for cancelling instead.
            QVERIFY(!window->close());
            QVERIFY(!window->close());
        }
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(visibleWindows().isEmpty());
        QVERIFY(window); // still there until dismissed
        m_panel->dismiss();
    }
}

void ManualScrollPanelTest::buttonsActOnlyWhileShown()
{
    QSignalSpy finished(m_panel.get(), &ManualScrollPanel::finishRequested);
    QSignalSpy cancelled(m_panel.get(), &ManualScrollPanel::cancelRequested);
    show(QRectF(600, 300, 400, 300), false);
    QWidget* first = m_presenters.last(QStringLiteral("manualScrollPanel"));
    // Guarded, because the button belongs to a window that the next showing replaces and releases.
    const QPointer<QPushButton> staleFinish = first->findChild<QPushButton*>(QStringLiteral("manualScrollFinish"));

    // A second showing replaces the window: the old one's buttons are dead.
    show(QRectF(600, 300, 400, 300), false);
    QWidget* second = m_presenters.last(QStringLiteral("manualScrollPanel"));
    QVERIFY(second != first);
    // No events have been processed since the replacement, so the old button still exists and can
    // be clicked. Its click must neither finish the recording nor hide the new window.
    QVERIFY(staleFinish);
    staleFinish->click();
    QCOMPARE(finished.count(), 0);
    QVERIFY(second->isVisible());

    // The first accepted click hides all windows and ends the showing, so the click on Cancel
    // after it has no effect.
    second->findChild<QPushButton*>(QStringLiteral("manualScrollFinish"))->click();
    QCOMPARE(finished.count(), 1);
    QVERIFY(visibleWindows().isEmpty());
    second->findChild<QPushButton*>(QStringLiteral("manualScrollCancel"))->click();
    QCOMPARE(cancelled.count(), 0);

    show(QRectF(600, 300, 400, 300), false);
    QWidget* third = m_presenters.last(QStringLiteral("manualScrollPanel"));
    m_panel->hideWindows();
    // After hideWindows() the buttons still exist but no longer send requests, just as after a
    // finished showing.
    third->findChild<QPushButton*>(QStringLiteral("manualScrollCancel"))->click();
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(finished.count(), 1);
}

void ManualScrollPanelTest::preview()
{
    QImage thumbnail(60, 400, QImage::Format_RGB32);
    thumbnail.fill(QColor(0x20, 0x80, 0x40));
    m_panel->setPreview(thumbnail, QSize(1280, 4000)); // nothing shown yet

    show(QRectF(600, 300, 400, 400), true);
    QWidget* window = m_presenters.last(QStringLiteral("manualScrollPreview"));
    QVERIFY(window);
    // Same placement as for the isolated stream: x = 600 - 16 - 148 = 436 and y = 700 - 540 = 160.
    QCOMPARE(window->geometry(), QRect(436, 160, 148, 540));
    const QImage empty = rendered(window);
    // The picture set before the showing was not kept: the middle of the window is still
    // transparent.
    QCOMPARE(qAlpha(empty.pixel(74, 500)), 0);

    // An empty size or a null image is ignored as a whole, so neither the accessible name nor the
    // painted content may change.
    m_panel->setPreview(thumbnail, QSize());
    m_panel->setPreview(QImage(), QSize(1280, 4000));
    QVERIFY(window->accessibleName().isEmpty());
    QCOMPARE(rendered(window), empty);

    m_panel->setPreview(thumbnail, QSize(1280, 4000));
    QCOMPARE(window->accessibleName(), QStringLiteral("Aufgenommen: 1280 × 4000 Pixel"));
    // 60 × 400 fits 240 × 720 as 108 × 720, and that fits 140 × 532 as
    // 79 × 532, centred, 4 pixels above the bottom, framed 3 pixels wide in
    // white.
    const QImage shown = rendered(window);
    // The window is 148 × 540, so a width of 79 leaves (148 - 79) / 2 = 34 on the left after
    // rounding down. From row 4 the 532 rows end at 535, four above the window's bottom edge.
    const QRect placed(34, 4, 79, 532);
    const QRgb green = qRgb(0x20, 0x80, 0x40);
    const QRgb white = qRgb(0xff, 0xff, 0xff);
    QCOMPARE(shown.pixel(placed.center()), green);
    QCOMPARE(shown.pixel(placed.left() + 2, placed.top() + 2), green);
    QCOMPARE(shown.pixel(placed.right() - 2, placed.bottom() - 2), green);
    QCOMPARE(shown.pixel(placed.left() - 1, placed.center().y()), white);
    // The frame covers the three pixels outside the picture, columns 31 to 33 on the left. One
    // pixel further out, at 30, the window is transparent again.
    QCOMPARE(shown.pixel(placed.left() - 3, placed.center().y()), white);
    QCOMPARE(shown.pixel(placed.right() + 3, placed.center().y()), white);
    QCOMPARE(shown.pixel(placed.center().x(), placed.top() - 3), white);
    QCOMPARE(shown.pixel(placed.center().x(), placed.bottom() + 3), white);
    QCOMPARE(qAlpha(shown.pixel(placed.left() - 4, placed.center().y())), 0);
    QCOMPARE(qAlpha(shown.pixel(placed.center().x(), placed.bottom() + 4)), 0);

    // Hidden, it no longer changes.
    m_panel->hideWindows();
    m_panel->setPreview(thumbnail, QSize(640, 480));
    // The name still gives the earlier size, so the update sent to the hidden preview was dropped.
    QCOMPARE(window->accessibleName(), QStringLiteral("Aufgenommen: 1280 × 4000 Pixel"));
}

void ManualScrollPanelTest::dismissDeletesEveryWindow()
{
    show(QRectF(1700, 300, 400, 400), true);
    QCOMPARE(m_presenters.calls.size(), 4);
    m_panel->dismiss();
    // dismiss() hides the windows at once but leaves their deletion to the event loop, which is
    // why the deferred delete events are sent before the pointers are checked.
    QVERIFY(visibleWindows().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const Presented& call : std::as_const(m_presenters.calls))
        QVERIFY(call.window.isNull());
    m_panel->setStatus(QStringLiteral("nach dem Schließen")); // no window left to write to

    // The panel's end takes the windows it still has along.
    show(QRectF(1700, 300, 400, 400), true);
    // The first four calls belong to the showing dismissed above, whose pointers are already null
    // and would prove nothing here.
    const QList<Presented> shown = m_presenters.calls.mid(4);
    m_panel.reset();
    // No deferred delete events are sent this time: the panel's destructor has to delete its
    // windows directly.
    for (const Presented& call : shown)
        QVERIFY(call.window.isNull());
}

// The coordinates in these tests depend on this pair of screens: the first is 1920 × 1080 at the
// origin and the second begins at x = 1920.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(ManualScrollPanelTest, orvanthelix::test::kTwoScreens)
#include "tst_manual_scroll_panel.moc"
