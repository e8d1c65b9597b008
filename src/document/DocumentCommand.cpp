/*
 * Swaps a document between two whole states, so undo and redo need to know nothing of the edit
 * itself.
 */
#include "document/DocumentCommand.h"

#include "document/Document.h"

#include <utility>

namespace orvanthelix {
namespace {

constexpr int documentCommandId = 182;

} // namespace

DocumentCommand::DocumentCommand(const QString& text, Document* document, DocumentState before, DocumentState after,
    int mergeKey)
    : QUndoCommand(text)
    , m_document(document)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_mergeKey(mergeKey)
{
}

void DocumentCommand::undo()
{
    m_document->applyCommandState(m_before);
}

void DocumentCommand::redo()
{
    m_document->applyCommandState(m_after);
}

// An id of -1 keeps QUndoStack from trying mergeWith at all.
int DocumentCommand::id() const
{
    return m_mergeKey >= 0 ? documentCommandId : -1;
}

bool DocumentCommand::mergeWith(const QUndoCommand* other)
{
    const auto* command = dynamic_cast<const DocumentCommand*>(other);
    if (!command || command->m_document != m_document || m_mergeKey < 0 || command->m_mergeKey != m_mergeKey)
        return false;
    // m_before stays, so one undo goes back to before the first merged edit: A to B and B to C
    // become A to C.
    m_after = command->m_after;
    return true;
}

} // namespace orvanthelix
