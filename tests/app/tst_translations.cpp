/*
 * Checks how the stored language setting turns into installed translators, a default locale and
 * translated texts. A test stores a language code, calls installTranslations() with an owner
 * object and then looks at the current code, the locale, the owner's translators and sample texts.
 * The setting, the translators and the default locale are shared by the whole process, so the
 * order is always store first, install second, and cleanup() resets them after each case. German
 * is the language of the source texts and the fallback wherever the wanted language cannot be
 * used.
 */
#include "support/TestMain.h"

#include "app/ActionIcon.h"
#include "app/ProductInfo.h"
#include "app/SettingsKeys.h"
#include "app/Translations.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QResource>
#include <QSettings>
#include <QTranslator>

using namespace orvanthelix;

namespace {

// An invalid QVariant removes the key, which differs from storing an empty code and stands for a
// user who never chose a language.
void storeLanguage(const QVariant& code)
{
    QSettings settings;
    if (code.isValid())
        settings.setValue(settingKeys::language, code);
    else
        settings.remove(settingKeys::language);
}

// QPointer turns null when its object is destroyed, so a caller can tell later whether the
// translators still exist.
QList<QPointer<QTranslator>> translatorsOf(const QObject& owner)
{
    QList<QPointer<QTranslator>> translators;
    for (QTranslator* translator : owner.findChildren<QTranslator*>())
        translators.append(translator);
    return translators;
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and data row. The setting is removed before installing
    // because installTranslations() reads it. The local owner then takes its translators with it
    // when it goes out of scope, leaving the plain source texts.
    void cleanup()
    {
        // Leave German behind for the next case.
        storeLanguage(QVariant());
        QObject owner;
        installTranslations(&owner);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void theCatalogueListsGermanThenEnglish()
    {
        const QList<LanguageInfo> languages = languageCatalogue();
        QCOMPARE(languages.size(), 2);
        QCOMPARE(languages[0].code, QStringLiteral("de"));
        QCOMPARE(languages[0].nativeName, QStringLiteral("Deutsch"));
        QCOMPARE(languages[0].locale, QStringLiteral("de_DE"));
        QCOMPARE(languages[1].code, QStringLiteral("en"));
        QCOMPARE(languages[1].nativeName, QStringLiteral("English"));
        QCOMPARE(languages[1].locale, QStringLiteral("en_GB"));
    }

    // Of the four entries only "fr" has a usable code. It is kept although its name and locale are
    // missing, and those come back as empty strings.
    void entriesWithoutCodeAreLeftOut()
    {
        const QJsonArray catalogue{
            QJsonObject{{"nativeName", "Nobody"}},
            QJsonObject{{"code", ""}, {"nativeName", "Empty"}},
            QJsonObject{{"code", "fr"}},
            QStringLiteral("not an object"),
        };
        const QList<LanguageInfo> languages = languageCatalogue(catalogue);
        QCOMPARE(languages.size(), 1);
        QCOMPARE(languages[0].code, QStringLiteral("fr"));
        QVERIFY(languages[0].nativeName.isEmpty());
        QVERIFY(languages[0].locale.isEmpty());
    }

    void theEnglishCatalogueIsStoredCompressed()
    {
        QVERIFY(!readLanguageList().isEmpty());
        const QResource catalogue(QStringLiteral(":/orvanthelix/i18n/orvanthelix_en.qm"));
        // Tells a missing catalogue apart from one that is present but stored uncompressed.
        QVERIFY(catalogue.isValid());
        QVERIFY(catalogue.compressionAlgorithm() != QResource::NoCompression);
    }

    void theStoredLanguageIsInstalled_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        QTest::newRow("unset") << QVariant() << QStringLiteral("de") << QStringLiteral("de_DE");
        QTest::newRow("de") << QVariant(QStringLiteral("de")) << QStringLiteral("de") << QStringLiteral("de_DE");
        QTest::newRow("en") << QVariant(QStringLiteral("en")) << QStringLiteral("en") << QStringLiteral("en_GB");
        QTest::newRow("unknown fr") << QVariant(QStringLiteral("fr")) << QStringLiteral("de") << QStringLiteral("de_DE");
        // Codes are matched with regard to case, so "EN" counts as unknown and gives German just
        // like "fr".
        QTest::newRow("capital EN") << QVariant(QStringLiteral("EN")) << QStringLiteral("de") << QStringLiteral("de_DE");
    }

    void theStoredLanguageIsInstalled()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, code);
        QFETCH(QString, locale);
        storeLanguage(stored);
        QObject owner;
        installTranslations(&owner);
        QCOMPARE(currentLanguageCode(), code);
        // A default-constructed QLocale is the process-wide default, so this shows that installing
        // changed it.
        QCOMPARE(QLocale().name(), locale);
        // Qt's own catalogue of the language, plus the program's for English.
        QCOMPARE(owner.findChildren<QTranslator*>().size(), code == QLatin1StringView("en") ? 2 : 1);

        const QString german = QStringLiteral("Die laufende Aufnahme oder Texterkennung abbrechen.");
        if (code == QLatin1StringView("en"))
            QCOMPARE(defaultToolHelp(ActionIcon::Cancel), QStringLiteral("Cancel the running capture or text recognition."));
        else
            QCOMPARE(defaultToolHelp(ActionIcon::Cancel), german);
    }

    // Collects the German texts first, while no translator is installed, then switches to English
    // and compares them one by one. A text missing from the English catalogue would come back
    // unchanged in German and fail the test.
    void everyTextBuiltSoFarHasAnEnglishTranslation()
    {
        QStringList german;
        // The cast relies on the icon values running from 0 to actionIconCount - 1 without gaps.
        for (int value = 0; value < actionIconCount; ++value)
            german.append(defaultToolHelp(static_cast<ActionIcon>(value)));
        const QString germanProvider = providerText();

        storeLanguage(QStringLiteral("en"));
        QObject owner;
        installTranslations(&owner);
        for (int value = 0; value < actionIconCount; ++value) {
            const QString english = defaultToolHelp(static_cast<ActionIcon>(value));
            // An icon without a German help text has nothing to translate and must stay empty in
            // English too.
            if (german[value].isEmpty())
                QVERIFY(english.isEmpty());
            else
                QVERIFY2(!english.isEmpty() && english != german[value], qPrintable(german[value]));
        }
        QVERIFY(providerText() != germanProvider);
        // Sets a known version, so the expected text does not depend on the build.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.5.1"));
        QCOMPARE(versionText(), QStringLiteral("Version 1.5.1"));
    }

    void anUnloadableCatalogueFallsBackToGerman()
    {
        storeLanguage(QStringLiteral("en"));
        QJsonArray catalogue = readLanguageList();
        // Entry 1 is English, as the catalogue's order is fixed by the first test. toObject()
        // returns a copy, so the changed entry has to be written back into the array.
        QJsonObject english = catalogue[1].toObject();
        english.insert(QStringLiteral("catalog"), QStringLiteral(":/orvanthelix/i18n/missing_en.qm"));
        catalogue[1] = english;

        QObject owner;
        installTranslations(&owner, catalogue);
        QCOMPARE(currentLanguageCode(), QStringLiteral("de"));
        QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
        // Only Qt's German catalogue may remain; a second translator would mean that the failed
        // attempt at English left something behind.
        QCOMPARE(owner.findChildren<QTranslator*>().size(), 1);
        QCOMPARE(defaultToolHelp(ActionIcon::Cancel), QStringLiteral("Die laufende Aufnahme oder Texterkennung abbrechen."));
    }

    // With an empty list not even German has an entry, so its code and locale must come from
    // elsewhere than the catalogue.
    void aMissingCatalogueMeansGerman()
    {
        storeLanguage(QStringLiteral("en"));
        QObject owner;
        installTranslations(&owner, QJsonArray());
        QCOMPARE(currentLanguageCode(), QStringLiteral("de"));
        QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
    }

    void aSecondCallReplacesTheFirstTranslators()
    {
        storeLanguage(QStringLiteral("en"));
        QObject first;
        installTranslations(&first);
        const QList<QPointer<QTranslator>> earlier = translatorsOf(first);
        QCOMPARE(earlier.size(), 2);

        storeLanguage(QStringLiteral("de"));
        QObject second;
        installTranslations(&second);
        // The first owner is still alive here, so the null pointers prove that the second call
        // deleted the translators, not the owner's destructor.
        for (const QPointer<QTranslator>& translator : earlier)
            QVERIFY(translator.isNull());
        QCOMPARE(defaultToolHelp(ActionIcon::Cancel), QStringLiteral("Die laufende Aufnahme oder Texterkennung abbrechen."));
    }
};

ORVANTHELIX_TEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
