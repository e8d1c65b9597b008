#pragma once

#include "document/Annotation.h"

#include <QSizeF>
#include <QString>

namespace orvanthelix {

// The working copy of a text object edited in place on the canvas, and what
// committing it stores.
struct TextEditSession {
    enum class Store {
        Nothing, // a new text without letters, an unchanged or vanished object
        Add,     // a new text
        Edit,    // an existing text that changed
        Remove,  // an existing text that was cleared
    };

    // Takes the editor's text; the box grows with it and never shrinks below
    // 12 x 12, its top-left corner staying.
    void takeText(const QString& text, QSizeF editorSize);
    // What a commit stores; stored is the object with the same id as the
    // document holds it now, null when there is none.
    Store storeOnCommit(const Annotation* stored) const;

    Annotation annotation;
    QString documentId; // the document the edit began in
    bool isNew = false; // the object is not in the document yet
};

} // namespace orvanthelix
