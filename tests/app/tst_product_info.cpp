/*
 * Checks the vendor's web address, the language-dependent page addresses built on it, and the link
 * label that opens the start page. Expected links are built with the same websiteUrl function that
 * the first tests pin down. No browser is started: the label test routes https addresses into a
 * UrlCatcher while it runs. The interface language is process-wide state, set by useLanguage and
 * put back to German after each test.
 */
#include "support/TestMain.h"

#include "app/ProductInfo.h"
#include "app/SettingsKeys.h"
#include "app/Translations.h"

#include <QDesktopServices>
#include <QLabel>
#include <QSettings>

using namespace orvanthelix;

// Receives what the label hands to the desktop's default handler.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // In the order of the calls, so a link opened twice would show up as two entries.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls it by name with one QUrl, so it has to stay a slot with this name and
    // signature.
    void open(const QUrl& url) { opened.append(url); }
};

class ProductInfoTest : public QObject {
    Q_OBJECT

private:
    void useLanguage(const QString& code)
    {
        // The setting comes first, as installTranslations learns the language from there.
        QSettings().setValue(settingKeys::language, code);
        installTranslations(&owner);
    }

    // A member, so it outlives the single test functions and serves each change of language.
    QObject owner;

private Q_SLOTS:
    void cleanup() { useLanguage(QStringLiteral("de")); }

    void theWebSiteIsAnHttpsHostWithoutPath()
    {
        const QUrl site = vendorWebsite();
        QVERIFY(site.isValid());
        QCOMPARE(site.scheme(), QStringLiteral("https"));
        QVERIFY(!site.host().isEmpty());
        QVERIFY(site.path().isEmpty() || site.path() == QLatin1StringView("/"));
    }

    void pagesFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("path");
        QTest::newRow("German support") << QStringLiteral("de") << QStringLiteral("support") << QStringLiteral("/de/support/");
        QTest::newRow("German start") << QStringLiteral("de") << QString() << QStringLiteral("/de/");
        QTest::newRow("English support") << QStringLiteral("en") << QStringLiteral("support") << QStringLiteral("/en/support/");
        QTest::newRow("English start") << QStringLiteral("en") << QString() << QStringLiteral("/en/");
        // A language other than the two the site is tested for leads to the German pages: "fr"
        // with "faq" gives /de/faq/.
        QTest::newRow("other language") << QStringLiteral("fr") << QStringLiteral("faq") << QStringLiteral("/de/faq/");
    }

    void pagesFollowTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, page);
        QFETCH(QString, path);
        useLanguage(language);
        const QUrl url = websiteUrl(page);
        QCOMPARE(url.path(), path);
        QCOMPARE(url.host(), vendorWebsite().host());
        // Nothing may follow the path, so a query or fragment would fail here though path() alone
        // would not show it.
        QVERIFY(url.toString().endsWith(path));
    }

    void theLinkLabelOpensTheStartPage()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QWidget parent;
        QLabel* label = websiteLinkLabel(&parent);
        // The parent owns the label, so it is destroyed together with the local widget and needs
        // no delete.
        QCOMPARE(label->parent(), &parent);
        QCOMPARE(label->textFormat(), Qt::RichText);
        // If QLabel opened links itself, it would not emit linkActivated, and the page would no
        // longer be the program's choice.
        QVERIFY(!label->openExternalLinks());
        QCOMPARE(label->focusPolicy(), Qt::StrongFocus);
        QVERIFY(label->textInteractionFlags().testFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
        const QString start = websiteUrl(QString()).toString();
        // The address stands inside an HTML attribute, so it is compared in its escaped form.
        QVERIFY(label->text().contains(QStringLiteral("href=\"%1\"").arg(start.toHtmlEscaped())));

        // Whatever the activated link says, the start page is opened.
        Q_EMIT label->linkActivated(QStringLiteral("https://elsewhere.example/"));
        // Removed before the comparison, because a failing QCOMPARE leaves the function at once
        // and the handler would stay registered for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened, QList<QUrl>{websiteUrl(QString())});
    }
};

ORVANTHELIX_TEST_MAIN(ProductInfoTest)
#include "tst_product_info.moc"
