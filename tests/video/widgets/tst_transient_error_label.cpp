/*
 * Drives the label through its life with real timers: hidden at first, shown by a message, hidden
 * again by expiry or by an empty message. A remaining time of -1 stands for no running display
 * time, so the tests check it along with visibility.
 */
#include "support/TestMain.h"

#include "video/widgets/TransientErrorLabel.h"

using namespace orvanthelix;

class TransientErrorLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageShowsAsPlainTextUntilItExpires()
    {
        QWidget parent;
        auto* label = new TransientErrorLabel(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(label->isHidden());
        QCOMPARE(label->remainingDisplayTime(), -1);

        // Messages may quote file names; markup in them stays text.
        label->showMessage(QStringLiteral("Datei <b>x</b> fehlt"));
        QVERIFY(label->isVisible());
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->displayDuration(), 6000);
        QVERIFY(label->remainingDisplayTime() > 5000);

        // Set before the message that is to use it. With the default of 6000 ms the label would
        // outlast the five seconds QTRY_VERIFY waits.
        label->setDisplayDuration(20);
        label->showMessage(QStringLiteral("Noch ein Fehler"));
        QTRY_VERIFY(label->isHidden());
        QVERIFY(label->text().isEmpty());
        QCOMPARE(label->remainingDisplayTime(), -1);
    }

    void emptyMessageHidesAtOnce()
    {
        QWidget parent;
        auto* label = new TransientErrorLabel(&parent);
        parent.show();
        label->showMessage(QStringLiteral("Fehler"));
        QVERIFY(label->isVisible());
        label->showMessage(QString());
        // No event loop runs between the call and this check, so the hiding has to happen inside
        // showMessage.
        QVERIFY(label->isHidden());
        QCOMPARE(label->remainingDisplayTime(), -1);
    }

    void laterMessageRestartsTheDisplayTime()
    {
        // One second, so that the timer's coarse accuracy (5 %) stays well
        // below the time waited.
        TransientErrorLabel label;
        label.setDisplayDuration(1000);
        label.showMessage(QStringLiteral("Erster Fehler"));
        QTest::qWait(300);
        const int left = label.remainingDisplayTime();
        // 700 ms are due after the wait, plus up to 50 ms of timer tolerance. The lower bound
        // rules out -1, an expired label.
        QVERIFY2(left >= 0 && left <= 760, qPrintable(QString::number(left)));

        label.showMessage(QStringLiteral("Zweiter Fehler"));
        const int restarted = label.remainingDisplayTime();
        // Without a restart at most 760 would be left; a fresh second less 50 ms of tolerance is
        // 950.
        QVERIFY2(restarted >= 940, qPrintable(QString::number(restarted)));
        QCOMPARE(label.text(), QStringLiteral("Zweiter Fehler"));
    }
};

ORVANTHELIX_TEST_MAIN(TransientErrorLabelTest)
#include "tst_transient_error_label.moc"
