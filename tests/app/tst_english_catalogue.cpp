/*
 * Checks the English translation of the program from three sides: every message in the catalogue
 * has a text, the catalogue holds the same messages that lupdate finds in the sources, and sample
 * errors really come out in English at run time. The first two read the .ts file through
 * readCatalogue and tell messages apart by catalogueKey. The third walks the spotChecks table and
 * calls each probe once in German and once in English. The chosen language lives in QSettings and
 * in the installed translators, both shared by the whole process, so cleanup resets them after
 * each test function.
 */
#include "support/TestMain.h"

#include "app/SettingsKeys.h"
#include "app/Translations.h"

#include "archive/ArchiveFiles.h"
#include "archive/CaptureArchive.h"
#include "document/Document.h"
#include "document/DocumentValidation.h"
#include "document/ProjectReader.h"
#include "document/RasterExport.h"
#include "platform/os/fake/FakeDesktop.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace orvanthelix;

namespace {

// One message element of the catalogue. Context and source identify it, and translated is the
// verdict of readTranslation, not the text itself.
struct CatalogueMessage {
    QString context;
    QString source;
    bool translated = false;
};

// Whether a translation element holds an English text: not unfinished, and
// every plural form filled in. Reads up to the end of the element.
bool readTranslation(QXmlStreamReader& xml)
{
    // Read before the loop, because the attributes belong to the current start element and are
    // gone after the next readNext.
    const bool unfinished = xml.attributes().value(QLatin1StringView("type")) == QLatin1StringView("unfinished");
    bool numerus = false;
    bool everyForm = true;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        // Ends with the reader on the closing tag of translation, so the caller's
        // readNextStartElement goes on with the next child of the message.
        if (xml.isEndElement() && xml.name() == QLatin1StringView("translation"))
            break;
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement() && xml.name() == QLatin1StringView("numerusform")) {
            numerus = true;
            // The element is read on the left of && so that it is consumed even after an empty
            // form. With the forms "" and "%n files", the first makes everyForm false, and the
            // second is still read but cannot make it true again.
            everyForm = !xml.readElementText().trimmed().isEmpty() && everyForm;
        }
    }
    // For a plural message, text holds just the white space between the numerusform elements, so
    // the verdict comes from everyForm instead.
    return !unfinished && (numerus ? everyForm : !text.trimmed().isEmpty());
}

// The messages of a Qt translation source file that the program can show
// (obsolete and vanished ones are left out).
QList<CatalogueMessage> readCatalogue(const QString& path, QString* error)
{
    // A file that cannot be opened gives an empty list and a reason in error. A broken one gives
    // the messages read up to the break, also with a reason, so callers have to look at error
    // before they trust the list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<CatalogueMessage> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1StringView("name")) {
            // Stays in force for the messages that follow, until the next name element replaces
            // it.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1StringView("message")) {
            CatalogueMessage message{context, QString(), false};
            bool shown = true;
            // Visits the direct children of the message and stops at its closing tag. Each branch
            // has to consume its whole child, or the next call would meet that child's closing tag
            // and end the loop early.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1StringView("source")) {
                    message.source = xml.readElementText();
                } else if (xml.name() == QLatin1StringView("translation")) {
                    // Taken before readTranslation, which moves the reader on and so loses the
                    // attributes.
                    const QString type = xml.attributes().value(QLatin1StringView("type")).toString();
                    shown = type != QLatin1StringView("obsolete") && type != QLatin1StringView("vanished");
                    message.translated = readTranslation(xml);
                } else {
                    // Other children, such as locations and comments, play no part in the
                    // comparison.
                    xml.skipCurrentElement();
                }
            }
            if (shown)
                messages.append(message);
        }
    }
    // error is written on failure only, so the caller has to pass in an empty string to be able to
    // tell success from failure.
    if (xml.hasError())
        *error = QStringLiteral("%1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber());
    return messages;
}

QString listed(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The same source text may stand in two contexts with different translations, so the context is
// part of the key. A message's disambiguation comment is not: two messages that differ in nothing
// else share one key.
QString catalogueKey(const CatalogueMessage& message)
{
    return message.context + QStringLiteral(" | ") + message.source;
}

QString englishCataloguePath()
{
    return test::sourceDir() + QStringLiteral("/resources/translations/orvanthelix_en.ts");
}

// A message of the program, produced the way users meet it.
using Probe = QString (*)();

// Holds a function rather than a finished text, because the message has to be produced anew after
// each change of language. The lambdas capture nothing, which lets them convert to a plain
// function pointer.
struct SpotCheck {
    const char* name;
    Probe probe;
    const char* english;
};

// Each probe provokes a failure and returns its message. The english text is compared whole, so it
// must match to the last character, and a probe has to remove the parts that change from run to
// run. A new entry becomes a test row by itself, under its name.
const SpotCheck spotChecks[] = {
    {"document validation",
     [] {
         QString error;
         validateDocumentState(DocumentState(), &error);
         return error;
     },
     "Invalid document ID."},
    {"document edit",
     [] {
         Document document;
         // The document reports this failure through a signal, so the spy has to be listening
         // before removeObject is called. Without a signal the probe returns an empty text, which
         // the test refuses.
         QSignalSpy failed(&document, &Document::operationFailed);
         document.removeObject(QStringLiteral("missing"));
         return failed.isEmpty() ? QString() : failed.first().first().toString();
     },
     "The object to be deleted does not exist."},
    {"project file",
     [] {
         QString error;
         readProject(test::sourceDir() + QStringLiteral("/no-such-project.orvanthelix"), &error);
         return error;
     },
     "The project file cannot be read."},
    {"raster export",
     [] {
         QString error;
         exportRasterImage(QStringLiteral("unused.gif"), DocumentState(), "gif", Qt::white, &error);
         return error;
     },
     "Raster export supports PNG and JPEG."},
    {"archive tags",
     [] {
         // The limit in the message is 64 tags, and the loop below makes 65, the smallest number
         // beyond it. The tags "0" to "64" are short, so their length is not what fails.
         const QTemporaryDir root;
         CaptureArchive archive(root.path());
         QStringList tags;
         for (int i = 0; i < 65; ++i)
             tags.append(QString::number(i));
         QString error;
         archive.setTags({}, tags, &error);
         return error;
     },
     "Please use at most 64 tags of up to 128 characters each, without control characters."},
    {"archive removal",
     [] {
         const QTemporaryDir root;
         CaptureArchive archive(root.path());
         QString error;
         archive.remove(QStringLiteral("missing"), &error);
         return error;
     },
     "Not a managed archive entry."},
    {"archive folder",
     [] {
         // An ordinary file stands where the folder is expected, which makes the opening fail. Its
         // path differs between runs and is swapped for <folder> before the comparison.
         const QString blocked = test::writeTemporaryFile(QStringLiteral("blocked-archive"), "not a folder");
         QString error;
         openArchiveRoot(blocked, &error);
         return error.replace(blocked, QStringLiteral("<folder>"));
     },
     "The private capture archive cannot be opened safely: <folder>"},
    {"test desktop script",
     [] {
         QString error;
         // An empty array is valid JSON, so the complaint is about the missing object and not
         // about a syntax error.
         os::FakeDesktop().loadScript("[]", &error);
         return error;
     },
     "A JSON object is expected."},
};

void installLanguage(QObject* owner, const QString& code)
{
    // Stored first, because installTranslations is not given the language and has to take it from
    // the settings.
    QSettings().setValue(settingKeys::language, code);
    installTranslations(owner);
}

} // namespace

class EnglishCatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, also after a failed one. Without the stored
    // key the default language is installed again, and the default locale goes back to German for
    // whatever runs next.
    void cleanup()
    {
        QSettings().remove(settingKeys::language);
        QObject owner;
        installTranslations(&owner);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void everyMessageHasAnEnglishText()
    {
        QString error;
        const QList<CatalogueMessage> messages = readCatalogue(englishCataloguePath(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!messages.isEmpty());
        // Collected first and reported together, so that one failing run lists every gap.
        QStringList untranslated;
        for (const CatalogueMessage& message : messages) {
            if (!message.translated)
                untranslated.append(catalogueKey(message));
        }
        QVERIFY2(untranslated.isEmpty(),
            qPrintable(QStringLiteral("Without English text in resources/translations/orvanthelix_en.ts:\n")
                + listed(untranslated)));
    }

    // lupdate run over the sources finds exactly the texts of the catalogue.
    void theCatalogueMatchesTheSources()
    {
        // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
        // as it is. Starting from the copy instead of an empty file makes this the same kind of
        // update a developer would run.
        const QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString refreshed = folder.filePath(QStringLiteral("orvanthelix_en.ts"));
        QVERIFY(QFile::copy(englishCataloguePath(), refreshed));

        const QString sources = test::sourceDir() + QStringLiteral("/src");
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // With -no-obsolete, texts that are gone from the sources disappear from the copy instead
        // of staying there marked as obsolete. That is what makes stale entries show up in the
        // comparison below.
        lupdate.start(QStringLiteral(ORVANTHELIX_LUPDATE),
            {sources, QStringLiteral("-I"), sources, QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
             QStringLiteral("none"), QStringLiteral("-source-language"), QStringLiteral("de_DE"),
             QStringLiteral("-ts"), refreshed});
        // A missing tool also ends up here, with the reason in errorString.
        QVERIFY2(lupdate.waitForFinished(60000), qPrintable(lupdate.errorString()));
        const QString output = QString::fromLocal8Bit(lupdate.readAll());
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, qPrintable(output));

        QString error;
        // Sets leave order and repetition aside, so moving code around in the sources does not
        // make the catalogue outdated.
        QSet<QString> committed;
        for (const CatalogueMessage& message : readCatalogue(englishCataloguePath(), &error))
            committed.insert(catalogueKey(message));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QSet<QString> found;
        for (const CatalogueMessage& message : readCatalogue(refreshed, &error))
            found.insert(catalogueKey(message));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Two empty sets would count as equal, so at least one text has to be found.
        QVERIFY(!found.isEmpty());

        // A text only the catalogue has is one lupdate no longer sees, such as
        // a text handed through a helper: the next refresh drops its English.
        QStringList missing = QSet<QString>(found).subtract(committed).values();
        // subtract changes the set it is called on, hence the copies. With A and B in the
        // catalogue and B and C in the sources, missing is C and stale is A.
        QStringList stale = QSet<QString>(committed).subtract(found).values();
        // A QSet has no dependable order, and sorting keeps the failure text the same from run to
        // run.
        missing.sort();
        stale.sort();
        QVERIFY2(missing.isEmpty() && stale.isEmpty(),
            qPrintable(QStringLiteral("The catalogue is out of date: run the target update_translations and add "
                                      "the English texts.\nMissing:\n%1\nNo longer found in the sources:\n%2")
                           .arg(listed(missing), listed(stale))));
    }

    void messagesComeOutInEnglish_data()
    {
        // The rows carry an index into spotChecks, since an int needs no metatype registration
        // where the struct would.
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(spotChecks)); ++i)
            QTest::newRow(spotChecks[i].name) << i;
    }

    void messagesComeOutInEnglish()
    {
        QFETCH(int, index);
        const SpotCheck& check = spotChecks[index];
        QObject owner;
        // German goes first to get the source text. The last check then makes sure that the two
        // texts differ, so an entry whose German and English are alike cannot pass as proof of a
        // translation.
        installLanguage(&owner, QStringLiteral("de"));
        const QString german = check.probe();
        QVERIFY(!german.isEmpty());

        installLanguage(&owner, QStringLiteral("en"));
        QCOMPARE(currentLanguageCode(), QStringLiteral("en"));
        QCOMPARE(check.probe(), QString::fromUtf8(check.english));
        QVERIFY(german != QString::fromUtf8(check.english));
    }
};

ORVANTHELIX_TEST_MAIN(EnglishCatalogueTest)
#include "tst_english_catalogue.moc"
