#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

class QObject;

namespace orvanthelix {

// One language of the catalogue, as the settings dialog offers it.
struct LanguageInfo {
    QString code;
    QString nativeName;
    QString locale;
};

// Installs the translators for the language stored in "preferences/language"
// (children of owner), replacing those of an earlier call. Falls back to the
// German source texts when the language is unknown or its catalogue does not
// load. User-interface thread only.
void installTranslations(QObject* owner);
// The same with a given catalogue in place of the built-in one.
void installTranslations(QObject* owner, const QJsonArray& catalogue);

// The user-interface language: "de" until installTranslations has run.
QString currentLanguageCode();

// The entries of the built-in catalogue that have a code, in file order.
QList<LanguageInfo> languageCatalogue();
QList<LanguageInfo> languageCatalogue(const QJsonArray& catalogue);

// The built-in catalogue ":/orvanthelix/i18n/languages.json"; empty when it
// cannot be read or is not a JSON array.
QJsonArray readLanguageList();

} // namespace orvanthelix
