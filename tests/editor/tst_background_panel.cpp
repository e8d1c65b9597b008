/*
 * Drives a BackgroundPanel through its child widgets, found by object name, and checks what
 * reaches the Document, the undo stack and the preset file. A discrete edit goes straight into the
 * document as one undo step, while a slider drag sends out previews and commits once when it ends;
 * many tests break into such a drag by undo, hiding, disabling, blocking or deleting the document.
 * Dialogs are replaced by scripted answers, so nothing waits for a user. Presets live in one file
 * at the default path, which is removed before each test, and the panel reads it again when a
 * preset is used.
 */
#include "support/NamedPipe.h"
#include "support/TestMain.h"

#include "ImageFixtures.h"
#include "PresetEntry.h"
#include "PresetLockHolder.h"
#include "TestFiles.h"
#include "app/Theme.h"
#include "document/Document.h"
#include "editor/BackgroundPanel.h"
#include "editor/BackgroundPresetFile.h"
#include "editor/BackgroundPresetStyle.h"
#include "editor/BackgroundPrompts.h"
#include "editor/CircleSwatchLayout.h"
#include "editor/ColorSwatch.h"
#include "video/recording/WheelSafeSlider.h"
#include "video/widgets/TransientErrorLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

#include <optional>

using namespace orvanthelix;

namespace {

// These texts are compared word for word with what the panel's error label shows, so a change of
// wording in the panel has to be repeated here.
const QString SizeMessage = QStringLiteral("Diese Hintergrundgröße ist für die Aufnahme zu groß. Bitte kleinere Werte wählen.");
const QString ReadMessage = QStringLiteral("Die gespeicherten Presets konnten nicht gelesen werden. Die Datei bleibt unverändert.");
const QString NameMessage = QStringLiteral("Bitte einen Preset-Namen mit 1 bis 80 Zeichen eingeben.");

// Answers the panel's dialogs and remembers what it was asked.
class ScriptedPrompts : public BackgroundPrompts {
public:
    // Left alone, this is an invalid QColor, which the panel takes as a cancelled dialog and
    // changes nothing.
    QColor colorAnswer;
    QString fileAnswer;
    // No value means a cancelled dialog. That differs from an empty text, which is an answer the
    // panel has to judge.
    std::optional<QString> nameAnswer;
    QStringList asked; // title and extras of every question, in order
    QColor initialColor;
    QString proposedName;

    QColor chooseColor(QWidget*, const QString& title, const QColor& initial) override
    {
        asked << title;
        initialColor = initial;
        return colorAnswer;
    }

    QString chooseImageFile(QWidget*, const QString& title, const QString& filter) override
    {
        // Adds two entries for one question, while chooseColor adds one, so the expected lists
        // differ in length from the number of dialogs.
        asked << title << filter;
        return fileAnswer;
    }

    std::optional<QString> askText(QWidget*, const QString& title, const QString& label, const QString& proposed) override
    {
        asked << title << label;
        proposedName = proposed;
        return nameAnswer;
    }
};

QImage capture(int width = 40, int height = 30)
{
    // ARGB32 has an alpha channel, but the fill is opaque.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

// Gives the panel scripted prompts; the panel owns them.
ScriptedPrompts* scriptPrompts(BackgroundPanel& panel)
{
    auto prompts = std::make_unique<ScriptedPrompts>();
    // The pointer has to be taken before the move empties the unique_ptr. It stays usable for as
    // long as the panel keeps these prompts.
    ScriptedPrompts* scripted = prompts.get();
    panel.setPrompts(std::move(prompts));
    return scripted;
}

// Puts an image and a background into the document as a starting point. Neither call leaves an
// undo step behind, so the tests can count steps from zero after it.
void start(Document& document, const BackgroundStyle& style, const QImage& image = capture())
{
    QVERIFY(document.setImage(image));
    // Works on a copy of the state, so the image set above is kept and the background alone is
    // replaced.
    DocumentState state = document.state();
    state.background = style;
    QVERIFY(document.setState(state));
}

// The other fields keep their defaults, and the tests count on these: padding 64, shadow 35, no
// offset, centred alignment and the first gradient with the colour 0x667eea.
BackgroundStyle enabledStyle()
{
    BackgroundStyle style;
    style.enabled = true;
    return style;
}

template <typename T>
T* child(QWidget& panel, const QString& name)
{
    // Gives null when no child has both this name and this type, so a test that uses the result
    // directly relies on the control being there.
    return panel.findChild<T*>(name);
}

QString errorText(QWidget& panel)
{
    auto* label = child<TransientErrorLabel>(panel, "backgroundError");
    // An empty text stands for no message. isHidden is asked rather than isVisible, because
    // isVisible is false for a label inside a panel that is not on screen, and some tests do not
    // show the panel.
    return label && !label->isHidden() ? label->text() : QString();
}

QStringList presetItems(QWidget& panel)
{
    QStringList items;
    auto* box = child<QComboBox>(panel, "backgroundSavedPresets");
    // The first item is the entry for own settings, so the preset at position n of the file is
    // item n + 1 here.
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QStringList checkedButtons(QWidget& panel)
{
    QStringList names;
    // Goes through the buttons of the whole panel, so a tile that wrongly stays checked next to
    // the right one shows up in the list.
    for (QAbstractButton* button : panel.findChildren<QAbstractButton*>()) {
        if (button->isCheckable() && button->isChecked())
            names << button->objectName();
    }
    // findChildren follows the widget tree, not the names. Sorting makes the result independent of
    // it, and the expected lists have to be in the same alphabetical order.
    names.sort();
    return names;
}

void writePresetFile(const QString& path, const QJsonArray& presets)
{
    // The directory may not exist yet, since init removes no more than the file, and a test may be
    // run on its own.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(writeBackgroundPresets(path, presets));
}

} // namespace

class BackgroundPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt calls init before each test function and each data row. Without the removal, presets
        // saved by one test would appear in the list of the next panel, which reads the same
        // default path.
        QFile::remove(defaultBackgroundPresetFile());
    }

    void controlsCarryTheirNames()
    {
        Document document;
        BackgroundPanel panel(document);
        QCOMPARE(panel.objectName(), QStringLiteral("backgroundPanel"));
        QCOMPARE(panel.presetFile(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/background-presets.json");

        // The second entry is the class name as the meta-object knows it, so the project's own
        // widgets need their namespace. A derived class passes as well.
        const QList<std::pair<QString, const char*>> controls = {
            {"backgroundScroll", "QScrollArea"}, {"backgroundContents", "QWidget"},
            {"backgroundSavedPresets", "QComboBox"}, {"backgroundSavePreset", "QToolButton"},
            {"backgroundRemovePreset", "QToolButton"}, {"backgroundNone", "QPushButton"},
            {"backgroundSolidPalette", "QWidget"}, {"backgroundTransparent", "QToolButton"},
            {"backgroundCustomColor", "QToolButton"}, {"backgroundImage", "QPushButton"},
            {"backgroundImageBlur", "QCheckBox"}, {"backgroundCaptureBlur", "QPushButton"},
            {"backgroundPadding", "orvanthelix::WheelSafeSlider"}, {"backgroundPaddingValue", "QSpinBox"},
            {"backgroundShadow", "orvanthelix::WheelSafeSlider"}, {"backgroundShadowValue", "QSpinBox"},
            {"backgroundRadius", "orvanthelix::WheelSafeSlider"}, {"backgroundRadiusValue", "QSpinBox"},
            {"backgroundOffsetX", "QSpinBox"}, {"backgroundOffsetY", "QSpinBox"},
            {"backgroundCenterHorizontal", "QToolButton"}, {"backgroundCenterVertical", "QToolButton"},
            {"backgroundRatio", "QComboBox"}, {"backgroundError", "orvanthelix::TransientErrorLabel"},
        };
        // Collects the names instead of stopping at the first, so one failed run lists all missing
        // controls.
        QStringList missing;
        for (const auto& [name, type] : controls) {
            const QList<QWidget*> found = panel.findChildren<QWidget*>(name);
            // Exactly one match is wanted, since a duplicate name would let the other tests act on
            // the wrong widget.
            if (found.size() != 1 || !found.first()->inherits(type))
                missing << name;
        }
        for (int i = 0; i < 20; ++i) {
            if (!child<QToolButton>(panel, QStringLiteral("backgroundGradient%1").arg(i)))
                missing << QStringLiteral("backgroundGradient%1").arg(i);
        }
        for (int i = 0; i < 9; ++i) {
            if (!child<QToolButton>(panel, QStringLiteral("backgroundAlignment%1").arg(i)))
                missing << QStringLiteral("backgroundAlignment%1").arg(i);
        }
        QCOMPARE(missing, QStringList());
        QVERIFY(qobject_cast<QAbstractButton*>(child<QWidget>(panel, "backgroundTransparent")));

        auto* ratio = child<QComboBox>(panel, "backgroundRatio");
        QStringList ratios;
        for (int i = 0; i < ratio->count(); ++i)
            ratios << ratio->itemText(i);
        QCOMPARE(ratios, (QStringList{"Automatisch", "1:1", "16:9", "4:3", "3:2", "9:16"}));
        // Without a preset file the list holds nothing but the entry for own settings.
        QCOMPARE(presetItems(panel), QStringList{"Eigene Einstellung"});
        QCOMPARE(child<QSlider>(panel, "backgroundShadow")->maximum(), 100);
        QCOMPARE(child<QSpinBox>(panel, "backgroundPaddingValue")->maximum(), 1024);
        QCOMPARE(child<QSpinBox>(panel, "backgroundOffsetY")->minimum(), -32768);
        // The tiles count row by row from the top left, so 5 is the middle row's right end. 130 is
        // Qt::AlignVCenter, 128, together with Qt::AlignRight, 2.
        QCOMPARE(child<QToolButton>(panel, "backgroundAlignment5")->property("backgroundAlignment").toInt(), 130);
        QCOMPARE(child<QToolButton>(panel, "backgroundGradient18")->toolTip(), QStringLiteral("Dämmerung"));
    }

    void paletteHoldsEighteenSwatchesInTheCircleLayout()
    {
        Document document;
        BackgroundPanel panel(document);
        auto* palette = child<QWidget>(panel, "backgroundSolidPalette");
        auto* layout = qobject_cast<CircleSwatchLayout*>(palette->layout());
        QVERIFY(layout);
        QCOMPARE(layout->columns(), 9);
        QCOMPARE(layout->rowSpacing(), 10);

        // The order on screen, which is not the order of the numbers: colour 8 stands in fourth
        // place, and the transparent swatch ends the first row of nine.
        const QStringList order = {"backgroundColor0", "backgroundColor1", "backgroundColor2", "backgroundColor8",
            "backgroundColor3", "backgroundColor4", "backgroundColor5", "backgroundColor6", "backgroundTransparent",
            "backgroundColor10", "backgroundColor7", "backgroundColor9", "backgroundColor11", "backgroundColor12",
            "backgroundColor13", "backgroundColor14", "backgroundColor15", "backgroundCustomColor"};
        QCOMPARE(layout->count(), 18);
        // Setting the geometry by hand lays the swatches out at a known width without showing the
        // panel.
        layout->setGeometry(QRect(0, 0, 200, layout->heightForWidth(200)));
        // Two rows of 20 with the row spacing of 10 between them.
        QCOMPARE(layout->heightForWidth(200), 50);
        for (int i = 0; i < 18; ++i) {
            QWidget* swatch = layout->itemAt(i)->widget();
            QCOMPARE(swatch->objectName(), order.at(i));
            QCOMPARE(swatch->size(), QSize(20, 20));
            // The first nine swatches are in the top row; the others start at 20 + 10 = 30.
            QCOMPARE(swatch->y(), i < 9 ? 0 : 30);
        }
        // The ninth swatch ends flush with the right edge: 200 - 20 = 180. The free 20 pixels are
        // spread over the eight gaps, 2.5 each.
        QCOMPARE(layout->itemAt(8)->widget()->x(), 180);
        QCOMPARE(child<QWidget>(panel, "backgroundColor8")->property("backgroundColor").value<QColor>(), QColor(0xeb7228));
        QCOMPARE(child<QWidget>(panel, "backgroundColor10")->toolTip(), QStringLiteral("Dunkelgrau"));
        // QColor ignores the alpha of a plain number and makes the colour opaque, so the six
        // digits are enough.
        QCOMPARE(child<QWidget>(panel, "backgroundColor10")->property("backgroundColor").value<QColor>(), QColor(0x818181));
        QCOMPARE(child<QWidget>(panel, "backgroundCustomColor")->property("colorSwatchKind").toInt(), int(CustomColorSwatch));
    }

    void gradientTilesFollowTheGridWidth()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        panel.resize(320, 900);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        auto* first = child<QToolButton>(panel, "backgroundGradient0");
        QLayout* grid = nullptr;
        // The grid is looked up by its contents: it is the layout that holds the first tile.
        for (QLayout* candidate : panel.findChildren<QLayout*>()) {
            if (candidate->indexOf(first) >= 0)
                grid = candidate;
        }
        QVERIFY(grid);
        QCOMPARE(grid->count(), 20);
        grid->setGeometry(QRect(0, 0, 200, grid->heightForWidth(200)));
        // The width of 200 less four gaps of 7 leaves 172, or 34.4 for each of five columns. Tiles
        // are square with a side of 34, and four rows with three gaps give 157.
        QCOMPARE(grid->heightForWidth(200), 4 * 34 + 3 * 7);
        // The column step is 34.4 + 7 = 41.4, and the left edges are rounded up: 41.4 becomes 42,
        // 82.8 becomes 83, 124.2 becomes 125 and 165.6 becomes 166. Rows advance by a plain 34 + 7
        // = 41.
        const QList<int> columns = {0, 42, 83, 125, 166};
        for (int i = 0; i < 20; ++i) {
            auto* tile = child<QToolButton>(panel, QStringLiteral("backgroundGradient%1").arg(i));
            QCOMPARE(tile->geometry(), QRect(columns.at(i % 5), (i / 5) * 41, 34, 34));
            QCOMPARE(tile->iconSize(), QSize(26, 26));
        }
        // The preferred tile side is 48 and the smallest 24, so five columns make 240 and 120,
        // with the gaps added.
        QCOMPARE(grid->sizeHint(), QSize(4 * 7 + 240, 4 * 48 + 3 * 7));
        QCOMPARE(grid->minimumSize(), QSize(4 * 7 + 120, 4 * 24 + 3 * 7));
        QVERIFY(!first->icon().pixmap(QSize(26, 26)).isNull());
    }

    void discreteEditsAreOneUndoStepEach_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value"); // spin box value or combo index; -1 clicks the button
        QTest::addColumn<BackgroundStyle>("expected");

        // The test function builds the same base again, so both have to be changed together.
        // Alignment and offsets differ from the defaults, which makes an edit that wrongly resets
        // them visible.
        BackgroundStyle base = enabledStyle();
        base.alignment = Qt::AlignBottom | Qt::AlignRight;
        base.offsetX = 10;
        base.offsetY = 40;
        // Each expected style is a fresh copy of the base with one change, so the comparison also
        // covers the fields that must stay.
        const auto edited = [&base](const std::function<void(BackgroundStyle&)>& change) {
            BackgroundStyle style = base;
            change(style);
            return style;
        };
        QTest::newRow("none") << "backgroundNone" << -1 << edited([](BackgroundStyle& s) { s.enabled = false; });
        QTest::newRow("gradient") << "backgroundGradient1" << -1 << edited([](BackgroundStyle& s) {
            s.color = QColor(0x153b80);
            s.color2 = QColor(0x148baf);
            s.color3 = QColor(0x7fe5cc);
        });
        QTest::newRow("palette colour") << "backgroundColor8" << -1 << edited([](BackgroundStyle& s) {
            s.kind = BackgroundSolid;
            s.color = QColor(0xeb7228);
        });
        // Transparent is not a kind of its own but a solid background whose colour has alpha 0.
        QTest::newRow("transparent") << "backgroundTransparent" << -1 << edited([](BackgroundStyle& s) {
            s.kind = BackgroundSolid;
            s.color = QColor(0, 0, 0, 0);
        });
        QTest::newRow("capture blur") << "backgroundCaptureBlur" << -1
                                      << edited([](BackgroundStyle& s) { s.kind = BackgroundBlurred; });
        // Centring replaces one half of the alignment and clears the offset of that axis; the
        // bottom side and the vertical offset of 40 stay.
        QTest::newRow("centre horizontally keeps the vertical side")
            << "backgroundCenterHorizontal" << -1 << edited([](BackgroundStyle& s) {
                   s.alignment = Qt::AlignBottom | Qt::AlignHCenter;
                   s.offsetX = 0;
               });
        QTest::newRow("centre vertically keeps the horizontal side")
            << "backgroundCenterVertical" << -1 << edited([](BackgroundStyle& s) {
                   s.alignment = Qt::AlignVCenter | Qt::AlignRight;
                   s.offsetY = 0;
               });
        // A tile sets both axes, so both offsets go back to 0.
        QTest::newRow("alignment tile") << "backgroundAlignment0" << -1 << edited([](BackgroundStyle& s) {
            s.alignment = Qt::AlignTop | Qt::AlignLeft;
            s.offsetX = 0;
            s.offsetY = 0;
        });
        QTest::newRow("padding box") << "backgroundPaddingValue" << 100 << edited([](BackgroundStyle& s) { s.padding = 100; });
        QTest::newRow("offset box") << "backgroundOffsetX" << -25 << edited([](BackgroundStyle& s) { s.offsetX = -25; });
        QTest::newRow("ratio") << "backgroundRatio" << 2 << edited([](BackgroundStyle& s) { s.aspectRatio = QSize(16, 9); });
        // The expected style is the base, whose ratio is unset. The test starts this row from 4:3,
        // so that choosing the first entry is a change at all.
        QTest::newRow("free ratio") << "backgroundRatio" << 0 << base;
    }

    void discreteEditsAreOneUndoStepEach()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(BackgroundStyle, expected);

        BackgroundStyle base = enabledStyle();
        base.alignment = Qt::AlignBottom | Qt::AlignRight;
        base.offsetX = 10;
        base.offsetY = 40;
        if (control == "backgroundRatio" && value == 0)
            base.aspectRatio = QSize(4, 3);
        Document document;
        start(document, base);
        BackgroundPanel panel(document);
        // Stays at zero to the end: edits made in one go are written to the document without a
        // preview.
        QSignalSpy previews(&panel, &BackgroundPanel::previewRequested);

        QWidget* widget = child<QWidget>(panel, control);
        QVERIFY(widget);
        // The widget's type decides how the value is used. Buttons take the last branch and ignore
        // it.
        if (auto* spinBox = qobject_cast<QSpinBox*>(widget))
            spinBox->setValue(value);
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            box->setCurrentIndex(value);
        else
            qobject_cast<QAbstractButton*>(widget)->click();

        QVERIFY(document.state().background == expected);
        // Exactly one step also means that updating the controls after the edit does not count as
        // another edit.
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(document.undoStack()->undoText(), QStringLiteral("Hintergrund bearbeiten"));
        QCOMPARE(previews.count(), 0);
        document.undoStack()->undo();
        // One undo has to restore the whole style, including fields the edit changed along with
        // the main one, such as offsets.
        QVERIFY(document.state().background == base);
    }

    // Clicking the choice already in force changes nothing in the document. The panel still has to
    // put the check mark back where the click would take it away.
    void unchangedEditsAddNoStepAndRestoreTheButtons()
    {
        Document document;
        start(document, BackgroundStyle());
        BackgroundPanel panel(document);
        auto* none = child<QPushButton>(panel, "backgroundNone");
        QVERIFY(none->isChecked());
        none->click();
        QVERIFY(none->isChecked());
        // Alignment 4 is the centre tile, the middle one of nine.
        auto* centre = child<QToolButton>(panel, "backgroundAlignment4");
        QVERIFY(centre->isChecked());
        centre->click();
        QVERIFY(centre->isChecked());
        // An edit that leaves the style equal to the present one must not reach the undo stack.
        QCOMPARE(document.undoStack()->count(), 0);
    }

    void sliderDragPreviewsAndCommitsOnRelease()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        QSignalSpy previews(&panel, &BackgroundPanel::previewRequested);
        QSignalSpy finished(&panel, &BackgroundPanel::previewFinished);
        auto* slider = child<QSlider>(panel, "backgroundPadding");
        auto* spinBox = child<QSpinBox>(panel, "backgroundPaddingValue");

        // While the slider counts as held down, setSliderPosition acts like a move of the handle
        // by the user, so this stands for a mouse drag without sending mouse events.
        slider->setSliderDown(true);
        for (const int value : {70, 80, 90})
            slider->setSliderPosition(value);
        // One preview for each move, with the full style inside; the spin box follows along while
        // the document keeps its 64.
        QCOMPARE(previews.count(), 3);
        QCOMPARE(previews.at(0).at(0).value<BackgroundStyle>().padding, 70);
        QCOMPARE(previews.at(2).at(0).value<BackgroundStyle>().padding, 90);
        QCOMPARE(spinBox->value(), 90);
        QCOMPARE(document.state().background.padding, 64);
        QCOMPARE(document.undoStack()->count(), 0);
        QCOMPARE(finished.count(), 0);

        // Letting go is what writes the value: three moves become one undo step. The count of
        // previews stays at 3, so the commit sends no further one.
        slider->setSliderDown(false);
        QCOMPARE(document.state().background.padding, 90);
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(previews.count(), 3);

        // Pressing and letting go without a move ends a preview nobody saw.
        slider->setSliderDown(true);
        slider->setSliderDown(false);
        // The end is reported for this empty drag as well, so whoever shows previews can rely on
        // one end for each press. No undo step is added, as the value is still 90.
        QCOMPARE(finished.count(), 2);
        QCOMPARE(previews.count(), 3);
        QCOMPARE(document.undoStack()->count(), 1);
    }

    void discreteEditCommitsAPendingPreviewFirst()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        QSignalSpy finished(&panel, &BackgroundPanel::previewFinished);
        auto* slider = child<QSlider>(panel, "backgroundShadow");
        slider->setSliderDown(true);
        slider->setSliderPosition(80);
        child<QToolButton>(panel, "backgroundGradient3")->click();
        QCOMPARE(finished.count(), 1);
        // Two steps in a fixed order: first the dragged shadow of 80, then the gradient. Without
        // the early commit the gradient edit would lose the shadow or mix both into one step.
        QCOMPARE(document.undoStack()->count(), 2);
        QCOMPARE(document.state().background.shadow, 80);
        QCOMPARE(document.state().background.color, QColor(0xf04b66));

        // The still-held slider commits nothing more.
        slider->setSliderPosition(90);
        // The drag was closed by the gradient click, so neither the move to 90 nor the release may
        // start or commit anything. The slider returns to the 80 in the document.
        slider->setSliderDown(false);
        QCOMPARE(document.undoStack()->count(), 2);
        QCOMPARE(slider->value(), 80);
    }

    void undoDuringADragDropsThePreview()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        // Gives the undo below something to take back: padding goes from 64 to 50 before the drag
        // starts.
        child<QSpinBox>(panel, "backgroundPaddingValue")->setValue(50);
        QSignalSpy previews(&panel, &BackgroundPanel::previewRequested);
        QSignalSpy finished(&panel, &BackgroundPanel::previewFinished);
        auto* slider = child<QSlider>(panel, "backgroundPadding");
        auto* spinBox = child<QSpinBox>(panel, "backgroundPaddingValue");

        slider->setSliderDown(true);
        slider->setSliderPosition(70);
        // The document changes under the held slider. The preview of 70 is dropped, not committed,
        // and both controls go to the restored 64.
        document.undoStack()->undo();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(slider->value(), 64);
        QCOMPARE(spinBox->value(), 64);

        slider->setSliderPosition(80);
        // The handle is still held, but its drag is over: the position snaps back, and the single
        // preview counted below is the one for 70.
        QCOMPARE(slider->value(), 64);
        QCOMPARE(previews.count(), 1);
        slider->setSliderDown(false);
        QCOMPARE(document.undoStack()->count(), 1);
        // The count alone would not show a wrong commit, as a new step would replace the undone
        // one and leave the count at 1. The index would then be 1, so 0 proves that redo is still
        // possible.
        QCOMPARE(document.undoStack()->index(), 0);
        QCOMPARE(document.state().background.padding, 64);
        QCOMPARE(finished.count(), 1);
    }

    void leavingDuringADragCommitsOnce_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("hidden") << true;
        QTest::newRow("disabled") << false;
    }

    void leavingDuringADragCommitsOnce()
    {
        QFETCH(bool, hide);
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Connected after the panel is shown, so the signal count belongs to the drag alone.
        QSignalSpy finished(&panel, &BackgroundPanel::previewFinished);
        auto* slider = child<QSlider>(panel, "backgroundRadius");

        slider->setSliderDown(true);
        slider->setSliderPosition(40);
        if (hide)
            panel.hide();
        else
            panel.setEnabled(false);
        // Hiding or disabling does not write to the document on the spot; the commit is deferred
        // and arrives through the event loop.
        QCOMPARE(document.undoStack()->count(), 0);
        // Keeps processing events until the deferred commit has run, or fails after its time
        // limit.
        QTRY_COMPARE(document.undoStack()->count(), 1);
        QCOMPARE(document.state().background.radius, 40);
        QCOMPARE(finished.count(), 1);

        slider->setSliderDown(false);
        // Gives any second commit, caused by the release, the chance to arrive before the counts
        // are checked.
        QCoreApplication::processEvents();
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(finished.count(), 1);
    }

    // A deferred commit belongs to the drag that posted it. If that drag is finished by other
    // means and a new one has begun when the event arrives, the new one must not be cut short.
    void aStaleDeferredCommitLeavesALaterDragAlone()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        auto* slider = child<QSlider>(panel, "backgroundRadius");
        slider->setSliderDown(true);
        slider->setSliderPosition(40);
        panel.setEnabled(false); // posts a deferred commit
        // Enabled again before any event is processed, so the deferred commit is still waiting.
        panel.setEnabled(true);
        slider->setSliderDown(false);
        // From here the value 40 is in the document, and the waiting commit has nothing left to
        // do.
        QVERIFY(panel.commitPendingPreview());
        QCOMPARE(document.undoStack()->count(), 1);

        slider->setSliderDown(true);
        slider->setSliderPosition(50);
        // Delivers the old commit in the middle of the second drag. The document has to stay at
        // 40, as 50 is still a preview.
        QCoreApplication::processEvents();
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(document.state().background.radius, 40);
        slider->setSliderDown(false);
        QCOMPARE(document.undoStack()->count(), 2);
        QCOMPARE(document.state().background.radius, 50);
    }

    void aDocumentGoneBeforeTheDeferredCommitIsLeftAlone()
    {
        // Held by pointer so that it can be destroyed while the panel, which refers to it, lives
        // on.
        auto document = std::make_unique<Document>();
        start(*document, enabledStyle());
        BackgroundPanel panel(*document);
        auto* slider = child<QSlider>(panel, "backgroundPadding");
        slider->setSliderDown(true);
        slider->setSliderPosition(90);
        panel.setEnabled(false);
        // At this point a preview is pending and its commit is queued, which is the hardest moment
        // for the document to go away.
        document.reset();
        QCoreApplication::processEvents();
        slider->setSliderPosition(95);
        slider->setSliderDown(false);
        // The rest of the test touches sliders, enabling, showing and saving in turn. Apart from
        // the refused save, the check is that none of these reaches for the document that is gone.
        child<QSlider>(panel, "backgroundShadow")->setValue(50);
        panel.setEnabled(true);
        child<QSlider>(panel, "backgroundShadow")->setValue(60);
        panel.show();
        QVERIFY(!panel.savePreset("A"));
    }

    void sliderStepsWithoutADragAreStepsOfTheirOwn()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        QSignalSpy previews(&panel, &BackgroundPanel::previewRequested);
        auto* slider = child<QSlider>(panel, "backgroundShadow");
        // A page step and a key press change the value without the slider being held down, so
        // there is no drag and no preview.
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTest::keyClick(slider, Qt::Key_Right);
        // The two steps are not merged, although they change the same value one right after the
        // other.
        QCOMPARE(document.undoStack()->count(), 2);
        // 35 is the default shadow; the page step comes from the slider itself, and the arrow key
        // adds 1.
        QCOMPARE(document.state().background.shadow, 35 + slider->pageStep() + 1);
        QCOMPARE(child<QSpinBox>(panel, "backgroundShadowValue")->value(), document.state().background.shadow);
        QCOMPARE(previews.count(), 0);
    }

    void withoutABaseImageNothingPreviews()
    {
        Document document;
        BackgroundPanel panel(document);
        QVERIFY(!child<QWidget>(panel, "backgroundContents")->isEnabled());
        QSignalSpy previews(&panel, &BackgroundPanel::previewRequested);
        // The slider is moved by code although the contents are disabled, since disabling keeps
        // out user input but not calls. The panel has to refuse by itself.
        auto* slider = child<QSlider>(panel, "backgroundPadding");
        slider->setSliderDown(true);
        slider->setSliderPosition(100);
        slider->setSliderDown(false);
        QCOMPARE(previews.count(), 0);
        // The slider falls back to the default padding instead of staying at 100.
        QCOMPARE(slider->value(), 64);
        QVERIFY(!panel.savePreset("A"));
        QVERIFY(!QFile::exists(panel.presetFile()));
    }

    void blockedInteractionRefusesEverything()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        ScriptedPrompts* asked = scriptPrompts(panel);
        QSignalSpy finished(&panel, &BackgroundPanel::previewFinished);
        auto* slider = child<QSlider>(panel, "backgroundPadding");
        slider->setSliderDown(true);
        slider->setSliderPosition(100);

        // Blocking in the middle of a drag drops the preview: its end is reported, the slider is
        // no longer held and shows the document's 64 again.
        panel.setInteractionBlocked(true);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!slider->isSliderDown());
        QCOMPARE(slider->value(), 64);
        // False tells the caller that nothing could be settled now. After unblocking the same call
        // gives true, even though no preview is pending.
        QVERIFY(!panel.commitPendingPreview());

        auto* tile = child<QToolButton>(panel, "backgroundGradient5");
        // The button itself still takes the click and would check itself, so the panel has to undo
        // that and leave the mark on the first gradient.
        tile->click();
        QVERIFY(!tile->isChecked());
        QVERIFY(child<QToolButton>(panel, "backgroundGradient0")->isChecked());
        child<QToolButton>(panel, "backgroundCustomColor")->click();
        child<QPushButton>(panel, "backgroundImage")->click();
        child<QToolButton>(panel, "backgroundSavePreset")->click();
        // The refusal has to come before the question: no dialog may open whose answer would then
        // be thrown away.
        QCOMPARE(asked->asked, QStringList());
        QVERIFY(!panel.savePreset("A"));
        child<QSpinBox>(panel, "backgroundOffsetX")->setValue(5);
        QCOMPARE(child<QSpinBox>(panel, "backgroundOffsetX")->value(), 0);
        QCOMPARE(document.undoStack()->count(), 0);

        panel.setInteractionBlocked(false);
        // Ends the block for good: the tile that was refused above now makes one ordinary step.
        QVERIFY(panel.commitPendingPreview());
        tile->click();
        QCOMPARE(document.undoStack()->count(), 1);
    }

    void refusedSizesShowTheMessageAndTheDocumentValue()
    {
        Document document;
        // At 32000 pixels the image is so wide that the default padding still fits, while a large
        // one goes past the size limit.
        start(document, enabledStyle(), capture(32000, 4));
        BackgroundPanel panel(document);
        panel.show();
        auto* spinBox = child<QSpinBox>(panel, "backgroundPaddingValue");
        // The spin box cuts the value to its maximum of 1024, and even that is too much for this
        // width.
        spinBox->setValue(2000);
        QCOMPARE(errorText(panel), SizeMessage);
        QCOMPARE(spinBox->value(), 64);
        QCOMPARE(document.undoStack()->count(), 0);

        QSignalSpy finished(&panel, &BackgroundPanel::previewFinished);
        auto* slider = child<QSlider>(panel, "backgroundPadding");
        slider->setSliderDown(true);
        slider->setSliderPosition(1000);
        // A new drag takes the old message away, and the preview itself reports nothing, even at
        // 1000. The size is judged when the slider is let go.
        QVERIFY(errorText(panel).isEmpty());
        slider->setSliderDown(false);
        // A refused commit ends the preview too, or the canvas would go on showing a style the
        // document does not have.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(errorText(panel), SizeMessage);
        QCOMPARE(slider->value(), 64);
        QCOMPARE(document.undoStack()->count(), 0);
    }

    void controlsShowTheDocumentBackground_data()
    {
        QTest::addColumn<BackgroundStyle>("style");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<int>("ratioIndex");
        QTest::addColumn<bool>("settingsEnabled");

        const auto solid = [](const QColor& color) {
            BackgroundStyle style = enabledStyle();
            style.kind = BackgroundSolid;
            style.color = color;
            return style;
        };
        BackgroundStyle shifted = enabledStyle();
        shifted.offsetX = 10;
        // 5:4 is not among the entries, so the ratio box shows none of them, index -1. The offset
        // of 10 also means that no alignment tile is checked.
        shifted.aspectRatio = QSize(5, 4);
        BackgroundStyle blurred = enabledStyle();
        blurred.kind = BackgroundBlurred;
        blurred.aspectRatio = QSize(16, 9);
        // Black would match a swatch, but a disabled background checks the button for none and
        // leaves the settings greyed out.
        BackgroundStyle disabledSolid = solid(QColor(0x1a1a1a));
        disabledSolid.enabled = false;

        QTest::newRow("disabled") << disabledSolid << QStringList{"backgroundAlignment4", "backgroundNone"} << 0 << false;
        QTest::newRow("first gradient") << enabledStyle() << QStringList{"backgroundAlignment4", "backgroundGradient0"}
                                        << 0 << true;
        QTest::newRow("black swatch only") << solid(QColor(0x1a1a1a))
                                           << QStringList{"backgroundAlignment4", "backgroundColor0"} << 0 << true;
        QTest::newRow("own opaque colour") << solid(QColor(0x123456))
                                           << QStringList{"backgroundAlignment4", "backgroundCustomColor"} << 0 << true;
        // A colour matches a swatch by its full value; any other one, opaque or not, belongs to
        // the button for an own colour.
        QTest::newRow("translucent own colour") << solid(QColor(0x12, 0x34, 0x56, 100))
                                                << QStringList{"backgroundAlignment4", "backgroundCustomColor"} << 0 << true;
        // The colour parts are white here and black in the panel's own transparent colour, so the
        // row shows that alpha 0 alone decides.
        QTest::newRow("transparent") << solid(QColor(255, 255, 255, 0))
                                     << QStringList{"backgroundAlignment4", "backgroundTransparent"} << 0 << true;
        QTest::newRow("offset and a ratio not listed") << shifted << QStringList{"backgroundGradient0"} << -1 << true;
        QTest::newRow("blurred capture") << blurred << QStringList{"backgroundAlignment4", "backgroundCaptureBlur"} << 2
                                         << true;
    }

    void controlsShowTheDocumentBackground()
    {
        QFETCH(BackgroundStyle, style);
        QFETCH(QStringList, checked);
        QFETCH(int, ratioIndex);
        QFETCH(bool, settingsEnabled);
        Document document;
        BackgroundPanel panel(document);
        // The panel is built before the document gets its content, so the controls have to follow
        // the document's change and not just read it once.
        start(document, style);
        QCOMPARE(checkedButtons(panel), checked);
        QCOMPARE(child<QComboBox>(panel, "backgroundRatio")->currentIndex(), ratioIndex);
        QCOMPARE(child<QSlider>(panel, "backgroundPadding")->isEnabled(), settingsEnabled);
        QCOMPARE(child<QSpinBox>(panel, "backgroundOffsetX")->value(), style.offsetX);
        // The contents stay enabled even for a disabled background, as otherwise it could not be
        // switched on again.
        QVERIFY(child<QWidget>(panel, "backgroundContents")->isEnabled());
    }

    void imageBlurNeedsAnOwnImage()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        auto* blur = child<QCheckBox>(panel, "backgroundImageBlur");
        QVERIFY(!blur->isEnabled());
        // A click on a disabled box does nothing, so the signal is sent by hand to reach the
        // handler, which has to refuse without an image.
        Q_EMIT blur->toggled(true);
        QCOMPARE(document.undoStack()->count(), 0);

        BackgroundStyle withImage = enabledStyle();
        withImage.kind = BackgroundImage;
        withImage.image = capture(8, 8);
        // The same panel gets a second document state, which shows that the box is enabled again
        // when an image arrives.
        start(document, withImage);
        QVERIFY(blur->isEnabled());
        QCOMPARE(child<QPushButton>(panel, "backgroundImage")->text(), QStringLiteral("Eigenes Bild ersetzen …"));
        blur->click();
        // Blurring an own image and blurring the capture share one kind. The stored image tells
        // them apart, so the box is checked and the button is not.
        QCOMPARE(document.state().background.kind, int(BackgroundBlurred));
        QVERIFY(blur->isChecked());
        QVERIFY(!child<QPushButton>(panel, "backgroundCaptureBlur")->isChecked());

        child<QPushButton>(panel, "backgroundCaptureBlur")->click();
        // Switching to the capture drops the image; keeping it would make the style mean the
        // blurred own image again.
        QVERIFY(document.state().background.image.isNull());
        QVERIFY(!blur->isEnabled());
        QVERIFY(!blur->isChecked());
        QCOMPARE(child<QPushButton>(panel, "backgroundImage")->text(), QStringLiteral("Eigenes Bild öffnen …"));
        QCOMPARE(document.undoStack()->count(), 2);
    }

    void customColourComesFromTheDialog()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        ScriptedPrompts* asked = scriptPrompts(panel);
        auto* custom = child<QToolButton>(panel, "backgroundCustomColor");

        // The first click uses the unset answer, an invalid colour, and so plays a cancelled
        // dialog: no step, and the button is unchecked again.
        custom->click();
        QCOMPARE(asked->asked, QStringList{"Hintergrundfarbe"});
        // The dialog opens with the colour in use, here the first one of the default gradient.
        QCOMPARE(asked->initialColor, QColor(0x667eea));
        QVERIFY(!custom->isChecked());
        QCOMPARE(document.undoStack()->count(), 0);

        asked->colorAnswer = QColor(1, 2, 3, 200);
        custom->click();
        QCOMPARE(document.state().background.kind, int(BackgroundSolid));
        // Alpha 200 has to survive, so a translucent choice is not made opaque on the way.
        QCOMPARE(document.state().background.color, QColor(1, 2, 3, 200));
        QVERIFY(custom->isChecked());
        QCOMPARE(document.undoStack()->count(), 1);
    }

    void backgroundImageFiles_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message"); // empty: loaded
        QTest::newRow("jpeg named .png") << "jpeg" << QString();
        QTest::newRow("webp, which no opened picture may be")
            << "webp" << "Das Hintergrundbild ist ungültig oder zu groß (höchstens 64 Millionen Pixel).";
        QTest::newRow("named pipe") << "pipe" << "Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet.";
        QTest::newRow("missing") << "missing" << "Das Hintergrundbild konnte nicht geöffnet werden.";
        QTest::newRow("above 64 million pixels")
            << "huge" << "Das Hintergrundbild ist ungültig oder zu groß (höchstens 64 Millionen Pixel).";
        QTest::newRow("not an image") << "text" << "Das Hintergrundbild ist ungültig oder zu groß (höchstens 64 Millionen Pixel).";
        QTest::newRow("undecodable") << "broken" << "Das Hintergrundbild konnte nicht geöffnet werden.";
        // 33000 by 2 is far below 64 million pixels, so it is the side length that is refused
        // here.
        QTest::newRow("wider than a document allows")
            << "wide" << "Das Hintergrundbild ist ungültig oder zu groß (höchstens 64 Millionen Pixel).";
    }

    void backgroundImageFiles()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The reader goes by the contents, not by the name.
        const QString path = dir.filePath(fixture == "jpeg" ? QStringLiteral("background.png") : "background." + fixture);
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        std::optional<test::NamedPipe> pipe;
        if (fixture == "pipe") {
            // Kept in an optional outside the branch so that the pipe exists until the end of the
            // test.
            pipe.emplace(path);
            QVERIFY(pipe->isMade());
        } else if (fixture == "missing") {
        } else if (fixture == "webp") {
            // Without the writer plugin there would be no picture to refuse, so the test says so
            // here instead of failing later.
            QVERIFY(QImageWriter::supportedImageFormats().contains("webp"));
            QVERIFY(QImageWriter(path, "webp").write(picture));
        } else if (fixture == "jpeg") {
            QVERIFY(QImageWriter(path, "jpeg").write(picture));
        } else if (fixture == "wide") {
            QImage wide(33000, 2, QImage::Format_RGB32);
            wide.fill(Qt::white);
            QVERIFY(QImageWriter(path, "png").write(wide));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Both files carry a PNG header with unusable data. 10000 by 6401 is 64,010,000
            // pixels, so the size alone is enough to refuse it; 4 by 4 passes the size check and
            // then fails to decode.
            if (fixture == "huge")
                file.write(test::pngWithHeader(10000, 6401, QByteArray(64, '\x5a')));
            else if (fixture == "broken")
                file.write(test::pngWithHeader(4, 4, QByteArray(64, '\x5a')));
            else
                file.write("just some text");
        }

        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        panel.show();
        ScriptedPrompts* asked = scriptPrompts(panel);
        asked->fileAnswer = path;
        child<QPushButton>(panel, "backgroundImage")->click();
        // The title and the filter were asked for before any file was read.
        QCOMPARE(asked->asked, (QStringList{"Hintergrundbild öffnen", "Bilder (*.png *.jpg *.jpeg)"}));

        // Read off the interface thread: the outcome comes later.
        const bool finished = QTest::qWaitFor(
            [&] { return !errorText(panel).isEmpty() || document.undoStack()->count() > 0; }, 10000);
        // Opening a pipe to read waits for someone at the other end. If no outcome came within ten
        // seconds, the pipe is released before a failed check below can end the test.
        if (pipe && !finished)
            pipe->release();
        // For a row that loads, the expected message is empty, which is also what errorText gives
        // when no error is shown.
        QCOMPARE(errorText(panel), message);
        if (message.isEmpty()) {
            QCOMPARE(document.undoStack()->count(), 1);
            QCOMPARE(document.state().background.kind, int(BackgroundImage));
            QCOMPARE(document.state().background.image.size(), QSize(16, 8));
            QVERIFY(child<QCheckBox>(panel, "backgroundImageBlur")->isEnabled());
        } else {
            // A refused file leaves no trace: no undo step and no half-loaded image.
            QCOMPARE(document.undoStack()->count(), 0);
            QVERIFY(document.state().background.image.isNull());
        }
    }

    void savingCreatesTheFileAndShowsThePreset()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        panel.show();
        QVERIFY(errorText(panel).isEmpty());
        // init removes the file but not its directory, so this holds as long as no earlier test in
        // the run has written a preset. Test functions run in the order of their declaration.
        QVERIFY(!QDir(QFileInfo(panel.presetFile()).absolutePath()).exists());
        ScriptedPrompts* asked = scriptPrompts(panel);
        // The blanks around the name are cut off before it is stored, as the list and the file
        // show below.
        asked->nameAnswer = QStringLiteral("  Mein Stil  ");

        child<QToolButton>(panel, "backgroundSavePreset")->click();
        QCOMPARE(asked->asked, (QStringList{"Hintergrund-Preset speichern", "Name (bestehender Name ersetzt das Preset)"}));
        QCOMPARE(asked->proposedName, QString());
        QCOMPARE(presetItems(panel), (QStringList{"Eigene Einstellung", "Mein Stil"}));
        QCOMPARE(child<QComboBox>(panel, "backgroundSavedPresets")->currentIndex(), 1);
        QVERIFY(child<QToolButton>(panel, "backgroundRemovePreset")->isEnabled());
        // Octal: reading and writing for the owner, nothing for anyone else.
        QCOMPARE(test::fileMode(panel.presetFile()), 0600);
        const QByteArray bytes = test::readFile(panel.presetFile());
        // The file is compact JSON on a single line.
        QVERIFY(bytes.startsWith("{") && !bytes.contains('\n'));
        const QJsonObject top = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(top.value("version").toInt(), 1);
        const QJsonObject saved = top.value("presets").toArray().at(0).toObject();
        QCOMPARE(saved.value("name").toString(), QStringLiteral("Mein Stil"));
        // The colour is stored with its alpha first, so an opaque 667eea has ff in front.
        QCOMPARE(saved.value("style").toObject().value("color").toString(), QStringLiteral("#ff667eea"));
        // Saving a preset does not touch the document, so there is nothing to undo.
        QCOMPARE(document.undoStack()->count(), 0);

        // No answer cancels the second question, which is asked just to see that the current
        // preset's name is proposed.
        asked->nameAnswer.reset();
        child<QToolButton>(panel, "backgroundSavePreset")->click();
        QCOMPARE(asked->proposedName, QStringLiteral("Mein Stil"));
    }

    void appliedPresetFollowsTheDocument()
    {
        BackgroundStyle look = enabledStyle();
        look.kind = BackgroundImage;
        // A translucent picture, so that the comparison after applying the preset also fails if
        // the image loses its alpha on the way through the file.
        QImage picture(6, 5, QImage::Format_ARGB32);
        picture.fill(QColor(10, 20, 30, 128));
        look.image = picture;
        look.padding = 10;
        Document document;
        start(document, look);
        BackgroundPanel panel(document);
        QVERIFY(panel.savePreset("Bild"));

        auto* padding = child<QSpinBox>(panel, "backgroundPaddingValue");
        auto* box = child<QComboBox>(panel, "backgroundSavedPresets");
        padding->setValue(100);
        // The preset is shown as current while the document looks like it. One changed value sends
        // the box back to the first item and disables removing.
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!child<QToolButton>(panel, "backgroundRemovePreset")->isEnabled());
        // A second difference, this time of kind and image, so that applying the preset has more
        // than the padding to restore.
        child<QToolButton>(panel, "backgroundColor2")->click();
        QCOMPARE(document.undoStack()->count(), 2);

        // activated is Qt's signal for a choice by the user; setting the index from code does not
        // send it, so it is sent by hand.
        Q_EMIT box->activated(1);
        QCOMPARE(document.undoStack()->count(), 3);
        QVERIFY(document.state().background == look);
        QCOMPARE(box->currentText(), QStringLiteral("Bild"));

        padding->setValue(11);
        QCOMPARE(box->currentIndex(), 0);
        document.undoStack()->undo();
        // Undo brings back the very look of the preset, and the panel notices this without the
        // preset being applied again.
        QCOMPARE(box->currentText(), QStringLiteral("Bild"));

        // The first item applies nothing.
        Q_EMIT box->activated(0);
        // Padding, colour, preset and padding again make four steps, and one undo leaves the index
        // at 3. An applied style would have moved it.
        QCOMPARE(document.undoStack()->index(), 3);
    }

    void deletingThePresetClearsTheProposedName()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        ScriptedPrompts* asked = scriptPrompts(panel);
        QVERIFY(panel.savePreset("Eins"));
        QVERIFY(panel.savePreset("Zwei"));
        QCOMPARE(panel.currentPresetName(), QStringLiteral("Zwei"));

        // Removes the preset that is current, here the one saved last.
        child<QToolButton>(panel, "backgroundRemovePreset")->click();
        QCOMPARE(presetItems(panel), (QStringList{"Eigene Einstellung", "Eins"}));
        QCOMPARE(child<QComboBox>(panel, "backgroundSavedPresets")->currentIndex(), 0);
        // Deleting a preset leaves the look it gave in place, and adds no undo step.
        QVERIFY(document.state().background == enabledStyle());
        QCOMPARE(document.undoStack()->count(), 0);
        child<QToolButton>(panel, "backgroundSavePreset")->click();
        QCOMPARE(asked->proposedName, QString());

        // Deleting the same name again is reported instead of being passed over.
        QVERIFY(!panel.deletePreset("Zwei"));
        QCOMPARE(errorText(panel), QStringLiteral("Dieses Preset ist nicht mehr vorhanden."));
    }

    void refusedSavesLeaveTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("message");
        // Three blanks are nothing after trimming, so this counts as an empty name.
        QTest::newRow("blank") << "   " << 1 << NameMessage;
        QTest::newRow("line break") << "Zwei\nZeilen" << 1 << NameMessage;
        QTest::newRow("81 characters") << QString(81, 'x') << 1 << NameMessage;
        // With 32 presets stored the file is full. This name is valid, so the number is the sole
        // reason for the refusal.
        QTest::newRow("33rd name") << "Neu" << 32 << QStringLiteral("Es können höchstens 32 Presets gespeichert werden.");
    }

    void refusedSavesLeaveTheFileAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(int, existing);
        QFETCH(QString, message);
        const QJsonObject style = backgroundStyleToPresetJson(enabledStyle());
        QJsonArray presets;
        for (int i = 0; i < existing; ++i)
            presets.append(test::presetEntry(QStringLiteral("P%1").arg(i), style));
        writePresetFile(defaultBackgroundPresetFile(), presets);
        // The raw bytes are kept, so that even a rewrite with the same meaning but another layout
        // would be noticed.
        const QByteArray before = test::readFile(defaultBackgroundPresetFile());

        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        panel.show();
        QVERIFY(!panel.savePreset(name));
        QCOMPARE(errorText(panel), message);
        QCOMPARE(test::readFile(defaultBackgroundPresetFile()), before);
    }

    void anExistingNameReplacesInPlaceAtTheLimit()
    {
        QJsonArray presets;
        for (int i = 0; i < 32; ++i)
            presets.append(test::presetEntry(QStringLiteral("P%1").arg(i), backgroundStyleToPresetJson(enabledStyle())));
        writePresetFile(defaultBackgroundPresetFile(), presets);

        Document document;
        BackgroundStyle style = enabledStyle();
        // A shadow other than the 35 stored in the file makes the replaced entry recognisable.
        style.shadow = 3;
        start(document, style);
        BackgroundPanel panel(document);
        // Works with a full file, as a replaced name adds no entry. The blanks are cut first;
        // otherwise the name would count as the 33rd.
        QVERIFY(panel.savePreset(" P5 "));
        const QStringList items = presetItems(panel);
        // 32 presets and the entry for own settings; that entry also moves P5 from place 5 in the
        // file to item 6.
        QCOMPARE(items.size(), 33);
        QCOMPARE(items.at(6), QStringLiteral("P5"));
        QJsonArray stored;
        QVERIFY(readBackgroundPresets(defaultBackgroundPresetFile(), stored));
        QCOMPARE(stored.at(5).toObject().value("style").toObject().value("shadow").toInt(), 3);
    }

    void unreadableFileIsReportedAndKept()
    {
        QJsonArray presets;
        // One more than the limit makes the whole file unreadable for the panel, although it is
        // well-formed JSON.
        for (int i = 0; i < 33; ++i)
            presets.append(test::presetEntry(QStringLiteral("P%1").arg(i), QJsonObject()));
        QVERIFY(QDir().mkpath(QFileInfo(defaultBackgroundPresetFile()).absolutePath()));
        QFile file(defaultBackgroundPresetFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written directly and not through writePresetFile, because this content is meant to break
        // the limit.
        file.write(QJsonDocument(QJsonObject{{"version", 1}, {"presets", presets}}).toJson());
        file.close();
        const QByteArray before = test::readFile(defaultBackgroundPresetFile());

        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        panel.show();
        QCOMPARE(presetItems(panel), QStringList{"Eigene Einstellung"});
        QCOMPARE(errorText(panel), ReadMessage);
        // Clears the message, so that the next check can be met by a new report alone. The same is
        // done before each further attempt.
        panel.showError(QString());
        QVERIFY(!panel.savePreset("Neu"));
        QCOMPARE(errorText(panel), ReadMessage);
        panel.showError(QString());
        QVERIFY(!panel.deletePreset("P1"));
        QCOMPARE(errorText(panel), ReadMessage);
        panel.showError(QString());
        QVERIFY(!panel.applyPreset("P1"));
        QCOMPARE(errorText(panel), ReadMessage);
        // Saving must not replace a file it could not read, or the presets in it would be lost.
        QCOMPARE(test::readFile(defaultBackgroundPresetFile()), before);
    }

    void invalidOrVanishedPresetsAreNotApplied()
    {
        QJsonObject broken = backgroundStyleToPresetJson(enabledStyle());
        // 100.5 is above the maximum of 100 and not a whole number, while the other values are
        // valid.
        broken.insert("shadow", 100.5);
        QJsonObject fine = backgroundStyleToPresetJson(enabledStyle());
        fine.insert("padding", 5);
        writePresetFile(defaultBackgroundPresetFile(), {test::presetEntry("Kaputt", broken), test::presetEntry("Gut", fine)});

        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        panel.show();
        // The broken preset is still listed; its style is judged when it is applied.
        QCOMPARE(presetItems(panel), (QStringList{"Eigene Einstellung", "Kaputt", "Gut"}));
        auto* box = child<QComboBox>(panel, "backgroundSavedPresets");
        Q_EMIT box->activated(1);
        QCOMPARE(errorText(panel), QStringLiteral("Dieses Preset ist ungültig und wurde nicht angewendet."));
        // After the refusal the box goes back to the entry for own settings, as the document does
        // not look like the chosen preset.
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(document.undoStack()->count(), 0);

        // Another panel removed it in the meantime.
        writePresetFile(defaultBackgroundPresetFile(), {test::presetEntry("Kaputt", broken)});
        // The box still offers the second preset from its old list. The panel reads the file
        // again, finds the name gone and brings the list up to date.
        Q_EMIT box->activated(2);
        QCOMPARE(errorText(panel), QStringLiteral("Dieses Preset ist nicht mehr vorhanden."));
        QCOMPARE(presetItems(panel), (QStringList{"Eigene Einstellung", "Kaputt"}));
        QCOMPARE(document.undoStack()->count(), 0);
    }

    void aLockHeldElsewhereIsReported()
    {
        Document document;
        start(document, enabledStyle());
        BackgroundPanel panel(document);
        panel.show();
        // Gives the delete attempt below a preset that exists, so the lock is the one thing in its
        // way.
        QVERIFY(panel.savePreset("Eins"));
        const QByteArray before = test::readFile(panel.presetFile());
        {
            // The lock is taken by a separate process at the path of the preset file with .lock
            // added. The holder gives it up at the end of this block.
            const test::PresetLockHolder holder(panel.presetFile() + ".lock");
            QVERIFY(holder.isLocked());
            const QString locked = QStringLiteral("Die Presets werden gerade geändert. Bitte erneut versuchen.");
            // A save against the held lock gives up with a message and leaves the file as it was.
            QVERIFY(!panel.savePreset("Zwei"));
            QCOMPARE(errorText(panel), locked);
            panel.showError(QString());
            QVERIFY(!panel.deletePreset("Eins"));
            QCOMPARE(errorText(panel), locked);
            QCOMPARE(test::readFile(panel.presetFile()), before);
        }
        // The same call that was refused above succeeds once the lock is gone.
        QVERIFY(panel.deletePreset("Eins"));
    }

    void parentScrollingTakesTheContentsOut()
    {
        Document document;
        BackgroundPanel panel(document);
        panel.useParentScrolling();
        // The panel's own scroll area has to disappear, so that it does not scroll inside the area
        // of its parent.
        QVERIFY(!panel.findChild<QScrollArea*>());
        auto* contents = child<QWidget>(panel, "backgroundContents");
        // The contents were inside the scroll area and have to be moved out before it goes, or
        // they would be deleted with it.
        QCOMPARE(contents->parentWidget(), &panel);
        QVERIFY(panel.layout()->indexOf(contents) >= 0);
        // A second call has to change nothing.
        panel.useParentScrolling();
        QCOMPARE(contents->parentWidget(), &panel);
    }

    void themeFollowsTheApplicationPalette()
    {
        Document document;
        BackgroundStyle style = enabledStyle();
        style.kind = BackgroundSolid;
        style.color = QColor(0x2186df);
        start(document, style, capture(320, 200));
        QWidget host;
        // The host owns the panel and is declared after the document, so the panel is destroyed
        // while the document still exists.
        auto* panel = new BackgroundPanel(document, &host);
        host.resize(340, 1100);
        panel->resize(340, 1100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const QString folder = QCoreApplication::applicationDirPath();
        for (const bool dark : {false, true}) {
            applyTheme(dark);
            // Lets the event loop run for a moment, so that the new style is in place before the
            // picture is taken.
            QTest::qWait(200);
            const QString base = themePalette(dark).color(QPalette::Base).name();
            // The expected colour is taken from the theme's palette, so the check follows when the
            // theme's colours change.
            QVERIFY2(panel->styleSheet().contains("QWidget#backgroundContents { background:" + base),
                qPrintable(panel->styleSheet().left(120)));
            // The pictures are written next to the test program for looking at by eye; the test
            // checks that they could be saved, not what they show.
            const QString path = folder + (dark ? "/background-panel-dark.png" : "/background-panel-light.png");
            QVERIFY(panel->grab().save(path));
            qInfo("%s theme: %s", dark ? "dark" : "light", qPrintable(path));
        }
    }
};

ORVANTHELIX_TEST_MAIN(BackgroundPanelTest)
#include "tst_background_panel.moc"
