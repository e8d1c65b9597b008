/*
 * Loads the translations for the language chosen in the settings and lists the languages on offer.
 * Both work from a JSON catalogue, read from the resources unless the caller passes one.
 * installTranslations replaces the previous translators and records the language code that
 * currentLanguageCode returns. German is the fallback throughout.
 */
#include "app/Translations.h"

#include "app/SettingsKeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTranslator>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so the
// registration lives outside the product namespace.
static void registerTranslationResources()
{
    Q_INIT_RESOURCE(orvanthelix_i18n);
}

namespace orvanthelix {
namespace {

QString& languageCode()
{
    static QString code = QStringLiteral("de");
    return code;
}

// The translators belong to the owner passed to installTranslations; QPointer notices when that
// owner has already deleted them.
QList<QPointer<QTranslator>>& installedTranslators()
{
    static QList<QPointer<QTranslator>> translators;
    return translators;
}

// Takes back only the translators recorded here, skipping those already gone, so that a second
// installation does not stack on the first.
void removeInstalledTranslators()
{
    for (const QPointer<QTranslator>& translator : std::as_const(installedTranslators())) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator.data();
        }
    }
    installedTranslators().clear();
}

// The last entry whose code is exactly code; an empty object when none is.
QJsonObject findEntry(const QJsonArray& catalogue, const QString& code)
{
    QJsonObject found;
    for (const QJsonValue& value : catalogue) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QLatin1StringView("code")).toString() == code)
            found = entry;
    }
    return found;
}

// Once per process; a function-local static is initialised thread-safely.
void ensureTranslationResources()
{
    static const bool registered = [] {
        registerTranslationResources();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

QJsonArray readLanguageList()
{
    ensureTranslationResources();
    QFile file(QStringLiteral(":/orvanthelix/i18n/languages.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON, or a top level that is not an array, gives an empty array.
    return QJsonDocument::fromJson(file.readAll()).array();
}

void installTranslations(QObject* owner)
{
    installTranslations(owner, readLanguageList());
}

// May be called again to switch the language; the catalogue entry supplies the code, the locale
// and the path of the translation file.
void installTranslations(QObject* owner, const QJsonArray& catalogue)
{
    ensureTranslationResources();
    removeInstalledTranslators();

    const QString wanted = readSetting(QSettings(), settingKeys::language).toString();
    QJsonObject chosen = findEntry(catalogue, wanted);
    // If German is missing too, chosen stays empty and the defaults below still give "de" and
    // "de_DE".
    if (chosen.isEmpty())
        chosen = findEntry(catalogue, QStringLiteral("de"));

    QTranslator* application = nullptr;
    const QString catalog = chosen.value(QLatin1StringView("catalog")).toString();
    if (!catalog.isEmpty()) {
        application = new QTranslator(owner);
        // The path is the whole file name: no directory, no stripping at
        // delimiters, no suffix added.
        if (!application->load(catalog, QString(), QStringLiteral(""), QStringLiteral(""))) {
            delete application;
            application = nullptr;
            // Code and locale must follow the texts actually shown, so a failed load resets both
            // together.
            chosen = QJsonObject{{QStringLiteral("code"), QStringLiteral("de")},
                                 {QStringLiteral("locale"), QStringLiteral("de_DE")}};
        }
    }

    languageCode() = chosen.value(QLatin1StringView("code")).toString(QStringLiteral("de"));
    QLocale::setDefault(QLocale(chosen.value(QLatin1StringView("locale")).toString(QStringLiteral("de_DE"))));

    // Looks for Qt's own texts by code, for example "qtbase_de"; without such a file the
    // translator is dropped and the rest goes on.
    auto* qtTranslator = new QTranslator(owner);
    if (qtTranslator->load(QStringLiteral("qtbase_") + languageCode(),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTranslator);
        installedTranslators().append(qtTranslator);
    } else {
        delete qtTranslator;
    }

    // Installed last, so its texts are searched before Qt's own.
    if (application) {
        QCoreApplication::installTranslator(application);
        installedTranslators().append(application);
    }
}

QString currentLanguageCode()
{
    return languageCode();
}

QList<LanguageInfo> languageCatalogue()
{
    return languageCatalogue(readLanguageList());
}

// Keeps the order of the catalogue.
QList<LanguageInfo> languageCatalogue(const QJsonArray& catalogue)
{
    QList<LanguageInfo> languages;
    for (const QJsonValue& value : catalogue) {
        const QJsonObject entry = value.toObject();
        const QString code = entry.value(QLatin1StringView("code")).toString();
        // An entry that is not an object has no code either and is skipped here.
        if (code.isEmpty())
            continue;
        languages.append({code, entry.value(QLatin1StringView("nativeName")).toString(),
                          entry.value(QLatin1StringView("locale")).toString()});
    }
    return languages;
}

} // namespace orvanthelix
