// The one refresh of the editor window's actions and status texts, and the
// workspace modes it reads: the background mode and the side panels.

#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "app/Theme.h"
#include "editor/BackgroundPanel.h"
#include "mainwindow/StatusIndicator.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

// Drives the window through its actions, canvas and document, then reads the result back from
// child widgets looked up by object name and compares their German texts literally. Apart from
// statusIndicator(), which needs only a label, every test builds its own WindowFixture, so no
// window state passes from one to the next. Widgets are checked with isHidden() rather than
// isVisible(): it reports the explicit hide state, while isVisible() is also false for a child of
// a window that is not on screen, and no test here calls show().
class MainWindowRefreshTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so a setting stored by one row cannot
    // change the next.
    void init() { clearSettings(); }

    void withoutAnImage();
    void sizeText_data();
    void sizeText();
    void titleAndSaveStatusFollowTheUndoStack();
    void statusIndicator_data();
    void statusIndicator();
    void backgroundModeSwapsThePanels();
    void backgroundModeEndsWithAnotherTool();
    void backgroundModeWaitsWhileBusy();
};

// Checks the empty window first and then loads an image into the same window, so the second half
// proves that the refresh turns the same widgets around.
void MainWindowRefreshTest::withoutAnImage()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("imageTitle"))->text(), QStringLiteral("Dein nächster Screenshot"));
    auto* archiveStatus = window.findChild<QLabel*>(QStringLiteral("imageArchiveStatus"));
    QVERIFY(archiveStatus->text().isEmpty());
    QVERIFY(archiveStatus->isHidden());
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("saveStatus"))->text().isEmpty());
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("editorEmptyState"))->isHidden());
    QVERIFY(fixture.canvas().isHidden());
    // The size label is recognised by its text among all labels of the bar; one match is enough,
    // whatever the other labels say.
    bool sizeShown = false;
    for (QLabel* label : window.findChild<QWidget*>(QStringLiteral("archiveBar"))->findChildren<QLabel*>())
        sizeShown = sizeShown || label->text() == QLatin1StringView("Kein Bild");
    QVERIFY(sizeShown);

    // These actions need an image. The null check comes first and both checks print the name, so a
    // renamed action is reported instead of being dereferenced.
    for (const char* name : {"shareAction", "recognizeTextAction", "pinImageAction", "exportMediaAction",
             "copyImageAction", "saveProjectAction", "removeCurrentImageAction", "backgroundTool", "insertImageAction"}) {
        auto* action = window.findChild<QAction*>(QLatin1StringView(name));
        QVERIFY2(action, name);
        QVERIFY2(!action->isEnabled(), name);
    }
    QVERIFY(!fixture.toolAction(EditorView::Rectangle)->isEnabled());
    QVERIFY(!window.findChild<BackgroundPanel*>()->isEnabled());
    // The archive save is offered only with an archive.
    QVERIFY(!window.findChild<QAction*>(QStringLiteral("saveImageToArchiveAction"))->isVisible());
    // The action's visibility and the button's hidden state are separate properties, so both are
    // checked.
    QVERIFY(window.findChild<QToolButton*>(QStringLiteral("saveImageToArchiveButton"))->isHidden());

    QVERIFY(fixture.loadImage());
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("editorEmptyState"))->isHidden());
    QVERIFY(!fixture.canvas().isHidden());
    QVERIFY(fixture.toolAction(EditorView::Rectangle)->isEnabled());
    QVERIFY(window.findChild<QAction*>(QStringLiteral("recognizeTextAction"))->isEnabled());
    QVERIFY(window.findChild<QAction*>(QStringLiteral("backgroundTool"))->isEnabled());
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("imageTitle"))->text(), QStringLiteral("Unbenannt"));
    QVERIFY(!archiveStatus->isHidden());
    // setStatusIndicator() leaves markup in text() and the plain words in the accessible name, as
    // statusIndicator() below shows.
    QCOMPARE(archiveStatus->accessibleName(), QStringLiteral("Nicht im Archiv"));
}

// A null crop marks the row without cropping. The third row adds the padding to the crop, not to
// the image: 200 + 2 × 64 = 328 and 100 + 2 × 64 = 228.
void MainWindowRefreshTest::sizeText_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("background");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole image") << QRect() << false << QStringLiteral("1000 × 500 Pixel · 3 Objekte");
    QTest::newRow("cropped") << QRect(10, 20, 200, 100) << false << QStringLiteral("200 × 100 Pixel · 3 Objekte");
    // 64 pixels of padding on every side.
    QTest::newRow("cropped on a background") << QRect(10, 20, 200, 100) << true
                                             << QStringLiteral("328 × 228 Pixel · 3 Objekte");
}

void MainWindowRefreshTest::sizeText()
{
    QFETCH(QRect, crop);
    QFETCH(bool, background);
    QFETCH(QString, shown);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(1000, 500)));
    // The boxes start at x = 10, 30 and 50 and cover y = 10 to 20. The crop of the later rows
    // begins at y = 20, so all three lie outside it and must still be counted as 3 objects.
    for (int i = 0; i < 3; ++i)
        fixture.add(areaOf(AnnotationRectangle, QRectF(10 + 20 * i, 10, 10, 10)));
    if (!crop.isNull())
        QVERIFY(fixture.document().setCrop(crop));
    if (background) {
        // Only the switch is set; the 64 pixels the third row expects rest on the style's
        // defaults, so changing those changes this test.
        BackgroundStyle style;
        style.enabled = true;
        QVERIFY(fixture.document().setBackground(style));
    }
    bool found = false;
    for (QLabel* label : fixture.window->findChild<QWidget*>(QStringLiteral("archiveBar"))->findChildren<QLabel*>())
        found = found || label->text() == shown;
    QVERIFY2(found, qPrintable(shown));
}

void MainWindowRefreshTest::titleAndSaveStatusFollowTheUndoStack()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    // windowTitle() returns the "[*]" placeholder as it was set. Qt turns it into a modified mark
    // only in the displayed title, depending on isWindowModified().
    QCOMPARE(window.windowTitle(), QStringLiteral("Unbenannt[*] – Orvanthelix"));
    QVERIFY(!window.isWindowModified());
    QVERIFY(fixture.loadImage());
    auto* saveStatus = window.findChild<QLabel*>(QStringLiteral("saveStatus"));
    // A freshly loaded image counts as saved, with nothing to undo.
    QCOMPARE(saveStatus->text(), QStringLiteral("✓ Gespeichert"));
    QVERIFY(!fixture.action(QStringLiteral("Rückgängig"))->isEnabled());

    fixture.add(areaOf(AnnotationRectangle));
    QVERIFY(window.isWindowModified());
    QCOMPARE(saveStatus->text(), QStringLiteral("Ungespeichert"));
    QVERIFY(fixture.action(QStringLiteral("Rückgängig"))->isEnabled());
    // Undoing the only step returns to the clean state, so the window counts as saved again and
    // the step becomes available to redo.
    fixture.action(QStringLiteral("Rückgängig"))->trigger();
    QVERIFY(!window.isWindowModified());
    QCOMPARE(saveStatus->text(), QStringLiteral("✓ Gespeichert"));
    QVERIFY(fixture.action(QStringLiteral("Wiederholen"))->isEnabled());

    // While busy nothing is undone, and both stay disabled.
    fixture.window->setBusy(true);
    QVERIFY(!fixture.action(QStringLiteral("Wiederholen"))->isEnabled());
    fixture.window->setBusy(false);
    // The end of the busy state must bring back what the undo stack allows, not leave the action
    // disabled.
    QVERIFY(fixture.action(QStringLiteral("Wiederholen"))->isEnabled());
}

// The dot's colour depends on both the theme and the ok flag, hence one row for each of the four
// pairs.
void MainWindowRefreshTest::statusIndicator_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("dot");
    QTest::newRow("archived, light") << false << true << QStringLiteral("#197b41");
    QTest::newRow("archived, dark") << true << true << QStringLiteral("#69d58c");
    QTest::newRow("pending, light") << false << false << QStringLiteral("#6f7378");
    QTest::newRow("pending, dark") << true << false << QStringLiteral("#a5a9ae");
}

void MainWindowRefreshTest::statusIndicator()
{
    QFETCH(bool, dark);
    QFETCH(bool, ok);
    QFETCH(QString, dot);
    // The theme has to be set before the call, because the colour is written into the label's text
    // as a fixed value.
    applyTheme(dark);
    QLabel label;
    // Text from elsewhere is shown as it is, never as markup.
    setStatusIndicator(&label, ok, QStringLiteral("<b>Im Archiv</b>"));
    // The tags arrive escaped and so stay readable in a rich text label, whereas the accessible
    // name keeps the raw text.
    QCOMPARE(label.text(),
        QStringLiteral("<span style='color:%1'>●</span>&nbsp;&lt;b&gt;Im Archiv&lt;/b&gt;").arg(dot));
    QCOMPARE(label.textFormat(), Qt::RichText);
    QCOMPARE(label.accessibleName(), QStringLiteral("<b>Im Archiv</b>"));
    // An empty text clears the label completely; a dot without words must not remain.
    setStatusIndicator(&label, ok, QString());
    QVERIFY(label.text().isEmpty());
    // The theme belongs to the whole process, so it is put back to light for the tests that
    // follow.
    applyTheme(false);
}

void MainWindowRefreshTest::backgroundModeSwapsThePanels()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    const QString object = fixture.add(areaOf(AnnotationRectangle));
    auto* dock = fixture.window->findChild<QDockWidget*>(QStringLiteral("propertiesDock"));
    auto* panel = fixture.window->findChild<BackgroundPanel*>();
    QAction* background = fixture.window->findChild<QAction*>(QStringLiteral("backgroundTool"));
    // Starting with the arrow tool and a selected object makes both resets visible: the mode must
    // switch the canvas to Select and drop the selection.
    fixture.toolAction(EditorView::Arrow)->trigger();
    fixture.canvas().selectAnnotation(object);

    background->trigger();
    QVERIFY(background->isChecked());
    QVERIFY(!panel->isHidden());
    QVERIFY(panel->isEnabled());
    QVERIFY(dock->isHidden());
    QCOMPARE(fixture.canvas().currentTool(), EditorView::Select);
    QVERIFY(!fixture.canvas().selectedAnnotation());
    // A refresh keeps the mode's check.
    fixture.add(areaOf(AnnotationEllipse));
    QVERIFY(background->isChecked());
    // The canvas does use Select at this point, but the background action holds the check mark in
    // its place.
    QVERIFY(!fixture.toolAction(EditorView::Select)->isChecked());

    // Selecting an object leaves the mode and checks the chosen tool again.
    fixture.canvas().selectAnnotation(object);
    QVERIFY(!background->isChecked());
    QVERIFY(fixture.toolAction(EditorView::Select)->isChecked());
    QVERIFY(panel->isHidden());
    QVERIFY(!dock->isHidden());
}

void MainWindowRefreshTest::backgroundModeEndsWithAnotherTool()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QAction* background = fixture.window->findChild<QAction*>(QStringLiteral("backgroundTool"));
    background->trigger();
    // The other way out of the mode: here the triggered tool itself becomes current, while leaving
    // by a selection ends with Select.
    fixture.toolAction(EditorView::Rectangle)->trigger();
    QVERIFY(!background->isChecked());
    QVERIFY(fixture.toolAction(EditorView::Rectangle)->isChecked());
    QCOMPARE(fixture.canvas().currentTool(), EditorView::Rectangle);
    QVERIFY(fixture.window->findChild<BackgroundPanel*>()->isHidden());
    QVERIFY(!fixture.window->findChild<QDockWidget*>(QStringLiteral("propertiesDock"))->isHidden());
}

void MainWindowRefreshTest::backgroundModeWaitsWhileBusy()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QAction* background = fixture.window->findChild<QAction*>(QStringLiteral("backgroundTool"));
    fixture.window->setBusy(true);
    QVERIFY(!background->isEnabled());
    QVERIFY(fixture.window->findChild<BackgroundPanel*>()->isInteractionBlocked());
    // Triggered anyway (a shortcut that was already on its way): nothing changes.
    background->setEnabled(true);
    // trigger() does nothing on a disabled action, so it was enabled by hand to reach the window's
    // own refusal. Triggering also toggles a checkable action before its slots run, so the window
    // has to take the check back.
    background->trigger();
    QVERIFY(!background->isChecked());
    QVERIFY(fixture.toolAction(EditorView::Select)->isChecked());
    QVERIFY(fixture.window->findChild<BackgroundPanel*>()->isHidden());
    fixture.window->setBusy(false);
    QVERIFY(!fixture.window->findChild<BackgroundPanel*>()->isInteractionBlocked());
}

// The Q_OBJECT class lives in this .cpp, so the .moc include below is needed; without it the
// meta-object that lists the test slots is not built in.
ORVANTHELIX_TEST_MAIN(MainWindowRefreshTest)
#include "tst_main_window_refresh.moc"
