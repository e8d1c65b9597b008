#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

namespace orvanthelix {

class CaptureArchive;

// Edits the tags of one or more archive entries. Every tag of the archive is
// listed with a box that is ticked, partly ticked or empty as the tag is on
// all, some or none of the entries; new tags are typed in. Saving writes, per
// entry, only the tags whose box the user changed, so a tag left alone stays
// as it is on every entry, also when it changed elsewhere meanwhile.
class TagDialog : public QDialog {
    Q_OBJECT

public:
    TagDialog(CaptureArchive* archive, QStringList ids, QWidget* parent = nullptr);

    // Save: closes the dialog only when every changed entry was written.
    void accept() override;
    // Takes the typed tags into the list, ticked; false (nothing taken) when
    // one of them breaks a tag rule.
    bool addTypedTags();
    // At least one entry's tags were written, also by a save that failed later.
    bool savedAny() const { return m_savedAny; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showError(const QString& message);

    QPointer<CaptureArchive> m_archive;
    QStringList m_entryIds;
    QListWidget* m_tagList = nullptr;
    QLineEdit* m_tagEdit = nullptr;
    QLabel* m_emptyHint = nullptr;
    QLabel* m_errorLabel = nullptr;
    bool m_savedAny = false;
};

// Runs the tag dialog modally for the entries; false at once, without a
// dialog, for no ids or a busy archive. True when any entry's tags were
// written, also when the dialog was cancelled after a save that failed part
// of the way.
bool editArchiveTags(CaptureArchive* archive, const QStringList& ids, QWidget* parent);

} // namespace orvanthelix
