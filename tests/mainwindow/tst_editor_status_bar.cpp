// The editor's status bar paints its messages clear of the trailing check box.

#include "support/TestMain.h"

#include "mainwindow/EditorStatusBar.h"

#include <QCheckBox>
#include <QImage>

using namespace orvanthelix;

namespace {

// The right-most column with text ink on the middle rows of the bar's own
// painting (children left out); -1 when there is none.
int rightmostInk(EditorStatusBar& bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const int ink = qGray(bar.palette().color(QPalette::WindowText).rgb());
    const int paper = qGray(bar.palette().color(QPalette::Window).rgb());
    int rightmost = -1;
    for (int y = bar.height() / 4; y < bar.height() * 3 / 4; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qGray(image.pixel(x, y)) - ink) < std::abs(paper - ink) / 2)
                rightmost = std::max(rightmost, x);
        }
    }
    return rightmost;
}

} // namespace

class EditorStatusBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void longMessageEndsBeforeTheCheckBox();
};

void EditorStatusBarTest::longMessageEndsBeforeTheCheckBox()
{
    EditorStatusBar bar;
    QCOMPARE(bar.contentsMargins(), QMargins(18, 4, 18, 4));
    auto* box = new QCheckBox(QStringLiteral("Bild automatisch kopieren"));
    bar.addPermanentWidget(box);
    bar.setTrailingWidget(box);
    bar.resize(640, 32);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    bar.showMessage(QString(200, QLatin1Char('W')));
    const int limit = box->geometry().left() - 12;
    const int inkEnd = rightmostInk(bar);
    QVERIFY2(inkEnd <= limit, qPrintable(QStringLiteral("%1 > %2").arg(inkEnd).arg(limit)));
    // The elided text with its ellipsis uses the room up to the limit.
    QVERIFY2(inkEnd > limit - bar.fontMetrics().horizontalAdvance(QStringLiteral("W…")) - 2,
        qPrintable(QStringLiteral("%1 far before %2").arg(inkEnd).arg(limit)));

    // Without the visible check box the message may use the whole width.
    box->hide();
    bar.repaint();
    QVERIFY(rightmostInk(bar) > box->geometry().left());

    // Without a message the bar paints as usual: no text of its own.
    box->show();
    bar.clearMessage();
    QCOMPARE(rightmostInk(bar), -1);
}

ORVANTHELIX_TEST_MAIN(EditorStatusBarTest)
#include "tst_editor_status_bar.moc"
