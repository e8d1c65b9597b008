/*
 * Checks the light and dark looks: the palette, the style sheet text, the images it names, and
 * applyTheme, which puts them on the application. The tests compare themeColors, themePalette and
 * themeStyleSheet with each other and with a few fixed colours. The applied look is process-wide,
 * so order matters: main calls applyTheme before the application object exists, the first test
 * looks at the outcome before any other call, and tests that switch the look end on the light one.
 */
#include "support/TestMain.h"

#include "app/ComboPopupStyle.h"
#include "app/MenuSeparatorPainter.h"
#include "app/Theme.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

using namespace orvanthelix;

namespace {

// What an applyTheme before the application object did.
bool callbackRanBeforeApplication = false;

// The declarations of every rule whose selector list holds selector exactly.
QString declarationsOf(const QString& sheet, const QString& selector)
{
    // Works for flat sheets only, as neither part may contain a brace. From "QMenu, QComboBox {
    // color: red; }" it captures the selector list and then the text between the braces.
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    QString body;
    for (const QRegularExpressionMatch& match : rule.globalMatch(sheet)) {
        const QStringList selectors = match.captured(1).split(QLatin1Char(','));
        for (const QString& candidate : selectors) {
            // The whole selector has to match after trimming, so asking for QComboBox does not
            // bring in the rules of QComboBox::down-arrow.
            if (candidate.trimmed() == selector)
                body += match.captured(2);
        }
    }
    // Several rules for one selector are joined in sheet order. The result is empty if there is
    // none, which the check for plain QWidget rules uses.
    return body;
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing has applied a look in this process yet.
    void applyingBeforeTheApplicationChangesNothing()
    {
        QVERIFY(!callbackRanBeforeApplication);
        // main asked for the dark look, so still being light shows that the early call was dropped
        // and not kept for later.
        QVERIFY(!isDarkTheme());
        QVERIFY(qApp->findChildren<MenuSeparatorPainter*>().isEmpty());
        // The images are reachable even though no look has been applied yet.
        QVERIFY(QFile::exists(QStringLiteral(":/orvanthelix/theme/chevron-dark.svg")));
    }

    void theLastLookApplied()
    {
        QList<bool> calls;
        const auto record = [&calls](bool dark) { calls.append(dark); };
        applyTheme(true, record);
        QVERIFY(isDarkTheme());
        QCOMPARE(qApp->styleSheet(), themeStyleSheet(true));
        applyTheme(false, record);
        // Repeats the current look with an empty callback. It must not be called, so the list
        // below holds two entries for three calls.
        applyTheme(false, {});

        QCOMPARE(calls, (QList<bool>{true, false}));
        QVERIFY(!isDarkTheme());
        QCOMPARE(qApp->styleSheet(), themeStyleSheet(false));
        const QPalette expected = themePalette(false);
        const QPalette applied = QApplication::palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                // NoRole has a number below NColorRoles but stands for no colour, so the loop has
                // to step over it.
                if (role == QPalette::NoRole)
                    continue;
                const auto colorRole = static_cast<QPalette::ColorRole>(role);
                QCOMPARE(applied.color(group, colorRole), expected.color(group, colorRole));
            }
        }
        // Three calls leave one helper object of each kind. A second separator painter or popup
        // style would pile up with each change of look.
        QCOMPARE(qApp->findChildren<MenuSeparatorPainter*>().size(), 1);
        QCOMPARE(qApp->findChildren<ComboPopupStyle*>().size(), 1);
    }

    void paletteRulesPerGroup_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void paletteRulesPerGroup()
    {
        QFETCH(bool, dark);
        const ThemeColors c = themeColors(dark);
        const QPalette palette = themePalette(dark);
        // Active and inactive windows look the same, so a selection does not change its colours
        // when the window loses focus.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(palette.color(group, QPalette::Highlight), c.accent);
            QCOMPARE(palette.color(group, QPalette::HighlightedText), QColor(Qt::white));
            QCOMPARE(palette.color(group, QPalette::ButtonText), c.text);
            QCOMPARE(palette.color(group, QPalette::Link), c.link);
        }
        // Disabled widgets lose the accent: the selection takes the border colour and its text the
        // secondary one.
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Highlight), c.border);
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::HighlightedText), c.secondaryText);
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), c.disabledText);
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::LinkVisited), c.link);
        // Shades are derived and have no colour of their own in ThemeColors. 115 means 15 percent
        // brighter for lighter, and brightness divided by 1.15 for darker.
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Light), c.base.lighter(115));
        QCOMPARE(palette.color(QPalette::Active, QPalette::Dark), c.border.darker(115));
    }

    void workspaceBackgroundDependsOnLightness()
    {
        QCOMPARE(workspaceBackground(themePalette(true)), QColor(QStringLiteral("#11161e")));
        QCOMPARE(workspaceBackground(themePalette(false)), themeColors(false).window);
        QPalette palette;
        // Lightness decides, not the name of the look. At 128 the window colour itself is
        // returned, and at 127, one step lower, the fixed deep tone. fromHsl sets that number
        // directly, so the limit can be hit exactly.
        palette.setColor(QPalette::Active, QPalette::Window, QColor::fromHsl(200, 40, 128));
        QCOMPARE(workspaceBackground(palette), QColor::fromHsl(200, 40, 128));
        palette.setColor(QPalette::Active, QPalette::Window, QColor::fromHsl(200, 40, 127));
        QCOMPARE(workspaceBackground(palette), QColor(QStringLiteral("#11161e")));
    }

    void styleSheetStructure_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void styleSheetStructure()
    {
        QFETCH(bool, dark);
        const QString sheet = themeStyleSheet(dark);
        const ThemeColors c = themeColors(dark);

        // The sheet is made from a template with @names. One left over would mean a name that
        // nothing replaced, and Qt could not read the rule.
        const QRegularExpressionMatch placeholder = QRegularExpression(QStringLiteral("@\\w+")).match(sheet);
        QVERIFY2(!placeholder.hasMatch(), qPrintable(placeholder.captured()));
        // Unequal braces would also mislead the patterns below, which take each rule from one
        // brace to the next.
        QCOMPARE(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));

        // Every colour in a declaration is written #rrggbb.
        static const QRegularExpression body(QStringLiteral("\\{([^{}]*)\\}"));
        static const QRegularExpression hash(QStringLiteral("#\\w+"));
        // Six lower-case digits, the form QColor::name() gives, so short forms such as #fff and
        // upper-case digits fail.
        static const QRegularExpression rgb(QStringLiteral("^#[0-9a-f]{6}$"));
        for (const QRegularExpressionMatch& rule : body.globalMatch(sheet)) {
            for (const QRegularExpressionMatch& colour : hash.globalMatch(rule.captured(1)))
                QVERIFY2(rgb.match(colour.captured()).hasMatch(), qPrintable(colour.captured()));
        }

        // Every image the sheet names is a resource that loads.
        static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
        int images = 0;
        for (const QRegularExpressionMatch& match : url.globalMatch(sheet)) {
            const QString path = match.captured(1);
            QVERIFY2(path.startsWith(QLatin1StringView(":/orvanthelix/theme/")), qPrintable(path));
            // Loading needs Qt's image plugin for SVG as well as the resource, so a missing plugin
            // shows up here too.
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            ++images;
        }
        // Without a lower bound, a sheet that names no images would pass the loop untested.
        QVERIFY(images >= 6);
        const QString chevron = dark ? QStringLiteral("chevron-dark.svg") : QStringLiteral("chevron-light.svg");
        QVERIFY(declarationsOf(sheet, QStringLiteral("QComboBox::down-arrow")).contains(chevron));
        // The spin box arrow has the same name with "up-" in front: for the dark look,
        // up-chevron-dark.svg.
        QVERIFY(declarationsOf(sheet, QStringLiteral("QAbstractSpinBox::up-arrow")).contains(QStringLiteral("up-") + chevron));
        // The capture button's arrow sits on the accent colour in both looks.
        QVERIFY(declarationsOf(sheet, QStringLiteral("QToolBar#captureToolbar QToolButton#primaryCaptureButton::menu-arrow"))
                    .contains(QStringLiteral("chevron-dark.svg")));

        // The blocks of one look only.
        QCOMPARE(sheet.contains(QStringLiteral("QToolButton#backgroundToolButton")), dark);
        QCOMPARE(sheet.contains(QStringLiteral("QToolButton#backgroundSavePreset")), !dark);
        QCOMPARE(sheet.contains(QStringLiteral("QCheckBox::indicator:unchecked")), !dark);

        // Placeholders took the colours of the look.
        const QString editor = declarationsOf(sheet, QStringLiteral("QMainWindow#OrvanthelixEditor"));
        QVERIFY(editor.contains(QStringLiteral("background: %1;").arg(c.window.name())));
        QVERIFY(editor.contains(QStringLiteral("color: %1;").arg(c.text.name())));
        QVERIFY(editor.contains(QStringLiteral("solid %1;").arg(c.border.name())));
        // The workspace colour has to equal what workspaceBackground makes of the palette, so
        // widgets painted by code and by the sheet match.
        QVERIFY(declarationsOf(sheet, QStringLiteral("QWidget#videoWorkspace"))
                    .contains(QStringLiteral("background: %1;").arg(workspaceBackground(themePalette(dark)).name())));
        QVERIFY(declarationsOf(sheet, QStringLiteral("QMenu::separator"))
                    .contains(QStringLiteral("background: %1;").arg(neutralBorderColor(dark).name())));
        // Qt then opens the combo box as a list below the field and not as a menu laid over it.
        QVERIFY(declarationsOf(sheet, QStringLiteral("QComboBox")).contains(QStringLiteral("combobox-popup: 0;")));
        // No rule paints plain widgets.
        QVERIFY(declarationsOf(sheet, QStringLiteral("QWidget")).isEmpty());
    }

    void theDarkWorkspaceIsDeeperThanTheWindow()
    {
        // Fixed values on purpose: the structure test compares the sheet with the theme functions,
        // so it would not notice if both changed together.
        QVERIFY(declarationsOf(themeStyleSheet(true), QStringLiteral("QWidget#videoWorkspace"))
                    .contains(QStringLiteral("#11161e")));
        QVERIFY(declarationsOf(themeStyleSheet(false), QStringLiteral("QWidget#videoWorkspace"))
                    .contains(QStringLiteral("#edf0f5")));
    }

    void theSheetParsesInBothLooks()
    {
        // Qt reports a sheet it cannot parse as a mere warning, so the warning has to count as a
        // failure. The pattern matches both "stylesheet" and "style sheet", and it must be set
        // before the first applyTheme.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("style ?sheet"), QRegularExpression::CaseInsensitiveOption));
        for (const bool dark : {false, true}) {
            applyTheme(dark);
            QWidget window;
            // The object names and the property make rules written for these particular widgets
            // apply here; with anonymous widgets they would stay unused.
            window.setObjectName(QStringLiteral("videoWorkspace"));
            auto* toolbar = new QToolBar(&window);
            toolbar->setObjectName(QStringLiteral("toolsToolbar"));
            auto* tool = new QToolButton(toolbar);
            // Set before the window is shown, because rules that depend on a property are
            // evaluated when the widget is first styled.
            tool->setProperty("toolDropdown", true);
            new QComboBox(&window);
            new QSpinBox(&window);
            QMenu menu;
            menu.addAction(QStringLiteral("Eins"));
            window.show();
            menu.show();
            // Styling and painting happen on show and in the event loop, so faults in a rule may
            // surface only here.
            QCoreApplication::processEvents();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        applyTheme(false);
    }

    // An SVG loaded without a requested size takes the one in its file, so a drawing with another
    // canvas fails too.
    void themeAndBrandingImagesLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        for (const char* name : {"chevron-light.svg", "chevron-dark.svg", "up-chevron-light.svg", "up-chevron-dark.svg"})
            QTest::newRow(name) << QStringLiteral(":/orvanthelix/theme/") + QLatin1StringView(name) << QSize(12, 12);
        QTest::newRow("branding svg") << QStringLiteral(":/branding/orvanthelix.svg") << QSize(256, 256);
        QTest::newRow("branding png") << QStringLiteral(":/branding/orvanthelix-3d.png") << QSize(256, 256);
    }

    void themeAndBrandingImagesLoad()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
    }
};

// Written out instead of using the shared macro, because a call has to happen between preparing
// the process and creating the application.
int main(int argc, char** argv)
{
    orvanthelix::test::prepareProcess();
    // Asks for the dark look while qApp is still null. The flag lies outside the test class
    // because no ThemeTest exists yet, and the first test checks that it stayed false.
    applyTheme(true, [](bool) { callbackRanBeforeApplication = true; });
    QApplication app(argc, argv);
    orvanthelix::test::prepareApplication();
    ThemeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"
