// The bar under the canvas: the recent-captures strip it folds, the storage
// and selection figure and the delete button for the selection.

#include "support/TestMain.h"

#include "ArchiveWindowFixture.h"

#include "app/SettingsKeys.h"

#include <QCheckBox>
#include <QSettings>

using namespace orvanthelix;
using namespace orvanthelix::test;

using BarFixture = ArchiveWindowFixture;

// Works the bar through an editor window over an archive of a few captures. Each test builds a
// BarFixture with the number of captures it needs, unfolds the strip with the toggle, selects in
// it and then reads the usage label or the delete button. What the strip remembers and whether a
// delete asks first come from QSettings, which outlive a window, so init clears them and a test
// writes the settings it needs before it builds the fixture.
class ArchiveBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    void stripFoldsAndRemembers();
    void selectionAddsItsSize();
    void deleteButtonFollowsTheSelection_data();
    void deleteButtonFollowsTheSelection();
    void deleteButtonDuringACapture();
    void deleteButtonDeletesTheStripSelection();
};

void ArchiveBarTest::stripFoldsAndRemembers()
{
    {
        // Lives in its own block so that this window is gone before the next one is built; the two
        // meet only through the stored setting.
        BarFixture fixture(2);
        QVERIFY(fixture.window->show());
        QToolButton* toggle = fixture.button("archiveButton");
        QVERIFY(toggle->isEnabled());
        QVERIFY(toggle->isCheckable());
        QVERIFY(!toggle->isChecked());
        QCOMPARE(toggle->text(), QStringLiteral("Archiv ▾"));
        QVERIFY(fixture.strip()->isHidden());

        toggle->click();
        QVERIFY(fixture.strip()->isVisible());
        QCOMPARE(toggle->text(), QStringLiteral("Archiv ▴"));
        QCOMPARE(QSettings().value(settingKeys::archiveExpanded), QVariant(true));
        QCOMPARE(fixture.thumbnails()->count(), 2);

        toggle->click();
        QVERIFY(fixture.strip()->isHidden());
        QCOMPARE(toggle->text(), QStringLiteral("Archiv ▾"));
        QCOMPARE(QSettings().value(settingKeys::archiveExpanded), QVariant(false));
    }
    // The next window starts as the last one was left.
    QSettings().setValue(settingKeys::archiveExpanded, true);
    // The last click above stored false, so the true written by hand is what this window has to
    // pick up while it is built.
    BarFixture fixture(1);
    QVERIFY(fixture.button("archiveButton")->isChecked());
    QCOMPARE(fixture.button("archiveButton")->text(), QStringLiteral("Archiv ▴"));
    // This window is never shown, so isVisible would be false either way; isHidden tells whether
    // the strip itself was folded.
    QVERIFY(!fixture.strip()->isHidden());
}

void ArchiveBarTest::selectionAddsItsSize()
{
    BarFixture fixture(3);
    QVERIFY(fixture.window->show());
    fixture.button("archiveButton")->click();
    const QString total = QStringLiteral("Archiv: %1").arg(dataSize(fixture.archive->totalSize()));
    // With a total of zero the label would match without any capture having been measured.
    QVERIFY(fixture.archive->totalSize() > 0);

    fixture.selectInStrip(2);
    const QStringList selected = fixture.strip()->selectedIds();
    QCOMPARE(selected.size(), 2);
    // Selecting two of three gives the total first, then the count, then the size of just those
    // two entries.
    QCOMPARE(fixture.usage()->text(), total + QStringLiteral(" · 2 ausgewählt · %1").arg(dataSize(fixture.sizeOf(selected))));

    // A folded strip's selection no longer counts.
    fixture.button("archiveButton")->click();
    QCOMPARE(fixture.usage()->text(), total);
    fixture.button("archiveButton")->click();
    // Unfolds again and selects nothing, so the figure must stay at the bare total without a "0
    // ausgewählt" part.
    fixture.selectInStrip(0);
    QCOMPARE(fixture.usage()->text(), total);
}

void ArchiveBarTest::deleteButtonFollowsTheSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("archiveBusy");
    QTest::addColumn<bool>("windowBusy");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("toolTip");

    // The tooltip follows the selection alone: with three selected it names the three even while a
    // busy archive or window disables the button.
    const QString three = QStringLiteral("3 ausgewählte Archivaufnahmen löschen (Entf)");
    QTest::addRow("three selected") << 3 << false << false << true << three;
    QTest::addRow("none selected") << 0 << false << false << false
                                   << QStringLiteral("Ausgewählte Archivaufnahmen löschen (Entf)");
    QTest::addRow("archive busy") << 3 << true << false << false << three;
    QTest::addRow("window busy") << 3 << false << true << false << three;
}

void ArchiveBarTest::deleteButtonFollowsTheSelection()
{
    QFETCH(int, selected);
    QFETCH(bool, archiveBusy);
    QFETCH(bool, windowBusy);
    QFETCH(bool, enabled);
    QFETCH(QString, toolTip);

    BarFixture fixture(4);
    QVERIFY(fixture.window->show());
    QToolButton* remove = fixture.button("deleteArchiveSelection");
    // Nothing is selected yet and the strip is still folded, so the button has to start disabled.
    QVERIFY(!remove->isEnabled());
    QCOMPARE(remove->accessibleName(), QStringLiteral("Ausgewählte Archivaufnahmen löschen (Entf)"));
    fixture.button("archiveButton")->click();
    fixture.selectInStrip(selected);
    if (archiveBusy) {
        // Busy until the write runs from the event loop.
        DocumentState capture;
        capture.id = QStringLiteral("capture");
        capture.baseImage = QImage(8, 8, QImage::Format_ARGB32);
        capture.baseImage.fill(Qt::blue);
        fixture.archive->addImage(capture, 1, QString(), QString());
        QVERIFY(fixture.archive->isBusy());
    }
    if (windowBusy)
        fixture.window->window->setBusy(true);
    QCOMPARE(remove->isEnabled(), enabled);
    QCOMPARE(remove->toolTip(), toolTip);
    // Freeing the window must bring the button back by itself; the selection is not touched again.
    if (windowBusy) {
        fixture.window->window->setBusy(false);
        QVERIFY(remove->isEnabled());
    }
}

void ArchiveBarTest::deleteButtonDuringACapture()
{
    BarFixture fixture(2);
    QVERIFY(fixture.window->show());
    // Must be off before the capture starts, otherwise the editor would be hidden for it.
    fixture.window->window->findChild<QCheckBox*>(QStringLiteral("hideDuringCapture"))->setChecked(false);
    fixture.button("archiveButton")->click();
    fixture.selectInStrip(1);
    // The editor stays on screen and usable while this capture runs.
    fixture.window->window->startSelectedCapture();
    QVERIFY(fixture.window->window->isBusy());
    QVERIFY(fixture.button("deleteArchiveSelection")->isEnabled());
}

void ArchiveBarTest::deleteButtonDeletesTheStripSelection()
{
    // Without this the delete would wait for an answer to its question.
    QSettings().setValue(settingKeys::confirmArchiveDelete, false);
    BarFixture fixture(3);
    QVERIFY(fixture.window->show());
    fixture.button("archiveButton")->click();
    fixture.selectInStrip(2);
    const QStringList selected = fixture.strip()->selectedIds();
    fixture.button("deleteArchiveSelection")->click();
    // The delete may finish from the event loop, hence the polling; three captures less the two
    // selected leave one.
    QTRY_COMPARE(fixture.archive->entries().size(), 1);
    QVERIFY(!selected.contains(fixture.archive->entries().value(0).id));
    QCOMPARE(fixture.usage()->text(), QStringLiteral("Archiv: %1").arg(dataSize(fixture.archive->totalSize())));
}

ORVANTHELIX_TEST_MAIN(ArchiveBarTest)
#include "tst_archive_bar.moc"
