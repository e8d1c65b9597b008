#pragma once

#include "document/DocumentState.h"
#include "document/StyleProperties.h"

#include <QObject>
#include <QUndoStack>

namespace orvanthelix {

class DocumentCommand;

// The editable image document. Every edit builds a whole new state, checks it
// and pushes it as one undo command; undo and redo swap whole states. Edits
// return true when applied or when nothing had to change, and false after
// operationFailed when refused, leaving state and history as they were.
// Lives on the user-interface thread; other threads get copies of state().
class Document : public QObject {
    Q_OBJECT

public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    const DocumentState& state() const;
    QUndoStack* undoStack();

    // Start a new history (not undoable).
    bool setState(DocumentState state);
    bool setImage(QImage image);
    void clear();

    bool addObject(Annotation object);
    bool editObject(const QString& id, Annotation object);
    bool reorderObject(const QString& id, int delta);
    bool removeObject(const QString& id);
    bool setBackground(BackgroundStyle style);
    // QRect() removes the crop; any other empty rectangle is refused.
    bool setCrop(QRect rect);
    bool applyStyleToAll(const StyleChange& change);
    bool applyStyleToAll(const QString& property, const QVariant& value);

Q_SIGNALS:
    void changed();
    void operationFailed(const QString& message);

private:
    friend class DocumentCommand;

    bool pushState(DocumentState next, const QString& text, int mergeKey);
    bool fail(const QString& message);
    void applyCommandState(const DocumentState& state);

    DocumentState m_state;
    int m_backgroundMergeKey = -1;
    // Declared last so it is destroyed first: its commands point at this document.
    QUndoStack m_undoStack;
};

} // namespace orvanthelix
