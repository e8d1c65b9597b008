#pragma once

#include "document/DocumentState.h"

#include <QUndoCommand>

namespace orvanthelix {

class Document;

// One edit of a Document: the whole state before and after it.
class DocumentCommand : public QUndoCommand {
public:
    // mergeKey -1 never merges; commands with the same key >= 0 of one
    // document merge into one step.
    DocumentCommand(const QString& text, Document* document, DocumentState before, DocumentState after, int mergeKey);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    Document* m_document; // not owned; its undo stack owns this command
    DocumentState m_before;
    DocumentState m_after;
    int m_mergeKey;
};

} // namespace orvanthelix
